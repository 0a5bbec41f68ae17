// The field classes and their conversions.
#include "platform/db/FieldClasses.h"

#include <cmath>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextBytes.h"

namespace xkv {

// Specialises the conversions of TField for texts, numbers, booleans, dates and binary data.
// Coerce turns an incoming value into the stored variant or raises, and FromText does the same for
// typed text but may answer Null for a blank one. On the way out, GetText builds the edit or
// display text from the stored value, using the format strings where a class has them. CreateField
// picks the class for a field type from a table indexed by the type's number, so that table must
// stay in step with TFieldType.
XKV_DEFINE_CLASS(TStringField, TField)
XKV_DEFINE_CLASS(TWideStringField, TStringField)
XKV_DEFINE_CLASS(TNumericField, TField,
                 meta.Field("DisplayFormat", &TNumericField::DisplayFormat).Field("EditFormat", &TNumericField::EditFormat))
XKV_DEFINE_CLASS(TIntegerField, TNumericField,
                 meta.Field("MinValue", &TIntegerField::MinValue).Field("MaxValue", &TIntegerField::MaxValue))
XKV_DEFINE_CLASS(TSmallintField, TIntegerField)
XKV_DEFINE_CLASS(TWordField, TIntegerField)
XKV_DEFINE_CLASS(TAutoIncField, TIntegerField)
XKV_DEFINE_CLASS(TLargeintField, TIntegerField)
XKV_DEFINE_CLASS(TFloatField, TNumericField,
                 meta.Field("Currency", &TFloatField::Currency)
                     .Field("Precision", &TFloatField::Precision)
                     .Field("MinValue", &TFloatField::MinValue)
                     .Field("MaxValue", &TFloatField::MaxValue))
XKV_DEFINE_CLASS(TCurrencyField, TFloatField)
XKV_DEFINE_CLASS(TBCDField, TFloatField)
XKV_DEFINE_CLASS(TBooleanField, TField,
                 meta.Property("DisplayValues", &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues))
XKV_DEFINE_CLASS(TDateTimeField, TField, meta.Field("DisplayFormat", &TDateTimeField::DisplayFormat))
XKV_DEFINE_CLASS(TDateField, TDateTimeField)
XKV_DEFINE_CLASS(TTimeField, TDateTimeField)
XKV_DEFINE_CLASS(TBinaryField, TField)
XKV_DEFINE_CLASS(TBytesField, TBinaryField)
XKV_DEFINE_CLASS(TVarBytesField, TBinaryField)
XKV_DEFINE_CLASS(TBlobField, TField)
XKV_DEFINE_CLASS(TMemoField, TBlobField)
XKV_DEFINE_CLASS(TGraphicField, TBlobField)
XKV_DEFINE_CLASS(TVariantField, TField)
XKV_DEFINE_CLASS(TAggregateField, TField, meta.Field("Expression", &TAggregateField::Expression))
XKV_DEFINE_CLASS(TADTField, TObjectField)
XKV_DEFINE_CLASS(TArrayField, TObjectField)
XKV_DEFINE_CLASS(TReferenceField, TDataSetField)

// ---- Texts

Variant TStringField::Coerce(const Variant& value) const {
  AnsiString text = ToText(value);
  // A Size of 0 means no limit. With Size 10, a text of 14 bytes is shortened to fit 10, without
  // an error.
  if (Size() > 0 && static_cast<int>(text.size()) > Size()) text = CutToBytes(text, static_cast<size_t>(Size()));
  return Variant(std::move(text));
}

AnsiString TStringField::ToText(const Variant& value) const {
  // A byte array is read as its raw bytes, so binary data can be assigned to a text field.
  if (value.IsArray()) return VarByteArrayBytes(value);
  return TField::ToText(value);
}

// The number is parsed from the text, so a text that is not a number raises from StrToInt and not
// from ConvertError.
Integer TStringField::ToInteger(const Variant& value) const { return StrToInt(ToText(value)); }

double TStringField::ToFloat(const Variant& value) const { return StrToFloat(ToText(value)); }

bool TStringField::ToBoolean(const Variant& value) const {
  AnsiString text = ToText(value);
  // Only the first character counts: "Yes" and "true" are true, while "1" and an empty text are
  // false.
  return !text.empty() && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y');
}

TDateTime TStringField::ToDateTime(const Variant& value) const { return StrToDateTime(ToText(value)); }

Variant TWideStringField::Coerce(const Variant& value) const {
  WideString text = value.AsWideString();
  // The limit counts WideString elements here, not bytes as in TStringField: with Size 5, a text
  // of 8 elements keeps its first 5.
  if (Size() > 0 && static_cast<int>(text.size()) > Size()) text.resize(Size());
  return Variant(std::move(text));
}

// ---- Numbers

Variant TNumericField::FromText(const AnsiString& text) const {
  // A blank text means no value, so "  " gives Null, while " 42 " reaches Coerce as "42".
  return Trim(text).empty() ? NullVariant : Coerce(Variant(Trim(text)));
}

const AnsiString& TNumericField::TextFormat(bool displayText) const {
  // The edit text falls back to DisplayFormat when EditFormat is empty. An empty result tells the
  // caller to use its plain conversion.
  return displayText || EditFormat.empty() ? DisplayFormat : EditFormat;
}

Int64 TIntegerField::CheckRange(Int64 value) const {
  Int64 low = low_, high = high_;
  // The class limits apply only while MinValue and MaxValue are both 0. Otherwise the pair
  // replaces them and both ends are allowed: with 0 and 100, the value 100 passes and 101 raises.
  if (MinValue != 0 || MaxValue != 0) {
    low = MinValue;
    high = MaxValue;
  }
  if (value < low || value > high)
    throw EDatabaseError(IntToStr(value) + " is not a valid value for field '" + DisplayName() +
                         "'. The allowed range is " + IntToStr(low) + " to " + IntToStr(high));
  return value;
}

Variant TIntegerField::Coerce(const Variant& value) const {
  Int64 n = 0;
  if (value.IsString()) {
    AnsiString text = Trim(value.AsString());
    // A blank text fails here, because Coerce must yield a number; blanks become Null only through
    // FromText.
    if (!TryStrToInt64(text, n)) ConvertError(text, "integer");
  } else {
    try {
      n = value.AsInt64();
    } catch (const EVariantError&) {
      // The base ToText is named on purpose: this class's own ToText calls AsInt64, which has just
      // failed, and would raise again instead of giving the text for the message.
      ConvertError(TField::ToText(value), "integer");
    }
  }
  // The range is checked on the full 64-bit number before Stored gets it, so an oversized value is
  // refused while it is still exact.
  return Stored(CheckRange(n));
}

AnsiString TIntegerField::ToText(const Variant& value) const { return IntToStr(value.AsInt64()); }

AnsiString TIntegerField::GetText(bool displayText) const {
  Variant v = Value();
  if (v.IsNull()) return {};
  const AnsiString& format = TextFormat(displayText);
  return format.empty() ? ToText(v) : FormatFloat(format, static_cast<double>(v.AsInt64()));
}

Int64 TLargeintField::AsLargeInt() const {
  Variant v = Value();
  // This reads the 64-bit value straight from the variant, without passing through the Integer
  // type that AsInteger returns.
  return v.IsNull() ? 0 : v.AsInt64();
}

Variant TFloatField::Coerce(const Variant& value) const {
  double d = 0;
  if (value.IsString()) {
    AnsiString text = Trim(value.AsString());
    if (!TryStrToFloat(text, d)) ConvertError(text, "floating point");
  } else {
    try {
      d = value.AsDouble();
    } catch (const EVariantError&) {
      ConvertError(TField::ToText(value), "floating point");
    }
  }
  // As with integers, two zero limits mean no range check, and the limits themselves are allowed
  // values.
  if ((MinValue != 0 || MaxValue != 0) && (d < MinValue || d > MaxValue))
    throw EDatabaseError(FloatToStr(d) + " is not a valid value for field '" + DisplayName() +
                         "'. The allowed range is " + FloatToStr(MinValue) + " to " + FloatToStr(MaxValue));
  return Stored(d);
}

AnsiString TFloatField::ToText(const Variant& value) const {
  return FloatToStrF(value.AsDouble(), ffGeneral, Precision, 0);
}

AnsiString TFloatField::GetText(bool displayText) const {
  Variant v = Value();
  if (v.IsNull()) return {};
  double d = v.AsDouble();
  const AnsiString& format = TextFormat(displayText);
  // An explicit format wins over the Currency flag.
  if (!format.empty()) return FormatFloat(format, d);
  if (Currency)
    return FloatToStrF(d, displayText ? ffCurrency : ffFixed, Precision, FormatSettings().CurrencyDecimals);
  return FloatToStrF(d, ffGeneral, Precision, 0);
}

// ---- Booleans

void TBooleanField::SetDisplayValues(const AnsiString& values) {
  size_t sep = values.find(';');
  // Both words must be present, so "Yes;" and ";No" are refused before any member changes.
  if (sep == AnsiString::npos || sep == 0 || sep + 1 >= values.size())
    throw EDatabaseError("Invalid format for display values: '" + values + "'");
  displayValues_ = values;
  // The first semicolon splits the pair: "Yes;No" has it at position 3, giving "Yes" for true and
  // "No" for false. Any later semicolon stays in the false word.
  true_ = values.substr(0, sep);
  false_ = values.substr(sep + 1);
}

Variant TBooleanField::Coerce(const Variant& value) const {
  if (value.IsString()) return FromText(value.AsString());
  try {
    return Variant(value.AsBoolean());
  } catch (const EVariantError&) {
    ConvertError(TField::ToText(value), "boolean");
  }
}

Variant TBooleanField::FromText(const AnsiString& text) const {
  if (text.empty()) return NullVariant;
  // A leading part of either word is enough, in any case. With "Yes;No", "n" is compared with "N"
  // and gives false, "ye" gives true, and "yess" matches neither and raises. The false word is
  // tested first, so with "On;Off" a lone "o" reads as false.
  if (AnsiSameText(text, false_.substr(0, text.size()))) return Variant(false);
  if (AnsiSameText(text, true_.substr(0, text.size()))) return Variant(true);
  ConvertError(text, "boolean");
}

AnsiString TBooleanField::ToText(const Variant& value) const { return value.AsBoolean() ? true_ : false_; }

// ---- Dates and times

Variant TDateTimeField::Coerce(const Variant& value) const {
  if (value.IsString()) {
    Variant v = FromText(value.AsString());
    // FromText answers Null for a blank text, but Coerce must give a value. Assigning a blank
    // through SetValue therefore raises, while SetAsString stores Null.
    if (v.IsNull()) ConvertError(value.AsString(), "date and time");
    return v;
  }
  try {
    return Variant::FromDate(value.AsDate());
  } catch (const EVariantError&) {
    ConvertError(TField::ToText(value), "date and time");
  }
}

Variant TDateTimeField::FromText(const AnsiString& text) const {
  if (Trim(text).empty()) return NullVariant;
  TDateTime d = 0;
  // DataType selects the parser, so the date and time classes share this method; ToText makes the
  // same choice in the other direction.
  bool ok = DataType() == ftDate   ? TryStrToDate(text, d)
            : DataType() == ftTime ? TryStrToTime(text, d)
                                   : TryStrToDateTime(text, d);
  if (!ok) throw EConvertError("'" + text + "' is not a valid date and time");
  return Variant::FromDate(d);
}

AnsiString TDateTimeField::ToText(const Variant& value) const {
  TDateTime d = value.AsDate();
  switch (DataType()) {
    case ftDate: return DateToStr(d);
    case ftTime: return TimeToStr(d);
    default: return DateTimeToStr(d);
  }
}

AnsiString TDateTimeField::GetText(bool displayText) const {
  Variant v = Value();
  if (v.IsNull()) return {};
  // DisplayFormat shapes only the display text. Editing gets the standard form from ToText, the
  // kind of text FromText expects.
  if (displayText && !DisplayFormat.empty()) return FormatDateTime(DisplayFormat, v.AsDate());
  return ToText(v);
}

// ---- Binary data and blobs

Variant TBinaryField::Coerce(const Variant& value) const {
  // An array is kept as it is; other values are stored as the bytes of their text.
  if (value.IsArray()) return value;
  return VarByteArray(value.AsString());
}

AnsiString TBinaryField::ToText(const Variant& value) const {
  return value.IsArray() ? VarByteArrayBytes(value) : value.AsString();
}

Variant TBlobField::Coerce(const Variant& value) const {
  if (value.IsArray()) return value;
  return VarByteArray(value.AsString());
}

AnsiString TBlobField::ToText(const Variant& value) const {
  return value.IsArray() ? VarByteArrayBytes(value) : value.AsString();
}

AnsiString TBlobField::GetText(bool) const {
  AnsiString kind = KindName();
  // Grids get a placeholder instead of the data, and its case tells whether there is any: a kind
  // name of "Memo" shows as "(Memo)" when the field is Null and "(MEMO)" when it is not.
  return "(" + (IsNull() ? kind : UpperCase(kind)) + ")";
}

// Unlike its base class, a memo stores text, so a byte array assigned to it is turned into a
// string first.
Variant TMemoField::Coerce(const Variant& value) const { return Variant(ToText(value)); }

AnsiString TMemoField::GetText(bool displayText) const {
  // Only the display text is the placeholder; the edit text is the whole memo.
  return displayText ? TBlobField::GetText(true) : AsString();
}

TAggregateField::TAggregateField(TComponent* owner) : TField(owner, ftUnknown) {
  // The kind can be set here because a new field has no data set yet, so the check for an open one
  // passes.
  SetFieldKind(fkAggregate);
  SetReadOnly(true);
}

// ---- The class list

const std::vector<const TMetaClass*>& FieldClasses() {
  // The list is built on the first call and lives until the program ends, so callers may keep the
  // reference. CreateField does not depend on it and can make classes absent from it, such as
  // TVariantField.
  static const std::vector<const TMetaClass*> classes = {
      TADTField::StaticClass(),     TAggregateField::StaticClass(), TArrayField::StaticClass(),
      TAutoIncField::StaticClass(), TBCDField::StaticClass(),       TBinaryField::StaticClass(),
      TBlobField::StaticClass(),    TBooleanField::StaticClass(),   TBytesField::StaticClass(),
      TCurrencyField::StaticClass(), TDateField::StaticClass(),     TDataSetField::StaticClass(),
      TDateTimeField::StaticClass(), TFloatField::StaticClass(),    TGraphicField::StaticClass(),
      TIntegerField::StaticClass(), TLargeintField::StaticClass(),  TMemoField::StaticClass(),
      TNumericField::StaticClass(), TObjectField::StaticClass(),    TReferenceField::StaticClass(),
      TSmallintField::StaticClass(), TStringField::StaticClass(),   TTimeField::StaticClass(),
      TVarBytesField::StaticClass(), TWordField::StaticClass(),
  };
  return classes;
}

namespace {

// The class that holds each field type (by TFieldType number); nil: the plain variant field.
const TMetaClass* ClassOfType(TFieldType type) {
  // The position of an entry is the number of its field type, so a new type needs its entry at the
  // same place as in the enum. The assertion below catches a wrong count, but not two entries in
  // the wrong order.
  static const TMetaClass* const table[] = {
      TVariantField::StaticClass(),  // ftUnknown
      TStringField::StaticClass(),   TSmallintField::StaticClass(), TIntegerField::StaticClass(),
      TWordField::StaticClass(),     TBooleanField::StaticClass(),  TFloatField::StaticClass(),
      TCurrencyField::StaticClass(), TBCDField::StaticClass(),      TDateField::StaticClass(),
      TTimeField::StaticClass(),     TDateTimeField::StaticClass(), TBytesField::StaticClass(),
      TVarBytesField::StaticClass(), TAutoIncField::StaticClass(),  TBlobField::StaticClass(),
      TMemoField::StaticClass(),     TGraphicField::StaticClass(),  TMemoField::StaticClass(),   // ftFmtMemo
      TBlobField::StaticClass(),     TBlobField::StaticClass(),     TBlobField::StaticClass(),   // OLE, typed
      TVariantField::StaticClass(),  // ftCursor
      TStringField::StaticClass(),   // ftFixedChar
      TWideStringField::StaticClass(), TLargeintField::StaticClass(), TADTField::StaticClass(),
      TArrayField::StaticClass(),    TReferenceField::StaticClass(), TDataSetField::StaticClass(),
      TBlobField::StaticClass(),     TMemoField::StaticClass(),     // ftOraBlob, ftOraClob
      TVariantField::StaticClass(),  TVariantField::StaticClass(),  TVariantField::StaticClass(),
      TStringField::StaticClass(),   // ftGuid
  };
  static_assert(sizeof(table) / sizeof(table[0]) == ftGuid + 1, "one class per field type");
  // A number outside the enum gets the variant field instead of reading past the table.
  return type >= ftUnknown && type <= ftGuid ? table[type] : TVariantField::StaticClass();
}

}  // namespace

TField* CreateField(TFieldType type, TComponent* owner) {
  auto* field = static_cast<TField*>(ClassOfType(type)->Create(owner));
  // Several types share TStringField, so the fixed-length flag has to be set afterwards. The cast
  // relies on the table giving ftFixedChar that class.
  if (type == ftFixedChar) static_cast<TStringField*>(field)->SetFixedChar(true);
  return field;
}

}  // namespace xkv
