// Date, time and number texts as the runtime reads them, under two sets of format settings.
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace fuzz {

// Offers the input to each parser and formats back the dates, times, floats and currency it
// accepts, then uses the same text as a format pattern. The results are dropped, since only a
// crash or sanitizer report counts. Both rounds work on shared format settings, which are put back
// before returning.
int FuzzDateNumber(const std::uint8_t* data, std::size_t size) {
  const xkv::AnsiString text = Text(data, size);
  xkv::TFormatSettings& settings = xkv::FormatSettings();
  const xkv::TFormatSettings saved = settings;
  for (int variant = 0; variant < 2; ++variant) {
    // Round 0 keeps the settings as found; round 1 replaces them.
    if (variant == 1) {
      settings.DateSeparator = '.';
      settings.ShortDateFormat = "dd.mm.yy";
      settings.DecimalSeparator = ',';
      settings.ThousandSeparator = '.';
    }
    xkv::TDateTime when = 0;
    if (xkv::TryStrToDate(text, when)) xkv::DateToStr(when);
    if (xkv::TryStrToTime(text, when)) xkv::TimeToStr(when);
    if (xkv::TryStrToDateTime(text, when)) xkv::DateTimeToStr(when);
    double number = 0;
    if (xkv::TryStrToFloat(text, number)) xkv::FloatToStr(number);
    xkv::Currency money;
    if (xkv::TryStrToCurr(text, money)) xkv::CurrToStr(money);
    xkv::Integer integer = 0;
    xkv::TryStrToInt(text, integer);
    xkv::Int64 wide = 0;
    xkv::TryStrToInt64(text, wide);
    // Catching inside the loop lets the next round and the final restore run after a refused
    // pattern.
    try {
      xkv::FormatFloat(text, 1234.5678);
      xkv::FormatDateTime(text, 45000.5);
    } catch (const xkv::Exception&) {
    }
  }
  settings = saved;
  return 0;
}

}  // namespace fuzz
