// Text, number, date and file helpers of the runtime, with the platform's own FormatSettings (never the
// C locale). Number and date texts follow the original class library's formatting rules.
#pragma once

#include <array>
#include <initializer_list>

#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

namespace xkv {

struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';  // '\0': numbers are not grouped
  char DateSeparator = '/';
  char TimeSeparator = ':';
  AnsiString ShortDateFormat = "yyyy/mm/dd";
  AnsiString LongDateFormat = "yyyy/mm/dd";
  AnsiString ShortTimeFormat = "hh:nn";
  AnsiString LongTimeFormat = "hh:nn:ss";
  AnsiString TimeAMString = "AM";
  AnsiString TimePMString = "PM";
  AnsiString CurrencyString = "$";
  Byte CurrencyFormat = 0;    // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  Byte NegCurrFormat = 0;     // 0 to 15, the original's table of negative currency layouts
  Byte CurrencyDecimals = 2;
  // 0: a two-digit year is in the current century; n > 0: in the hundred years that start n years
  // before the current year (with 50 in 2026: 1976 to 2075).
  int TwoDigitYearCenturyWindow = 50;
  std::array<AnsiString, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<AnsiString, 12> LongMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
  std::array<AnsiString, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<AnsiString, 7> LongDayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
};

// The process-wide settings; tests may change them and restore them.
TFormatSettings& FormatSettings();

// ---- Integers
AnsiString IntToStr(Int64 value);
// At least `digits` digits, with leading zeros; the 64-bit form for an Int64, the 32-bit form for an
// Integer (IntToHex(-1, 4) is "FFFFFFFF").
AnsiString IntToHex(Int64 value, int digits);
AnsiString IntToHex(Integer value, int digits);
// Leading blanks, a sign, decimal digits or hexadecimal ones after "$" or "0x", nothing after them; a
// hexadecimal text gives the bits of the number ("$FFFFFFFF" is -1 as an Integer).
Integer StrToInt(const AnsiString& text);                   // EConvertError when not an integer
Integer StrToIntDef(const AnsiString& text, Integer fallback);
Int64 StrToInt64(const AnsiString& text);
Int64 StrToInt64Def(const AnsiString& text, Int64 fallback);
bool TryStrToInt(const AnsiString& text, Integer& value);
bool TryStrToInt64(const AnsiString& text, Int64& value);

// ---- Floating-point numbers. Decimal rounding is half away from zero, as in the original.
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
// Precision: significant digits (1 to 18); Digits: exponent digits (general, exponent) or decimals.
AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
// 15 significant digits, general format, FormatSettings' decimal separator.
AnsiString FloatToStr(double value);
// Sections "positive;negative;zero" of 0 # . , E+ E- and quoted literals. A value with more than
// 18 digits before the point takes the general format unless the section has an exponent.
AnsiString FormatFloat(const AnsiString& format, double value);
bool TryStrToFloat(const AnsiString& text, double& value);
double StrToFloat(const AnsiString& text);                  // EConvertError when not a number
double StrToFloatDef(const AnsiString& text, double fallback);
// Currency texts are exact: every decimal of the value and no more ("19.99", "0.1").
AnsiString CurrToStr(Currency value);
// Digits as in FloatToStrF; a fixed layout pads the exact value with zeros up to 18 decimals.
AnsiString CurrToStrF(Currency value, TFloatFormat format, int digits);
// A number text (as StrToFloat reads it) to four decimals, the rest rounded half to even; the
// decimal digits of a text with an exponent are scaled exactly.
bool TryStrToCurr(const AnsiString& text, Currency& value);
Currency StrToCurr(const AnsiString& text);                 // EConvertError when not a currency value
Currency StrToCurrDef(const AnsiString& text, Currency fallback);

// ---- Format: "%" [index ":"] ["-"] [width] ["." precision] type, type one of d u x e f g n m s;
// "*" takes width or precision from the arguments. A mismatch raises EConvertError.
AnsiString Format(const AnsiString& format, std::initializer_list<Variant> args);
AnsiString Format(const AnsiString& format, const VariantArgs& args);

