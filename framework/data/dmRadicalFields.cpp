// TdmRadical's field text handlers, code completion and checks against the host's validator.
// Storage: dates "YYYYMMDD", year-months "YYYYMM", month-days "MMDD", years "YYYY", times "HHMM",
// durations as seconds, days and months two digits, percentages as fractions. The layout shown
// follows DateFormatCode (1 Y-M-D, 2 M-D-Y, 3 D-M-Y, 4 and 5 with the ROC year) and the first
// character of DateSeparator.
#include "framework/data/dmRadical.h"

#include "framework/base/CompUtils.h"
#include "framework/services/libStrs.h"
#include "platform/db/FieldClasses.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

namespace {

// ROC year 1 is 1912, so a ROC year is the Gregorian year less 1911: 2024 shows as 113, and a
// typed 113 is stored as 2024.
constexpr int kRocOffset = 1911;

// Fields of these types are read and written as TDateTime. The date handlers take all others as
// text in the storage layout, so each handler has two branches.
bool IsDateTyped(const TField* f) { return f->DataType() == xkv::ftDate || f->DataType() == xkv::ftDateTime; }

// The stored text; '' for Null.
AnsiString Stored(const TField* f) { return f->IsNull() ? AnsiString() : f->AsString(); }

// A field without a dataset counts as not being edited, and so does one whose dataset is in a
// state other than edit or insert, such as browsing.
bool Editing(const TField* f) {
  const TDataSet* ds = f->DataSet();
  return ds && (ds->State() == xkv::dsEdit || ds->State() == xkv::dsInsert);
}

// Validation handlers act only on a record being edited whose field holds a text.
bool ShouldValidate(const TField* f) { return Editing(f) && !Stored(f).empty(); }

// A blank half of a mask, or text that is not a whole number, becomes 0 instead of raising. The
// range checks then decide whether 0 is acceptable.
int IntOrZero(const AnsiString& text) { return xkv::StrToIntDef(xkv::Trim(text), 0); }

// The text without the separators and blanks of an edit mask is empty.
bool IsBlankMask(const AnsiString& text, const AnsiString& sep) {
  // An untouched "  /  " loses its separator and trims to nothing. With no separator there is
  // nothing to remove, so the text is trimmed as it is.
  return xkv::Trim(sep.empty() ? text : ReplaceAll(text, sep, "", false)).empty();
}

// An array without elements has its high bound below its low bound. The IsArray test comes first
// so that bounds are asked of arrays only.
bool IsNonEmptyArray(const Variant& v) { return v.IsArray() && v.HighBound(1) >= v.LowBound(1); }

// Row 0, column 0 of a look-up answer.
Variant FirstCell(const Variant& rows) {
  // Callers must have passed rows through IsNonEmptyArray. If the first element is not itself a
  // filled array, the answer is flat and that element is the value.
  const Variant& row = rows[rows.LowBound(1)];
  return IsNonEmptyArray(row) ? row[row.LowBound(1)] : row;
}

// Number display formats: at most eleven decimals.
constexpr int kMaxDisplayDecimals = 11;

}  // namespace

// ------------------------------------------------------------------ shared pieces

Variant TdmRadical::FromInput(const AnsiString& Text) const {
  // The result starts as the typed text, so it comes back unconverted when the module has no owner
  // form.
  Variant out(Text);
  if (IOwnerForm* form = OwnerForm()) form->ConvertFromInput(Variant(Text), out);
  return out;
}

// Without Brokers the value is empty. The completion handlers then see a mode that is not set,
// which CostFieldSetText and BarCodeFieldSetText treat differently.
AnsiString TdmRadical::SysInfo(const AnsiString& Name) const {
  AnsiString value;
  if (Brokers) Brokers->GetSysInfoValue(Name, value);
  return value;
}

// Abort raises a silent exception, so this method does not return. Validators rely on that: the
// code after a failed check may assume the check passed. Without Brokers the edit is still
// stopped, but no message appears.
void TdmRadical::FieldError(const AnsiString& MsgCode) {
  if (Brokers) Brokers->ShowMsg("E", MsgCode, {""});
  xkv::Abort();
}

// The year part of every date mask comes from here, so the layouts stay consistent: kind 5 has
// three places, for example 113 for 2024, and the Gregorian kinds have four.
AnsiString TdmRadical::YearMask() const {
  switch (DateFormatCode) {
    case 4: return "99";
    case 5: return "999";
    default: return "9999";
  }
}

