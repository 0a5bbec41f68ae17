// TField: names, display settings, conversions and the text and validation events of a column.
#include "platform/db/Field.h"

#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {

// Implements a column that keeps no value of its own: reads and writes go through the owning data
// set, and virtual conversions translate between the caller's type and the stored variant. Text
// entered by a user runs from SetText through SetAsString and FromText to the data set's
// SetFieldValue, unless OnSetText takes over at the start. A typed read fetches Value, answers an
// empty or zero result for Null, and only then calls the matching conversion. Name, size and kind
// are locked while the data set is open, whereas label, width and visibility may change then and
// send deLayoutChange to the controls.
XKV_DEFINE_CLASS(TField, TComponent,
                 meta.Property("FieldName", &TField::FieldName, &TField::SetFieldName)
                     .Property("FieldKind", &TField::FieldKind, &TField::SetFieldKind,
                               {"fkData", "fkCalculated", "fkLookup", "fkInternalCalc", "fkAggregate"}, "TFieldKind")
                     .Property("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel)
                     .Property("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth)
                     .Property("Index", &TField::Index, &TField::SetIndex)
                     .Property("Visible", &TField::Visible, &TField::SetVisible)
                     .Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly)
                     .Property("Required", &TField::Required, &TField::SetRequired)
                     .Property("EditMask", &TField::EditMask, &TField::SetEditMask)
                     .Property("Origin", &TField::Origin, &TField::SetOrigin)
                     .Property("Size", &TField::Size, &TField::SetSize)
                     .Property("LookupDataSet", &TField::LookupDataSet, &TField::SetLookupDataSet)
                     .Field("KeyFields", &TField::KeyFields)
                     .Field("LookupKeyFields", &TField::LookupKeyFields)
                     .Field("LookupResultField", &TField::LookupResultField)
                     .Event("OnChange", &TField::OnChange)
                     .Event("OnGetText", &TField::OnGetText)
                     .Event("OnSetText", &TField::OnSetText)
                     .Event("OnValidate", &TField::OnValidate))

XKV_DEFINE_CLASS(TObjectField, TField)

TField::TField(TComponent* owner) : TComponent(owner) {}

TField::TField(TComponent* owner, TFieldType type, int size) : TComponent(owner), dataType_(type), size_(size) {}

// Both links are undone before the inherited teardown runs: the data set drops the field from its
// list, and SetLookupDataSet withdraws the free notification.
void TField::BeforeDestruction() {
  if (dataSet_) dataSet_->RemoveField(this);
  SetLookupDataSet(nullptr);
  inherited::BeforeDestruction();
}

void TField::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // Without this the field would keep a dangling pointer when its lookup data set is freed first.
  if (operation == opRemove && component == lookupDataSet_) lookupDataSet_ = nullptr;
}

namespace {

// A null data set passes, so a field that belongs to none can be set up freely.
void CheckInactive(const TDataSet* dataSet) {
  if (dataSet && dataSet->Active())
    throw EDatabaseError((dataSet->Name().empty() ? AnsiString() : dataSet->Name() + ": ") +
                         "Cannot perform this operation on an open dataset");
}

}  // namespace

void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  // Both data sets are checked before either list changes, so a refusal leaves the field where it
  // was.
  CheckInactive(dataSet_);
  CheckInactive(dataSet);
  if (dataSet_) dataSet_->RemoveField(this);
  if (dataSet) dataSet->AddField(this);
}

void TField::SetFieldName(const AnsiString& name) {
  CheckInactive(dataSet_);
  fieldName_ = name;
}

void TField::SetSize(int size) {
  CheckInactive(dataSet_);
  size_ = size;
}

int TField::DataSize() const { return 0; }

void TField::SetFieldKind(TFieldKind kind) {
  CheckInactive(dataSet_);
  fieldKind_ = kind;
}

void TField::SetDisplayLabel(const AnsiString& label) {
  // A label equal to the field name is stored as empty, so DisplayLabel keeps following FieldName
  // when the field is renamed later.
  displayLabel_ = label == fieldName_ ? AnsiString() : label;
  if (dataSet_) dataSet_->DataEvent(deLayoutChange);
}

void TField::SetDisplayWidth(int width) {
  displayWidth_ = width;
  if (dataSet_) dataSet_->DataEvent(deLayoutChange);
}

// The position is searched for on each call rather than stored, so it cannot disagree with the
// data set's list. The result is -1 without a data set.
int TField::Index() const {
  if (!dataSet_) return -1;
  const std::vector<TField*>& list = dataSet_->FieldList();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == this) return static_cast<int>(i);
  return -1;
}

void TField::SetIndex(int index) {
  if (dataSet_) dataSet_->MoveField(this, index);
}

void TField::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  if (dataSet_) dataSet_->DataEvent(deLayoutChange);
}

bool TField::CanModify() const {
  // An aggregate stays unmodifiable even if its ReadOnly flag is switched off, and so does a field
  // without a data set.
  return !readOnly_ && fieldKind_ != fkAggregate && dataSet_ && dataSet_->CanModify();
}