// ---- Texts (bytes). The plain forms change ASCII letters byte by byte; the Ansi forms never split a
// double-byte character of the process code page nor touch its trail byte.
AnsiString Trim(const AnsiString& s);
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);
AnsiString UpperCase(const AnsiString& s);
AnsiString LowerCase(const AnsiString& s);
int CompareStr(const AnsiString& a, const AnsiString& b);
int CompareText(const AnsiString& a, const AnsiString& b);
bool SameText(const AnsiString& a, const AnsiString& b);
// 1-based position of the first occurrence of sub in s, 0 when there is none (or sub is empty).
int Pos(const AnsiString& sub, const AnsiString& s);
int AnsiPos(const AnsiString& sub, const AnsiString& s);
AnsiString AnsiUpperCase(const AnsiString& s);
AnsiString AnsiLowerCase(const AnsiString& s);
int AnsiCompareStr(const AnsiString& a, const AnsiString& b);
int AnsiCompareText(const AnsiString& a, const AnsiString& b);
bool AnsiSameText(const AnsiString& a, const AnsiString& b);
bool AnsiSameStr(const AnsiString& a, const AnsiString& b);
// Byte length of the character starting at index (0-based): 2 for a lead byte with a trail, else 1.
size_t CharLength(const AnsiString& s, size_t index);
AnsiString QuotedStr(const AnsiString& s);
// s in quote characters with inner quote characters doubled.
AnsiString AnsiQuotedStr(const AnsiString& s, char quote);
// Reads a quoted text starting at s[pos] (which must be the quote) and moves pos past it; the text
// ends at the closing quote or at the end of s.
AnsiString AnsiExtractQuotedStr(const AnsiString& s, size_t& pos, char quote);

// ---- Dates as days since 1899-12-30; the fraction is the time of day.
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date);
TDateTime EncodeDate(Word year, Word month, Word day);      // EConvertError when invalid
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time);
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);
// The time is rounded to the nearest millisecond, and a time that rounds up to midnight is the next
// day's midnight: DecodeDate and DecodeTime of one value always agree.
void DecodeDate(TDateTime date, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec);
// 1 Sunday to 7 Saturday.
int DayOfWeek(TDateTime date);
bool IsLeapYear(Word year);
Word DaysInMonth(Word year, Word month);
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Specifiers (any letter case): c d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz
// t tt am/pm a/p ampm, "/" the date separator, ":" the time separator, quoted literals. m after h is
// minutes.
AnsiString FormatDateTime(const AnsiString& format, TDateTime value);
// Short date, and the long time when the time is not midnight.
AnsiString DateTimeToStr(TDateTime value);
AnsiString DateToStr(TDateTime value);
AnsiString TimeToStr(TDateTime value);
// Read in the order of ShortDateFormat with DateSeparator; two numbers mean the current year. One
// date separator may follow the third number.
bool TryStrToDate(const AnsiString& text, TDateTime& value);
TDateTime StrToDate(const AnsiString& text);                // EConvertError when not a date
TDateTime StrToDateDef(const AnsiString& text, TDateTime fallback);
bool TryStrToTime(const AnsiString& text, TDateTime& value);
TDateTime StrToTime(const AnsiString& text);
bool TryStrToDateTime(const AnsiString& text, TDateTime& value);
TDateTime StrToDateTime(const AnsiString& text);

// ---- Paths
constexpr char PathDelim = '/';
AnsiString IncludeTrailingPathDelimiter(const AnsiString& path);
AnsiString ExtractFilePath(const AnsiString& fileName);   // with the trailing delimiter
AnsiString ExtractFileName(const AnsiString& fileName);
AnsiString ExtractFileExt(const AnsiString& fileName);    // with the dot

// ---- Files, folders and the environment
bool FileExists(const AnsiString& fileName);               // a file, not a folder
bool DirectoryExists(const AnsiString& dir);
bool CreateDir(const AnsiString& dir);
// Creates the folder and any missing parents; EInOutError for an empty name.
bool ForceDirectories(const AnsiString& dir);
bool DeleteFile(const AnsiString& fileName);
// Appends the line and a carriage return and line feed, creating the file when missing; false when
// the file cannot be opened or written. The file is closed again.
bool AppendTextLine(const AnsiString& fileName, const AnsiString& line);
AnsiString GetEnvironmentVariable(const AnsiString& name);
// The temporary folder with a trailing delimiter: TMPDIR, else /tmp/.
AnsiString GetTempPath();
// The name of the process's user in the account database (the USER variable when there is none).
AnsiString GetUserName();

}  // namespace xkv