namespace {
// Takes one whole character, which may be longer than a byte, so a double-byte separator is not
// cut in half. An empty separator returns early because it has no character to measure.
AnsiString SepOf(const AnsiString& separator) {
  return separator.empty() ? AnsiString() : separator.substr(0, xkv::CharLength(separator, 0));
}
}  // namespace

// ------------------------------------------------------------------ dates

void TdmRadical::DateFieldEditMask(AnsiString& Mask) {
  AnsiString sep = SepOf(DateSeparator);
  // Kinds 2 and 3 differ only in which two-digit group comes first, so they share a mask. With "/"
  // they give "99/99/9999", while kind 1 gives "9999/99/99".
  Mask = DateFormatCode == 2 || DateFormatCode == 3 ? "99" + sep + "99" + sep + YearMask()
                                                    : YearMask() + sep + "99" + sep + "99";
  // In an edit mask the "1" keeps the literal characters in the text and the last part makes
  // unfilled places blanks. The SetText handlers need those separators to split the entry.
  Mask += ";1; ";
}

void TdmRadical::DateFieldGetText(TField* Sender, AnsiString& Text, bool) {
  // Null is settled first, so neither conversion below is given a missing value.
  if (Sender->IsNull()) Text.clear();
  else if (IsDateTyped(Sender)) Text = DateToTextByKind(DateFormatCode, DateSeparator, Sender->AsDateTime());
  else Text = DateToTextByKind(DateFormatCode, DateSeparator, DateFromYYYYMMDD(Sender->AsString()));
}

void TdmRadical::DateFieldSetText(TField* Sender, const AnsiString& Text) {
  if (IsDateTyped(Sender)) {
    TDateTime date = TextToDateByKind(Text, DateFormatCode, DateSeparator);
    // Zero and negative dates count as no date and make the field Null instead of storing a day at
    // or before the TDateTime origin.
    if (date <= 0) Sender->Clear();
    else Sender->SetAsDateTime(date);
    return;
  }
  AnsiString stored = NormalizeDateText(Text, DateFormatCode, DateSeparator);
  // A normalised "0" is treated as no date and stored as an empty text, which DateFieldValidate
  // lets pass.
  Sender->SetAsString(stored == "0" ? AnsiString() : stored);
}

void TdmRadical::DateFieldValidate(TField* Sender) {
  if (!ShouldValidate(Sender)) return;
  // A typed date is brought into the same eight digits as a text field, so one check serves both
  // kinds of field.
  AnsiString stored = IsDateTyped(Sender) ? xkv::FormatDateTime("yyyymmdd", Sender->AsDateTime()) : Stored(Sender);
  if (!IsValidYYYYMMDD(stored)) FieldError("000005");
}

void TdmRadical::DateTimeFieldGetText(TField* Sender, AnsiString& Text, bool) {
  if (Sender->IsNull()) Text.clear();
  else if (IsDateTyped(Sender)) Text = DateTimeToTextByKind(DateFormatCode, DateSeparator, Sender->AsDateTime());
  else Text = DateTimeToTextByKind(DateFormatCode, DateSeparator, DateTimeFromStamp(Sender->AsString()));
}

// ------------------------------------------------------------------ month-days "MMDD"

void TdmRadical::MDFieldEditMask(AnsiString& Mask) { Mask = "99" + SepOf(DateSeparator) + "99;1; "; }

void TdmRadical::MDFieldGetText(TField* Sender, AnsiString& Text, bool) {
  AnsiString s = Stored(Sender);
  if (s.empty()) return Text.clear();
  AnsiString month = s.substr(0, 2), day = s.size() > 2 ? s.substr(2, 2) : AnsiString();
  AnsiString sep = SepOf(DateSeparator);
  // Only kind 3 puts the day first: with "/", "0315" shows as 15/03 there and as 03/15 in the
  // other kinds. MDFieldSetText swaps the parts back by the same rule.
  Text = DateFormatCode == 3 ? day + sep + month : month + sep + day;
}

void TdmRadical::MDFieldSetText(TField* Sender, const AnsiString& Text) {
  AnsiString sep = SepOf(DateSeparator);
  // Without this test an emptied mask would be read as two zeros and stored as "0000".
  if (IsBlankMask(Text, sep)) return Sender->SetAsString("");
  // Tokens count from 1. A missing half gives 0, so "03/" is stored as "0300" and it is left to
  // MDFieldValidate to judge it.
  int first = IntOrZero(GetToken(Text, sep, 1)), second = IntOrZero(GetToken(Text, sep, 2));
  int month = DateFormatCode == 3 ? second : first, day = DateFormatCode == 3 ? first : second;
  Sender->SetAsString(IntToZeroPad(2, month) + IntToZeroPad(2, day));
}

