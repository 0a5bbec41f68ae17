// TField: one column of a data set as components see it: its name, kind, display settings, value
// conversions, texts through OnGetText/OnSetText, validation through OnValidate and the change event.
// The concrete field classes are in FieldClasses.h.
#pragma once

#include "platform/classes/Component.h"
#include "platform/db/Provider.h"

namespace xkv {

class TDataSet;
class TField;

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

using TFieldNotifyEvent = TEvent<TField*>;
// OnGetText(Sender, var Text, DisplayText): DisplayText is true for showing, false for editing.
using TFieldGetTextEvent = TEvent<TField*, AnsiString&, bool>;
using TFieldSetTextEvent = TEvent<TField*, const AnsiString&>;

class TField : public TComponent {
  XKV_CLASS(TField, TComponent)
public:
  explicit TField(TComponent* owner);
  void BeforeDestruction() override;

  // The data set the field belongs to; setting moves the field to the end of its field list.
  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* dataSet);

  const AnsiString& FieldName() const { return fieldName_; }
  void SetFieldName(const AnsiString& name);
  TFieldType DataType() const { return dataType_; }
  // Size of texts and byte fields in bytes (a text keeps at most Size bytes).
  int Size() const { return size_; }
  virtual void SetSize(int size);
  // Bytes of the stored value; a text adds its terminating byte.
  virtual int DataSize() const;
  TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind kind);
  bool Calculated() const { return fieldKind_ == fkCalculated; }
  bool Lookup() const { return fieldKind_ == fkLookup; }
  // Position of the column in its data set's packet, counted from 1; 0 for other fields.
  int FieldNo() const { return column_ >= 0 && fieldKind_ == fkData ? column_ + 1 : 0; }

  // DisplayLabel falls back to FieldName.
  AnsiString DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(const AnsiString& label);
  AnsiString DisplayName() const { return DisplayLabel(); }
  int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : DefaultWidth(); }
  void SetDisplayWidth(int width);
  // Position in the data set's field list; setting moves the field.
  int Index() const;
  void SetIndex(int index);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool Required() const { return required_; }
  void SetRequired(bool required) { required_ = required; }
  const AnsiString& EditMask() const { return editMask_; }
  void SetEditMask(const AnsiString& mask) { editMask_ = mask; }
  const AnsiString& Origin() const { return origin_; }
  void SetOrigin(const AnsiString& origin) { origin_ = origin; }
  // Neither the field nor its data set is read-only.
  bool CanModify() const;

  // The stored value; Null when the field holds none.
  Variant Value() const;
  void SetValue(const Variant& value);
  // The value as read from the provider (or Value for unchanged and new records).
  Variant OldValue() const;
  // The new value of a changed record; Unassigned when the field did not change.
  Variant NewValue() const;
  bool IsNull() const { return Value().IsNull(); }
  void Clear() { SetValue(NullVariant); }

  // Conversions; a value that does not convert raises EConvertError.
  AnsiString AsString() const;
  void SetAsString(const AnsiString& text);
  Integer AsInteger() const;
  void SetAsInteger(Integer value) { SetValue(Variant(value)); }
  double AsFloat() const;
  void SetAsFloat(double value) { SetValue(Variant(value)); }
  Currency AsCurrency() const { return IsNull() ? Currency() : Value().AsCurrency(); }
  void SetAsCurrency(Currency value) { SetValue(Variant::FromCurrency(value)); }
  bool AsBoolean() const;
  void SetAsBoolean(bool value) { SetValue(Variant(value)); }
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime value) { SetValue(Variant::FromDate(value)); }
  Variant AsVariant() const { return Value(); }
  void SetAsVariant(const Variant& value) { SetValue(value); }

  // The edit text and the display text, through OnGetText when assigned.
  AnsiString Text() const;
  void SetText(const AnsiString& text);
  AnsiString DisplayText() const;

  // Asks the controls showing the field to take the focus.
  void FocusControl();

  // Lookup fields: the value of LookupResultField in LookupDataSet where LookupKeyFields equal this
  // data set's KeyFields.
  TDataSet* LookupDataSet() const { return lookupDataSet_; }
  void SetLookupDataSet(TDataSet* dataSet);
  AnsiString KeyFields;
  AnsiString LookupKeyFields;
  AnsiString LookupResultField;

  TFieldNotifyEvent OnChange;
  TFieldNotifyEvent OnValidate;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;

protected:
  TField(TComponent* owner, TFieldType type, int size = 0);
  void Notification(TComponent* component, TOperation operation) override;
  void SetDataType(TFieldType type) { dataType_ = type; }

  // The stored form of a value (never Null); raises EConvertError when it does not convert.
  virtual Variant Coerce(const Variant& value) const;
  // The stored form of a text; Null for an empty text where the class says so.
  virtual Variant FromText(const AnsiString& text) const;
  // Conversions of a stored (not Null) value.
  virtual AnsiString ToText(const Variant& value) const;
  virtual Integer ToInteger(const Variant& value) const;
  virtual double ToFloat(const Variant& value) const;
  virtual bool ToBoolean(const Variant& value) const;
  virtual TDateTime ToDateTime(const Variant& value) const;
  // The text of the field without OnGetText.
  virtual AnsiString GetText(bool displayText) const;
  virtual int DefaultWidth() const { return 10; }
  [[noreturn]] void ConvertError(const AnsiString& text, const char* what) const;

private:
  friend class TDataSet;
  void Validate() { if (OnValidate) OnValidate(this); }
  void Change() { if (OnChange) OnChange(this); }

  TDataSet* dataSet_ = nullptr;
  TDataSet* lookupDataSet_ = nullptr;
  AnsiString fieldName_;
  TFieldType dataType_ = ftUnknown;
  int size_ = 0;
  TFieldKind fieldKind_ = fkData;
  AnsiString displayLabel_;
  int displayWidth_ = 0;
  bool visible_ = true;
  bool readOnly_ = false;
  bool required_ = false;
  AnsiString editMask_;
  AnsiString origin_;
  // Set by the data set while it is open: the record slot (data and internal-calculated fields),
  // the packet column (data fields) or the calculated-value slot (calculated and lookup fields).
  int slot_ = -1;
  int column_ = -1;
  bool dynamic_ = false;   // created by the data set from its packet, freed when it closes
};

// The base of the fields whose value is a structure of other values (data sets, ADTs, arrays).
class TObjectField : public TField {
  XKV_CLASS(TObjectField, TField)
public:
  explicit TObjectField(TComponent* owner) : TField(owner, ftADT) {}

protected:
  TObjectField(TComponent* owner, TFieldType type) : TField(owner, type) {}
};

}  // namespace xkv
