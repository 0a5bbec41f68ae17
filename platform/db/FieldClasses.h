// The field classes: texts, numbers, booleans, dates, binary data, blobs, variants, aggregates and
// the structured fields, each storing its values in one variant type and converting as the original
// class library does. FieldClasses() lists the 26 classes that streaming registers by name.
#pragma once

#include <vector>

#include "platform/db/DataSet.h"

namespace xkv {

// Declares the field classes as thin layers over TField: each constructor passes on a type code
// and, for sized kinds, a size, while DataSize and the protected hooks supply what differs.
// Protected constructors let a descendant give its own type code to code shared with its parent.
// In the number classes, conversion and storage are split: Coerce is written once per branch, and
// the virtual Stored picks the variant type, so the 64-bit and fixed-point classes replace Stored
// alone. CreateField and FieldClasses, at the end, lead from a type code or a list to these
// classes.
class TStringField : public TField {
  XKV_CLASS(TStringField, TField)
public:
  explicit TStringField(TComponent* owner) : TField(owner, ftString, 20) {}
  // One byte more than Size leaves room for the closing zero, so the default size of 20 gives 21.
  int DataSize() const override { return Size() + 1; }
  // There is no separate flag: the type code is the state, so a wide field, whose code is
  // ftWideString, answers false.
  bool FixedChar() const { return DataType() == ftFixedChar; }
  // Replaces the type code outright, so whatever code the field had before is gone afterwards.
  void SetFixedChar(bool value) { SetDataType(value ? ftFixedChar : ftString); }

protected:
  TStringField(TComponent* owner, TFieldType type, int size) : TField(owner, type, size) {}
  Variant Coerce(const Variant& value) const override;
  AnsiString ToText(const Variant& value) const override;
  Integer ToInteger(const Variant& value) const override;
  double ToFloat(const Variant& value) const override;
  bool ToBoolean(const Variant& value) const override;
  TDateTime ToDateTime(const Variant& value) const override;
  int DefaultWidth() const override { return Size(); }
};

// Wide texts; Size counts characters.
class TWideStringField : public TStringField {
  XKV_CLASS(TWideStringField, TStringField)
public:
  explicit TWideStringField(TComponent* owner) : TStringField(owner, ftWideString, 20) {}
  // Two bytes for each character and for the closing zero: the default size of 20 gives (20 + 1) *
  // 2 = 42.
  int DataSize() const override { return (Size() + 1) * 2; }

protected:
  // The other conversions are inherited from TStringField, so they must be able to read whatever
  // variant this override stores.
  Variant Coerce(const Variant& value) const override;
};

// Numbers, shown through DisplayFormat and edited through EditFormat when they are set.
class TNumericField : public TField {
  XKV_CLASS(TNumericField, TField)
public:
  // Used on its own the class has no concrete type; the integer and float branches pass theirs
  // through the protected constructor.
  explicit TNumericField(TComponent* owner) : TField(owner, ftUnknown) {}
  AnsiString DisplayFormat;
  AnsiString EditFormat;

protected:
  TNumericField(TComponent* owner, TFieldType type) : TField(owner, type) {}
  // Neither the integer nor the float branch overrides this, so a change here affects how typed
  // text is read in both.
  Variant FromText(const AnsiString& text) const override;
  // The format for the text asked for, or empty for the class's own layout.
  const AnsiString& TextFormat(bool displayText) const;
};

// Two sets of limits apply: low_ and high_ belong to the type and come from the constructor, while
// MinValue and MaxValue are set by the user of the field. Everything is held as Int64 so that the
// 64-bit descendant can share the code.
class TIntegerField : public TNumericField {
  XKV_CLASS(TIntegerField, TNumericField)
public:
  explicit TIntegerField(TComponent* owner) : TIntegerField(owner, ftInteger, INT32_MIN, INT32_MAX) {}
  int DataSize() const override { return 4; }
  // A range check applies when either bound is not 0.
  Int64 MinValue = 0;
  // Since two zeros mean no check, a range of exactly 0 to 0 cannot be asked for.
  Int64 MaxValue = 0;

protected:
  TIntegerField(TComponent* owner, TFieldType type, Int64 low, Int64 high)
      : TNumericField(owner, type), low_(low), high_(high) {}
  Variant Coerce(const Variant& value) const override;
  AnsiString ToText(const Variant& value) const override;
  AnsiString GetText(bool displayText) const override;
  // Fits the longest 32-bit value, -2147483648, which has 11 characters.
  int DefaultWidth() const override { return 11; }
  // Works on the full Int64, so a value must pass through here before Stored narrows it.
  Int64 CheckRange(Int64 value) const;
  // The cast does no checking: 4294967297 would silently become 1. The smallint and word classes
  // do not override this, so their values are int variants too, although their DataSize is 2.
  virtual Variant Stored(Int64 value) const { return Variant(static_cast<int>(value)); }

private:
  // Kept apart from MinValue and MaxValue so that clearing those does not widen what the type
  // itself can hold.
  Int64 low_;
  Int64 high_;
};

class TSmallintField : public TIntegerField {
  XKV_CLASS(TSmallintField, TIntegerField)
public:
  explicit TSmallintField(TComponent* owner) : TIntegerField(owner, ftSmallint, -32768, 32767) {}
  int DataSize() const override { return 2; }

protected:
  // Room for -32768, sign included.
  int DefaultWidth() const override { return 6; }
};

class TWordField : public TIntegerField {
  XKV_CLASS(TWordField, TIntegerField)
public:
  explicit TWordField(TComponent* owner) : TIntegerField(owner, ftWord, 0, 65535) {}
  int DataSize() const override { return 2; }

protected:
  // Room for 65535; the lower bound is 0, so no place is needed for a sign.
  int DefaultWidth() const override { return 5; }
};

// Differs from TIntegerField in its type code alone; bounds, size and width are the same.
class TAutoIncField : public TIntegerField {
  XKV_CLASS(TAutoIncField, TIntegerField)
public:
  explicit TAutoIncField(TComponent* owner) : TIntegerField(owner, ftAutoInc, INT32_MIN, INT32_MAX) {}
};

class TLargeintField : public TIntegerField {
  XKV_CLASS(TLargeintField, TIntegerField)
public:
  // These bounds span the whole Int64 range, so they exclude no value; just MinValue and MaxValue
  // can narrow it.
  explicit TLargeintField(TComponent* owner) : TIntegerField(owner, ftLargeint, INT64_MIN, INT64_MAX) {}
  int DataSize() const override { return 8; }
  Int64 AsLargeInt() const;

protected:
  // Needed because the inherited version casts to int and would cut anything beyond 32 bits, such
  // as 2147483648.
  Variant Stored(Int64 value) const override { return Variant(static_cast<long long>(value)); }
  // A default width, not a limit on the value: the longest 64-bit number takes 20 characters.
  int DefaultWidth() const override { return 15; }
};

class TFloatField : public TNumericField {
  XKV_CLASS(TFloatField, TNumericField)
public:
  explicit TFloatField(TComponent* owner) : TNumericField(owner, ftFloat) {}
  int DataSize() const override { return 8; }
  // Shown as money when no format is set.
  bool Currency = false;
  int Precision = 15;
  // A range check applies when either bound is not 0.
  double MinValue = 0;
  double MaxValue = 0;

protected:
  TFloatField(TComponent* owner, TFieldType type) : TNumericField(owner, type) {}
  Variant Coerce(const Variant& value) const override;
  AnsiString ToText(const Variant& value) const override;
  AnsiString GetText(bool displayText) const override;
  // The place where a descendant changes the stored form without repeating the conversion;
  // TBCDField does so.
  virtual Variant Stored(double value) const { return Variant(value); }
};

// Stored is not overridden, so the value is still a binary double; what changes is the type code
// and the Currency flag.
class TCurrencyField : public TFloatField {
  XKV_CLASS(TCurrencyField, TFloatField)
public:
  explicit TCurrencyField(TComponent* owner) : TFloatField(owner, ftCurrency) { Currency = true; }
};

// Fixed-point numbers kept to four decimals.
class TBCDField : public TFloatField {
  XKV_CLASS(TBCDField, TFloatField)
public:
  explicit TBCDField(TComponent* owner) : TFloatField(owner, ftBCD) { Currency = true; }
  int DataSize() const override { return 34; }

protected:
  // A currency variant is a whole number scaled by 10000, so 1.5 is held as 15000 and digits
  // beyond the fourth decimal are lost.
  Variant Stored(double value) const override { return Variant::FromCurrency(value); }
};

// The display pair is held three times, whole and as its two halves, so that showing a value needs
// no splitting.
class TBooleanField : public TField {
  XKV_CLASS(TBooleanField, TField)
public:
  explicit TBooleanField(TComponent* owner) : TField(owner, ftBoolean) {}
  int DataSize() const override { return 2; }
  // "true text;false text".
  const AnsiString& DisplayValues() const { return displayValues_; }
  // The three strings must change together here, or DisplayValues would report a pair other than
  // the one in use.
  void SetDisplayValues(const AnsiString& values);

protected:
  Variant Coerce(const Variant& value) const override;
  Variant FromText(const AnsiString& text) const override;
  AnsiString ToText(const Variant& value) const override;
  // The length of "False"; it does not follow a longer text set through SetDisplayValues.
  int DefaultWidth() const override { return 5; }

private:
  // No setter runs at construction, so these three defaults have to agree with each other by hand.
  AnsiString displayValues_ = "True;False";
  AnsiString true_ = "True";
  AnsiString false_ = "False";
};

// The date and time descendants override none of the conversions, so anything that sets them apart
// there has to come from the type code.
class TDateTimeField : public TField {
  XKV_CLASS(TDateTimeField, TField)
public:
  explicit TDateTimeField(TComponent* owner) : TField(owner, ftDateTime) {}
  int DataSize() const override { return 8; }
  AnsiString DisplayFormat;

protected:
  TDateTimeField(TComponent* owner, TFieldType type) : TField(owner, type) {}
  Variant Coerce(const Variant& value) const override;
  Variant FromText(const AnsiString& text) const override;
  AnsiString ToText(const Variant& value) const override;
  AnsiString GetText(bool displayText) const override;
  int DefaultWidth() const override { return 18; }
};

class TDateField : public TDateTimeField {
  XKV_CLASS(TDateField, TDateTimeField)
public:
  explicit TDateField(TComponent* owner) : TDateTimeField(owner, ftDate) {}
  int DataSize() const override { return 4; }

protected:
  int DefaultWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
  XKV_CLASS(TTimeField, TDateTimeField)
public:
  explicit TTimeField(TComponent* owner) : TDateTimeField(owner, ftTime) {}
  int DataSize() const override { return 4; }

protected:
  int DefaultWidth() const override { return 10; }
};

// Bytes, stored as byte arrays; AsString gives the bytes.
class TBinaryField : public TField {
  XKV_CLASS(TBinaryField, TField)
public:
  explicit TBinaryField(TComponent* owner) : TField(owner, ftBytes, 16) {}
  // Bytes need no closing zero, so unlike the text fields this is Size itself.
  int DataSize() const override { return Size(); }

protected:
  TBinaryField(TComponent* owner, TFieldType type, int size) : TField(owner, type, size) {}
  Variant Coerce(const Variant& value) const override;
  AnsiString ToText(const Variant& value) const override;
};

// Repeats the type and size of its parent, so it adds a class of its own but no behaviour.
class TBytesField : public TBinaryField {
  XKV_CLASS(TBytesField, TBinaryField)
public:
  explicit TBytesField(TComponent* owner) : TBinaryField(owner, ftBytes, 16) {}
};

class TVarBytesField : public TBinaryField {
  XKV_CLASS(TVarBytesField, TBinaryField)
public:
  explicit TVarBytesField(TComponent* owner) : TBinaryField(owner, ftVarBytes, 16) {}
  // The two extra bytes are for the length in front of the data: 16 gives 18.
  int DataSize() const override { return Size() + 2; }
};

// Blobs; the display text names the kind, "(BLOB)", or "(Blob)" when empty.
class TBlobField : public TField {
  XKV_CLASS(TBlobField, TField)
public:
  explicit TBlobField(TComponent* owner) : TField(owner, ftBlob) {}

protected:
  TBlobField(TComponent* owner, TFieldType type) : TField(owner, type) {}
  Variant Coerce(const Variant& value) const override;
  AnsiString ToText(const Variant& value) const override;
  AnsiString GetText(bool displayText) const override;
  // Lets a descendant change the word in the display text without rewriting GetText, as
  // TGraphicField does. The overrides return literals, so the caller must not free the result.
  virtual const char* KindName() const { return "Blob"; }
};

class TMemoField : public TBlobField {
  XKV_CLASS(TMemoField, TBlobField)
public:
  explicit TMemoField(TComponent* owner) : TBlobField(owner, ftMemo) {}

protected:
  Variant Coerce(const Variant& value) const override;
  AnsiString GetText(bool displayText) const override;
  const char* KindName() const override { return "Memo"; }
};

class TGraphicField : public TBlobField {
  XKV_CLASS(TGraphicField, TBlobField)
public:
  explicit TGraphicField(TComponent* owner) : TBlobField(owner, ftGraphic) {}

protected:
  const char* KindName() const override { return "Graphic"; }
};

// Any variant value.
class TVariantField : public TField {
  XKV_CLASS(TVariantField, TField)
public:
  // No conversion is overridden, so values go through TField's own.
  explicit TVariantField(TComponent* owner) : TField(owner, ftVariant) {}
};

// A summary over the records; this platform keeps its expression and answers Null.
class TAggregateField : public TField {
  XKV_CLASS(TAggregateField, TField)
public:
  explicit TAggregateField(TComponent* owner);
  AnsiString Expression;
};

class TADTField : public TObjectField {
  XKV_CLASS(TADTField, TObjectField)
public:
  explicit TADTField(TComponent* owner) : TObjectField(owner, ftADT) {}
};

class TArrayField : public TObjectField {
  XKV_CLASS(TArrayField, TObjectField)
public:
  explicit TArrayField(TComponent* owner) : TObjectField(owner, ftArray) {}
};

class TReferenceField : public TDataSetField {
  XKV_CLASS(TReferenceField, TDataSetField)
public:
  // The parent constructor takes no type code, so the code is replaced once the parent has been
  // built.
  explicit TReferenceField(TComponent* owner) : TDataSetField(owner) { SetDataType(ftReference); }
};

// The 26 field classes that form and data-module resources name.
const std::vector<const TMetaClass*>& FieldClasses();
// A new field of the class that holds the type, owned by owner.
TField* CreateField(TFieldType type, TComponent* owner);

}  // namespace xkv