void TdmRadical::MDFieldValidate(TField* Sender) {
  if (!ShouldValidate(Sender)) return;
  AnsiString s = Stored(Sender);
  // A month-day alone is no date, so the current year goes in front: in 2024, "0315" is tested as
  // "20240315". A result of 0 means there is no such day.
  if (s.size() != 4 || DateFromYYYYMMDD(xkv::FormatDateTime("yyyy", xkv::Now()) + s) == 0) FieldError("000005");
}

// ------------------------------------------------------------------ year-months "YYYYMM"

void TdmRadical::YMFieldEditMask(AnsiString& Mask) {
  AnsiString sep = SepOf(DateSeparator);
  Mask = (DateFormatCode == 2 || DateFormatCode == 3 ? "99" + sep + YearMask() : YearMask() + sep + "99") + ";1; ";
}

void TdmRadical::YMFieldGetText(TField* Sender, AnsiString& Text, bool) {
  AnsiString s = Stored(Sender);
  // A stored text of four characters or fewer has no month, and the display then stays blank.
  AnsiString year = s.substr(0, 4), month = s.size() > 4 ? s.substr(4, 2) : AnsiString();
  Text.clear();
  // This compares texts, not numbers: an empty part, a part beginning with a blank and a lone "0"
  // are not above "0".
  if (!(year > "0") || !(month > "0")) return;
  AnsiString sep = SepOf(DateSeparator);
  int y = IntOrZero(year);
  // "200503" shows with "/" as 2005/03 in kind 1, 03/2005 in kinds 2 and 3, 94/03 in kind 4 and
  // 094/03 in kind 5. An unknown kind leaves the text empty.
  switch (DateFormatCode) {
    case 1: Text = year + sep + month; break;
    case 2:
    case 3: Text = month + sep + year; break;
    case 4: Text = xkv::IntToStr(y - kRocOffset) + sep + month; break;
    case 5: Text = IntToZeroPad(3, y - kRocOffset) + sep + month; break;
    default: break;
  }
}

void TdmRadical::YMFieldSetText(TField* Sender, const AnsiString& Text) {
  // YearMonthToStorage returns an empty text for what it cannot read, so such an entry empties the
  // field.
  Sender->SetAsString(YearMonthToStorage(Text, DateFormatCode, DateSeparator));
}

void TdmRadical::YMFieldValidate(TField* Sender) {
  if (!ShouldValidate(Sender)) return;
  AnsiString s = Stored(Sender);
  // FieldError raises, so the slices and conversions below run only on a text of at least six
  // characters.
  if (s.size() < 6) FieldError("200820");
  int year = xkv::StrToInt(s.substr(0, 4));
  if (year < 1753 || year > 9999) FieldError("200820");
  int month = xkv::StrToInt(s.substr(4, 2));
  if (month < 1 || month > 12) FieldError("100002");
}

// Reverses YMFieldGetText: kind 5 "113/03" gives 113 + 1911 = 2024 and so "202403", and kind 2
// "3/2024" gives the same after padding. Blank text, a missing part, an unknown kind or a year
// that is not a number all return an empty text.
AnsiString YearMonthToStorage(const AnsiString& Text, int DateKind, const AnsiString& Separator) {
  if (xkv::Trim(Text).empty()) return {};
  AnsiString sep = SepOf(Separator);
  AnsiString a = xkv::Trim(GetToken(Text, sep, 1)), b = xkv::Trim(GetToken(Text, sep, 2));
  if (!(a > "0") || !(b > "0")) return {};
  try {
    int year;
    AnsiString month;
    switch (DateKind) {
      case 1: year = xkv::StrToInt(a), month = b; break;
      case 2:
      case 3: year = xkv::StrToInt(b), month = a; break;
      case 4:
      case 5: year = xkv::StrToInt(a) + kRocOffset, month = b; break;
      default: return {};
    }
    // The month is padded but not checked for range. "2024/13" in kind 1 becomes "202413", and
    // YMFieldValidate refuses it.
    return IntToZeroPad(4, year) + PadLeft(month, 2, "0");
  } catch (const xkv::EConvertError&) {
    return {};
  }
}

// ------------------------------------------------------------------ years "YYYY"

