// Text and number helpers of the runtime, with the platform's own FormatSettings (never the C locale).
#pragma once

#include "platform/rtl/Types.h"

namespace xkv {

struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  AnsiString ShortDateFormat = "yyyy/mm/dd";
  AnsiString LongDateFormat = "yyyy/mm/dd";
  AnsiString ShortTimeFormat = "hh:nn";
  AnsiString LongTimeFormat = "hh:nn:ss";
  AnsiString TimeAMString = "AM";
  AnsiString TimePMString = "PM";
  AnsiString CurrencyString = "$";
  Byte CurrencyFormat = 0;
  Byte NegCurrFormat = 0;
  Byte CurrencyDecimals = 2;
  int TwoDigitYearCenturyWindow = 0;
};

// The process-wide settings; tests may change them and restore them.
TFormatSettings& FormatSettings();

AnsiString IntToStr(Int64 value);
Integer StrToInt(const AnsiString& text);                   // EConvertError when not an integer
Integer StrToIntDef(const AnsiString& text, Integer fallback);
bool TryStrToInt(const AnsiString& text, Integer& value);
bool TryStrToInt64(const AnsiString& text, Int64& value);

// 15 significant digits, general format, FormatSettings' decimal separator.
AnsiString FloatToStr(double value);
bool TryStrToFloat(const AnsiString& text, double& value);
double StrToFloat(const AnsiString& text);                  // EConvertError when not a number
AnsiString CurrToStr(double value);

AnsiString Trim(const AnsiString& s);
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);
// ASCII letters only, byte by byte.
AnsiString UpperCase(const AnsiString& s);
AnsiString LowerCase(const AnsiString& s);
int CompareText(const AnsiString& a, const AnsiString& b);
bool SameText(const AnsiString& a, const AnsiString& b);

// Dates as days since 1899-12-30.
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date);
TDateTime EncodeDate(Word year, Word month, Word day);      // EConvertError when invalid
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);
void DecodeDate(TDateTime date, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec);
bool IsLeapYear(Word year);
Word DaysInMonth(Word year, Word month);
AnsiString DateTimeToStr(TDateTime value);
TDateTime Now();
TDateTime Date();

}  // namespace xkv