void TField::SetLookupDataSet(TDataSet* dataSet) {
  if (lookupDataSet_ == dataSet) return;
  // The old registration must be withdrawn while lookupDataSet_ still points to that data set. The
  // new one is what makes Notification clear the pointer later.
  if (lookupDataSet_) RemoveFreeNotification(lookupDataSet_);
  lookupDataSet_ = dataSet;
  if (dataSet) FreeNotification(dataSet);
}

// ---- Values

Variant TField::Value() const { return dataSet_ ? dataSet_->GetFieldValue(this) : NullVariant; }

void TField::SetValue(const Variant& value) {
  if (!dataSet_) throw EDatabaseError("Field '" + DisplayName() + "' has no dataset");
  // Null and Unassigned bypass Coerce, which deals only in real values. A value that does not
  // convert raises here, before SetFieldValue is called, so the record is not touched.
  dataSet_->SetFieldValue(this, value.IsNull() || value.IsEmpty() ? NullVariant : Coerce(value));
}

Variant TField::OldValue() const { return dataSet_ ? dataSet_->GetOldValue(this) : NullVariant; }

Variant TField::NewValue() const { return dataSet_ ? dataSet_->GetNewValue(this) : NullVariant; }

AnsiString TField::AsString() const {
  Variant v = Value();
  return v.IsNull() ? AnsiString() : ToText(v);
}

void TField::SetAsString(const AnsiString& text) {
  if (!dataSet_) throw EDatabaseError("Field '" + DisplayName() + "' has no dataset");
  // The text goes through FromText, not SetValue, so that a class can read an empty text as Null.
  // A blank text clears a numeric field this way, while SetValue with the same text raises.
  dataSet_->SetFieldValue(this, FromText(text));
}

Integer TField::AsInteger() const {
  Variant v = Value();
  // Null reads as 0 here, as in the other typed reads, so a caller that must tell it from a stored
  // 0 has to ask IsNull.
  return v.IsNull() ? 0 : ToInteger(v);
}

double TField::AsFloat() const {
  Variant v = Value();
  return v.IsNull() ? 0.0 : ToFloat(v);
}

bool TField::AsBoolean() const {
  Variant v = Value();
  return v.IsNull() ? false : ToBoolean(v);
}

TDateTime TField::AsDateTime() const {
  Variant v = Value();
  return v.IsNull() ? 0.0 : ToDateTime(v);
}

AnsiString TField::Text() const {
  if (!OnGetText) return GetText(false);
  AnsiString text;
  // The handler starts with an empty text, not the field's own, and what it leaves there is the
  // result. It should read AsString, since reading Text would call the handler again.
  OnGetText(const_cast<TField*>(this), text, false);
  return text;
}

AnsiString TField::DisplayText() const {
  if (!OnGetText) return GetText(true);
  AnsiString text;
  OnGetText(const_cast<TField*>(this), text, true);
  return text;
}

void TField::SetText(const AnsiString& text) {
  // An assigned handler replaces the store altogether: nothing is written unless it writes the
  // value itself, for instance with SetAsString.
  if (OnSetText) OnSetText(this, text);
  else SetAsString(text);
}

void TField::FocusControl() {
  if (!dataSet_ || !dataSet_->Active()) return;
  TField* field = this;
  // The event carries the address of this local pointer, so a link can set it to nil once it has
  // taken the focus. The address is valid only during the call.
  dataSet_->DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(&field));
}

// ---- Conversions of the plain field (a variant of any type)

void TField::ConvertError(const AnsiString& text, const char* what) const {
  throw EConvertError("'" + text + "' is not a valid " + what + " value for field '" + DisplayName() + "'");
}

Variant TField::Coerce(const Variant& value) const { return value; }

Variant TField::FromText(const AnsiString& text) const { return Coerce(Variant(text)); }

AnsiString TField::ToText(const Variant& value) const {
  try {
    return value.ToStr();
  } catch (const EVariantError&) {
    // The variant error becomes an EConvertError that names the field, so callers meet one
    // exception type for failed conversions.
    throw EConvertError("Field '" + DisplayName() + "' cannot be read as text");
  }
}

Integer TField::ToInteger(const Variant& value) const {
  try {
    return value.AsInteger();
  } catch (const EVariantError&) {
    // ToText is virtual, so the message shows the value the way the field's class prints it.
    // ConvertError does not return, which is why no result follows.
    ConvertError(ToText(value), "integer");
  }
}

double TField::ToFloat(const Variant& value) const {
  try {
    return value.AsDouble();
  } catch (const EVariantError&) {
    ConvertError(ToText(value), "floating point");
  }
}

bool TField::ToBoolean(const Variant& value) const {
  try {
    return value.AsBoolean();
  } catch (const EVariantError&) {
    ConvertError(ToText(value), "boolean");
  }
}

TDateTime TField::ToDateTime(const Variant& value) const {
  try {
    return value.AsDate();
  } catch (const EVariantError&) {
    ConvertError(ToText(value), "date and time");
  }
}

AnsiString TField::GetText(bool) const { return AsString(); }

}  // namespace xkv