void TdmRadical::YearFieldEditMask(AnsiString& Mask) { Mask = YearMask() + ";1; "; }

// "2005" shows as 2005 in kinds 1 to 3, as 94 in kind 4 and as 094 in kind 5. The text is cleared
// first, so a missing year or an unknown kind shows nothing.
void TdmRadical::YearFieldGetText(TField* Sender, AnsiString& Text, bool) {
  AnsiString year = Stored(Sender).substr(0, 4);
  Text.clear();
  if (!(year > "0")) return;
  int y = IntOrZero(year);
  if (DateFormatCode >= 1 && DateFormatCode <= 3) Text = year;
  else if (DateFormatCode == 4) Text = xkv::IntToStr(y - kRocOffset);
  else if (DateFormatCode == 5) Text = IntToZeroPad(3, y - kRocOffset);
}

// An empty text clears the year: "0000" or "1911" would be stored as a year that nobody typed.
void TdmRadical::YearFieldSetText(TField* Sender, const AnsiString& Text) {
  AnsiString typed = xkv::Trim(Text);
  AnsiString stored;
  // In kinds 4 and 5 a typed 94 is stored as 94 + 1911 = "2005". A kind outside 1 to 5 leaves the
  // stored text empty.
  if (!typed.empty() && DateFormatCode >= 1 && DateFormatCode <= 5)
    stored = IntToZeroPad(4, IntOrZero(typed) + (DateFormatCode >= 4 ? kRocOffset : 0));
  Sender->SetAsString(stored);
}

// ------------------------------------------------------------------ times "HHMM" and durations

void TdmRadical::TimeFieldEditMask(AnsiString& Mask) { Mask = "99:99;1; "; }

void TdmRadical::TimeFieldGetText(TField* Sender, AnsiString& Text, bool) {
  AnsiString s = Stored(Sender);
  // "0930" shows as "09:30". The colon is for display only and is not stored.
  Text = s.empty() ? s : s.substr(0, 2) + ":" + (s.size() > 2 ? s.substr(2) : AnsiString());
}

void TdmRadical::TimeFieldSetText(TField* Sender, const AnsiString& Text) {
  // Without this test an emptied mask would be stored as "0000", which is midnight and not a
  // missing time.
  if (IsBlankMask(Text, ":")) return Sender->SetAsString("");
  // Each half is padded on its own, so "9:5" becomes "0905", and a blank half becomes "00".
  // Whether the time exists is left to TimeFieldValidate.
  Sender->SetAsString(IntToZeroPad(2, IntOrZero(GetToken(Text, ":", 1))) +
                      IntToZeroPad(2, IntOrZero(GetToken(Text, ":", 2))));
}

void TdmRadical::TimeFieldValidate(TField* Sender) {
  if (!ShouldValidate(Sender)) return;
  AnsiString s = Stored(Sender);
  // The length must be settled before the slices below, which count on exactly two digits for
  // hours and two for minutes.
  if (s.size() != 4) FieldError("100187");
  int hours = xkv::StrToInt(s.substr(0, 2)), minutes = xkv::StrToInt(s.substr(2, 2));
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) FieldError("100187");
}

void TdmRadical::SecondFieldEditMask(AnsiString& Mask) { Mask = "9999:99:99;1; "; }

void TdmRadical::SecondFldGetText(TField* Sender, AnsiString& Text, bool) {
  Text = Sender->IsNull() ? AnsiString() : SecondsToDurationText(Sender->AsInteger());
}

void TdmRadical::SecondFldSetText(TField* Sender, const AnsiString& Text) {
  if (Text == "0") return Sender->SetAsInteger(0);
  // Missing parts count as 0, so an emptied mask stores 0 seconds and not Null.
  int h = IntOrZero(GetToken(Text, ":", 1)), m = IntOrZero(GetToken(Text, ":", 2)),
      s = IntOrZero(GetToken(Text, ":", 3));
  // IsValidDuration reads fixed positions, so the parts are first padded: "12:5:7" is tested as
  // "0012:05:07". A refusal raises before the field is touched.
  if (!IsValidDuration(IntToZeroPad(4, h) + ":" + IntToZeroPad(2, m) + ":" + IntToZeroPad(2, s)))
    FieldError("100187");
  // "0012:05:07" gives 12 * 3600 + 5 * 60 + 7 = 43507 seconds.
  Sender->SetAsInteger(h * 3600 + m * 60 + s);
}

// Expects "HHHH:MM:SS": hours at positions 0 to 3, minutes at 5 and 6, seconds at 8 and 9. An
// empty text is accepted, and any other length is refused. The characters between the groups are
// not looked at.
bool IsValidDuration(const AnsiString& Text) {
  if (Text.empty()) return true;
  if (Text.size() != 10) return false;
  int hours = IntOrZero(Text.substr(0, 4)), minutes = IntOrZero(Text.substr(5, 2)),
      seconds = IntOrZero(Text.substr(8, 2));
  return hours >= 0 && minutes >= 0 && minutes <= 59 && seconds >= 0 && seconds <= 59;
}

// ------------------------------------------------------------------ days, months, percentages

void TdmRadical::DayFieldEditMask(AnsiString& Mask) { Mask = "99;1; "; }
void TdmRadical::MonthFieldEditMask(AnsiString& Mask) { Mask = "99;1; "; }

void TdmRadical::DayFieldSetText(TField* Sender, const AnsiString& Text) {
  AnsiString typed = xkv::Trim(Text);
  // "5" is stored as "05", while an empty entry stays empty and clears the field instead of
  // becoming "00".
  Sender->SetAsString(typed.empty() ? typed : IntToZeroPad(2, xkv::StrToInt(typed)));
}

// Months are stored exactly as days are. Only the validators differ, in range and in message code.
void TdmRadical::MonthFieldSetText(TField* Sender, const AnsiString& Text) { DayFieldSetText(Sender, Text); }

void TdmRadical::DayFieldValidate(TField* Sender) {
  if (!ShouldValidate(Sender)) return;
  // No month is known here, so every day from 1 to 31 passes.
  int day = xkv::StrToInt(xkv::Trim(Stored(Sender)));
  if (day < 1 || day > 31) FieldError("000005");
}

void TdmRadical::MonthFieldValidate(TField* Sender) {
  if (!ShouldValidate(Sender)) return;
  int month = xkv::StrToInt(xkv::Trim(Stored(Sender)));
  if (month < 1 || month > 12) FieldError("100002");
}

// Places left unfilled arrive as blanks, which PercentFieldSetText trims from both sides of the
// point.
void TdmRadical::PercentFieldEditMask(AnsiString& Mask) { Mask = "###.##%;1; "; }

void TdmRadical::PercentFieldGetText(TField* Sender, AnsiString& Text, bool) {
  // The stored fraction is scaled up, so 0.125 shows as "12.50%". The doubled percent sign prints
  // a single one.
  Text = Sender->IsNull() ? AnsiString() : xkv::Format("%3.2f%%", {Sender->AsFloat() * 100});
}

// "12.50%" (as the mask shows it) stores 0.125; a text without a point takes the number before "%".
void TdmRadical::PercentFieldSetText(TField* Sender, const AnsiString& Text) {
  // Pos counts from 1 and gives 0 when the character is absent. In "12.50%" the point is at 3 and
  // the percent sign at 6.
  int dot = xkv::Pos(".", Text), percent = xkv::Pos("%", Text);
  // The whole part ends before the point, else before the percent sign, else at the end of the
  // text. For "12.50%" that leaves two characters, "12".
  int wholeEnd = dot > 0 ? dot : percent > 0 ? percent : static_cast<int>(Text.size()) + 1;
  AnsiString whole = xkv::Trim(Text.substr(0, wholeEnd - 1));
  AnsiString fraction;
  // Pos counts from 1 and substr from 0, so starting at dot already skips the point. In "12.50%"
  // the length is 6 - 3 - 1 = 2, giving "50". Without a percent sign after the point, the rest of
  // the text is taken.
  if (dot > 0) fraction = xkv::Trim(Text.substr(dot, (percent > dot ? percent : Text.size() + 1) - dot - 1));
  // The mask always shows a point, but the conversion expects the decimal separator of the current
  // settings, so the number is rebuilt with that.
  AnsiString number = fraction.empty() ? whole : whole + xkv::FormatSettings().DecimalSeparator + fraction;
  double value = 0;
  // Text that is not a number, an emptied mask included, stores 0 and not Null.
  if (!xkv::TryStrToFloat(number, value)) value = 0;
  Sender->SetAsFloat(value / 100);
}

// Zero means no fixed count, so up to seven decimals show only where they exist. A count of 2
// gives "#,##0.00", and counts above the limit are cut to it. A negative count leaves the caller's
// Format as it was.
void TdmRadical::NumberFieldDisplayFormat(Integer Decimals, AnsiString& Format) {
  if (Decimals == 0) Format = "#,##0.#######";
  else if (Decimals > 0) Format = "#,##0." + AnsiString(std::min(Decimals, kMaxDisplayDecimals), '0');
}

void TdmRadical::NumberFieldEditFormat(AnsiString& Format) { Format = "##0.#######"; }

// ------------------------------------------------------------------ text conversion

void TdmRadical::DOGetText(TField* Sender, AnsiString& Text, bool) {
  // The raw text is the starting value, so it is shown unchanged without an owner form. DOSetText
  // converts the other way.
  Variant shown(Sender->AsString());
  if (IOwnerForm* form = OwnerForm()) form->ConvertForDisplay(Variant(shown), shown);
  Text = shown.ToStr();
}

void TdmRadical::DOSetText(TField* Sender, const AnsiString& Text) { Sender->SetAsString(FromInput(Text).ToStr()); }

// Gives the string and memo fields of this module's client data sets the display conversion, and
// converts their labels. The labels are replaced in place, so a second call would convert labels
// that are already converted.
void TdmRadical::HookTextConversion() {
  IOwnerForm* form = OwnerForm();
  for (size_t i = 0; i < ComponentList().size(); ++i) {
    auto* cds = dynamic_cast<xkv::TCustomClientDataSet*>(ComponentList()[i]);
    if (!cds) continue;
    // Controls stay disabled while labels and handlers change. Both ways out, normal and by
    // exception, must enable them again, or bound controls would stop updating.
    cds->DisableControls();
    try {
      for (TField* f : cds->FieldList()) {
        if (form) {
          Variant label(f->DisplayLabel());
          form->ConvertForDisplay(Variant(label), label);
          f->SetDisplayLabel(label.ToStr());
        }
        if (!dynamic_cast<xkv::TStringField*>(f) && !dynamic_cast<xkv::TMemoField*>(f)) continue;
        // Handlers that are already set are kept, so a field with its own formatting does not lose
        // it. This makes the order matter: special handlers belong before this call.
        if (!f->OnGetText) f->OnGetText = xkv::Bind(this, &TdmRadical::DOGetText);
        if (!f->OnSetText) f->OnSetText = xkv::Bind(this, &TdmRadical::DOSetText);
      }
    } catch (...) {
      cds->EnableControls();
      throw;
    }
    cds->EnableControls();
  }
}

// ------------------------------------------------------------------ code completion

struct TdmRadical::TCompletion {
  const char* ModeKey;  // system parameter of the completion mode
  const char* Table;    // default look-up table and number
  const char* LookupNo;
};

namespace {
// In this mode the typed code is converted and stored without a look-up.
const char* const kModeCodeOnly = "1";
// This mode uses the look-up numbered one higher than the usual one, for example "62" in place of
// "61".
const char* const kModeNextLookup = "2";
}  // namespace

// Shared end of the four completion handlers, which first deal with an empty text and the modes
// that need no look-up. It fills in defaults, brings the parameters into array form, runs the
// look-up and stores the first cell of its answer.
void TdmRadical::CompleteCode(TField* Sender, const AnsiString& Text, const TCompletion& Kind,
                              const AnsiString& Mode, AnsiString Table, AnsiString LookupNo, Variant Params) {
  Variant typed = FromInput(Text);
  if (Table.empty()) Table = Kind.Table;
  if (LookupNo.empty()) LookupNo = Kind.LookupNo;
  // The look-up needs a filled array. A missing, blank or empty parameter is replaced by the typed
  // text, and a single value is wrapped.
  if (!IsNonEmptyArray(Params))
    Params = Params.IsArray() || Params.IsEmpty() || Params.IsNull() || xkv::Trim(Params.ToStr()).empty()
                 ? xkv::VarArrayOf({Text})
                 : xkv::VarArrayOf({Params});
  // Each parameter gets the same input conversion as the typed text, because the look-up is to
  // search for stored forms. The bounds are read from the array, so its first index need not be 0.
  for (int i = Params.LowBound(1); i <= Params.HighBound(1); ++i) {
    Variant converted = Params[i];
    if (IOwnerForm* form = OwnerForm()) form->ConvertFromInput(Variant(Params[i]), converted);
    Params[i] = converted;
  }
  // Mode "2" calculates with the look-up number, so the number must be numeric there.
  AnsiString number = Mode == kModeNextLookup ? xkv::IntToStr(xkv::StrToInt(LookupNo) + 1) : LookupNo;
  Variant rows;
  if (Brokers) Brokers->F2Lookup(Table, number, Params, "", false, true, 0, "", "", "", rows);
  // Without Brokers or without an answer, rows is not a filled array, and the converted typed text
  // is kept.
  Sender->SetAsString(IsNonEmptyArray(rows) ? FirstCell(rows).ToStr() : typed.ToStr());
  Sender->FocusControl();
}

void TdmRadical::CostFieldSetText(TField* Sender, const AnsiString& Text, const AnsiString& Table,
                                  const AnsiString& LookupNo, const Variant& Params) {
  static const TCompletion kCost = {"SYS056", "ACTMA", "66"};
  AnsiString mode = SysInfo(kCost.ModeKey);
  // Only an empty text or mode "1" skips the look-up. A mode that is not set still opens it,
  // unlike in BarCodeFieldSetText.
  if (Text.empty() || mode == kModeCodeOnly) return Sender->SetAsString(FromInput(Text).ToStr());
  CompleteCode(Sender, Text, kCost, mode, Table, LookupNo, Params);
}

void TdmRadical::CustomerFieldSetText(TField* Sender, const AnsiString& Text) {
  static const TCompletion kCustomer = {"SYS054", "COPMA", "61"};
  AnsiString mode = SysInfo(kCustomer.ModeKey);
  if (Text.empty() || mode == kModeCodeOnly) return Sender->SetAsString(FromInput(Text).ToStr());
  CompleteCode(Sender, Text, kCustomer, mode, "", "", xkv::VarArrayOf({Text}));
}

void TdmRadical::ProviderFieldSetText(TField* Sender, const AnsiString& Text, const AnsiString& LookupNo) {
  // Providers have no default look-up number, so the caller has to supply one.
  static const TCompletion kProvider = {"SYS055", "PURMA", ""};
  AnsiString mode = SysInfo(kProvider.ModeKey);
  if (Text.empty() || mode == kModeCodeOnly) return Sender->SetAsString(FromInput(Text).ToStr());
  CompleteCode(Sender, Text, kProvider, mode, "", LookupNo, Variant());
}

// Modes "2" and "3" look the item up; "1", and a mode that is not set, keep the typed code.
void TdmRadical::BarCodeFieldSetText(TField* Sender, const AnsiString& Text, const AnsiString& Table,
                                     const AnsiString& LookupNo, const Variant& Params) {
  static const TCompletion kItem = {"SYS053", "INVMB", "63"};
  if (Text.empty()) return Sender->SetAsString("");
  Variant typed = FromInput(Text);
  // With bar code mode "2" the text is first looked up in INVMH. An answer there is final; without
  // one the normal item completion goes on below.
  if (BarCodeModeField && BarCodeModeField->AsString() == "2" && Brokers) {
    Variant rows;
    Brokers->F2Lookup("INVMH", "01", xkv::VarArrayOf({typed}), "", false, true, 0, "", "", "", rows);
    if (IsNonEmptyArray(rows)) return Sender->SetAsString(FirstCell(rows).ToStr());
  }
  AnsiString mode = SysInfo(kItem.ModeKey);
  if (mode != "2" && mode != "3") return Sender->SetAsString(typed.ToStr());
  CompleteCode(Sender, Text, kItem, mode, Table, LookupNo, Params);
}

// ------------------------------------------------------------------ checks

bool TdmRadical::CheckField(TField* Field, const AnsiString& CheckTable, const AnsiString& CheckNo,
                            const Variant& Params, Variant& Result, const AnsiString& Mode) {
  AnsiString text = Stored(Field);
  // An empty or Null field passes without a call to the validator, and Result stays as the caller
  // passed it.
  if (text.empty()) return true;
  Variant params = Params;
  // The validator is given an array: a missing or blank parameter becomes the field's own text,
  // and a single value is wrapped.
  if (params.IsEmpty() || params.IsNull() || (!params.IsArray() && xkv::Trim(params.ToStr()).empty()))
    params = xkv::VarArrayOf({text});
  else if (!params.IsArray())
    params = xkv::VarArrayOf({params});
  // Without Brokers a filled field counts as failed here, whereas CheckNotExists passes in that
  // case.
  if (Brokers && Brokers->CheckByValidator(CheckTable, CheckNo, params, Result)) return true;
  // Mode "E" shows the message and raises, so the caller gets no return value. "W" warns and
  // returns false, and any other mode returns false silently.
  if (Mode == "E") {
    if (Brokers) Brokers->ShowMsg("E", "000001", {Field->DisplayLabel()});
    xkv::Abort();
  }
  if (Mode == "W" && Brokers) Brokers->ShowMsg("W", "000004", {Field->DisplayLabel()}, true);
  return false;
}

bool TdmRadical::CheckAndFill(TField* Field, const AnsiString& CheckTable, const AnsiString& CheckNo,
                              const AnsiString& FillFields, const AnsiString& Mode) {
  // The empty Variant makes CheckField check the field's own text.
  return CheckAndFillWith(Field, CheckTable, CheckNo, FillFields, Variant(), Mode);
}

bool TdmRadical::CheckAndFillWith(TField* Field, const AnsiString& CheckTable, const AnsiString& CheckNo,
                                  const AnsiString& FillFields, const Variant& Params, const AnsiString& Mode) {
  Variant found;
  bool ok = CheckField(Field, CheckTable, CheckNo, Params, found, Mode);
  // Other fields are filled only after a passed check and only in a record being edited.
  if (!ok || !Editing(Field)) return ok;
  TDataSet* ds = Field->DataSet();
  int count = CountFields(FillFields, ",");
  // An empty code passes CheckField, so this branch is reached when the user clears it. The
  // dependent fields are then emptied too and do not keep values of the former code.
  bool clear = Stored(Field).empty();
  for (int i = 0; i < count; ++i) {
    // Names and answers match by position: with "A,B", A takes the first value found and B the
    // second. A target beyond the end of the answer keeps its value.
    TField* target = ds->FieldByName(xkv::Trim(GetToken(FillFields, ",", i + 1)));
    if (clear) AssignFieldText(target, "", false);
    else if (found.IsArray() && found.LowBound(1) + i <= found.HighBound(1))
      AssignFieldText(target, found[found.LowBound(1) + i].ToStr(), false);
  }
  return ok;
}

bool TdmRadical::CheckQuiet(TField* Field, const AnsiString& CheckTable, const AnsiString& CheckNo,
                            const Variant& Params, Variant& Result) {
  // "N" is neither "E" nor "W", so a failure shows nothing and does not raise.
  return CheckField(Field, CheckTable, CheckNo, Params, Result, "N");
}

bool TdmRadical::CheckQuietCounted(TField* Field, const AnsiString& CheckTable, const AnsiString& CheckNo,
                                   const Variant& Params, Variant& Result) {
  // Set before the check, so a caller can read a count of 0 even when no array comes back.
  Result = xkv::VarArrayOf({0});
  Variant found;
  bool ok = CheckQuiet(Field, CheckTable, CheckNo, Params, found);
  if (found.IsArray()) {
    // The count goes in front of the values: an answer of X and Y becomes [2, X, Y].
    std::vector<Variant> items{Variant(found.HighBound(1) - found.LowBound(1) + 1)};
    for (int i = found.LowBound(1); i <= found.HighBound(1); ++i) items.push_back(found[i]);
    Result = xkv::VarArrayOf(items);
  }
  return ok;
}

bool TdmRadical::CheckNotExists(TField* Field, const AnsiString& CheckTable, const AnsiString& CheckNo,
                                const AnsiString& KeyFields, const AnsiString& Mode) {
  if (!Editing(Field) || Stored(Field).empty()) return true;
  // Without key fields the checked field is its own key. For a compound key the caller names all
  // the parts, in the order the validator expects.
  AnsiString keys = KeyFields.empty() ? Field->FieldName() : KeyFields;
  std::vector<Variant> values;
  for (int i = 1; i <= CountFields(keys, ","); ++i)
    values.emplace_back(Field->DataSet()->FieldByName(xkv::Trim(GetToken(keys, ",", i)))->AsString());
  // One empty value follows the keys, so the validator gets one element more than there are key
  // fields.
  values.emplace_back(AnsiString());
  Variant found;
  // The sense is reversed from CheckField: a hit means that the key is already taken, so a miss is
  // the good case.
  if (!Brokers || !Brokers->CheckByValidator(CheckTable, CheckNo, xkv::VarArrayOf(values), found)) return true;
  if (Mode == "E") {
    Brokers->ShowMsg("E", "000002", {Field->DisplayLabel()});
    xkv::Abort();
  }
  if (Mode == "W") Brokers->ShowMsg("W", "000005", {Field->DisplayLabel()}, true);
  return false;
}

}  // namespace vorn
