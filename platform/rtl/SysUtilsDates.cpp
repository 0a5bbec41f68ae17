// SysUtils: dates and times (encoding, FormatDateTime, reading dates and times).
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtilsChars.h"

namespace xkv {

using namespace sysutils;

// ======================================================================== dates

bool IsLeapYear(Word year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The month must be 1 to 12, as it indexes the table unchecked: TryEncodeDate tests it first, and
// DecodeDate stops within the year.
Word DaysInMonth(Word year, Word month) {
  static const Word days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date) {
  // The order of the tests matters: DaysInMonth is reached only once the month is known to fit its
  // table. On failure date keeps its old value.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return false;
  // Counts the whole years before this one with their leap days, then the months, then the day.
  // For 1900-01-01 that is 1899 * 365 + 474 - 18 + 4 + 1 = 693596, and less 693594 the result is
  // 2.
  Integer y = year - 1;
  Integer days = y * 365 + y / 4 - y / 100 + y / 400;
  for (Word m = 1; m < month; ++m) days += DaysInMonth(year, m);
  days += day;
  date = days - 693594;  // days from 0001-01-01 to 1899-12-30
  return true;
}

TDateTime EncodeDate(Word year, Word month, Word day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
  return d;
}

bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time) {
  if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000) return false;
  // The time is a fraction of a day: 18:00 is 64800000 / 86400000 = 0.75. With 24:00 refused
  // above, the result stays below 1.
  time = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / 86400000.0;
  return true;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError("Invalid argument to time encode");
  return t;
}

namespace {

struct TDayAndTime {
  Integer Day;  // days since 1899-12-30
  Int64 MSec;   // milliseconds since the day's midnight
};

// The time is rounded to the nearest millisecond; one that rounds up to midnight belongs to the
// next day, so that a date and its time always decode to the same moment.
TDayAndTime SplitDateTime(TDateTime value) {
  // Cutting toward zero and taking the absolute fraction lets the time run forward from midnight
  // on negative values too: -1.25 is 1899-12-29 at 06:00.
  const double day = std::trunc(value);
  const Int64 ms = std::llround(std::fabs(value - day) * 86400000.0);
  if (ms >= 86400000) return {static_cast<Integer>(day) + 1, ms - 86400000};
  return {static_cast<Integer>(day), ms};
}

}  // namespace

void DecodeDate(TDateTime date, Word& year, Word& month, Word& day) {
  // A day before 0001-01-01 gives 0 for all three parts; FormatDateTime recognises this by the
  // month.
  Integer t = SplitDateTime(date).Day + 693594;  // days since 0001-01-01, 1-based
  if (t <= 0) { year = month = day = 0; return; }
  --t;
  Word y = 1;
  // From here t is a 0-based day count, taken apart into cycles of 400, 100, 4 and 1 years.
  while (t >= 146097) { t -= 146097; y += 400; }
  Integer i = t / 36524;
  // The last day of a 400-year cycle divides to 4, as its fourth century is a day longer, so it is
  // held at 3; the single years below need the same. For 2000-12-31 t is 146096 here, and the
  // steps give 1601 + 300 + 96 + 3 = 2000 with 365 days left.
  if (i == 4) i = 3;
  y += i * 100;
  t -= i * 36524;
  y += (t / 1461) * 4;
  t %= 1461;
  i = t / 365;
  if (i == 4) i = 3;
  y += i;
  t -= i * 365;
  Word m = 1;
  while (t >= DaysInMonth(y, m)) { t -= DaysInMonth(y, m); ++m; }
  year = y;
  month = m;
  day = static_cast<Word>(t + 1);
}

void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec) {
  // Uses the same rounded split as DecodeDate: at 23:59:59.9996 the time reads 00:00:00.000 and
  // the date is already the next day.
  const Int64 ms = SplitDateTime(time).MSec;
  hour = static_cast<Word>(ms / 3600000);
  min = static_cast<Word>(ms / 60000 % 60);
  sec = static_cast<Word>(ms / 1000 % 60);
  msec = static_cast<Word>(ms % 1000);
}

int DayOfWeek(TDateTime date) {
  // Day 0 gives 693594 % 7 = 6, hence 7, a Saturday. Adding 7 before the second remainder keeps
  // the result in 1 to 7 for negative counts.
  Int64 days = Int64{SplitDateTime(date).Day} + 693594;
  return static_cast<int>((days % 7 + 7) % 7) + 1;
}

TDateTime Now() {
  // <chrono> cannot be compiled for the CP936 execution character set; the C clock serves.
  timespec ts{};
  // Date and time come from one clock reading, so they cannot fall on different sides of midnight.
  // Fractions of a millisecond are cut off, not rounded.
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  long ms = ts.tv_nsec / 1000000;
  return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
         EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<Word>(ms));
}

TDateTime Date() { return std::floor(Now()); }
TDateTime Time() { return Now() - Date(); }

// ---- FormatDateTime

namespace {

// AppendDateTime indexes the name tables with Month - 1 and WeekDay - 1, so they must be 1 to 12
// and 1 to 7 there.
struct TDateParts {
  Word Year, Month, Day, Hour, Min, Sec, MSec;
  int WeekDay;  // 1 Sunday
};

AnsiString Pad(int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  return buf;
}

// True when the format holds an am/pm specifier outside quotes (hours are then 12-hour).
bool HasAmPm(const AnsiString& f) {
  for (size_t i = 0; i < f.size();) {
    if (size_t n = QuotedLength(f, i)) { i += n; continue; }
    if (UpChar(f[i]) == 'A') {
      AnsiString rest = UpperCase(f.substr(i, 5));
      if (rest.rfind("AM/PM", 0) == 0 || rest.rfind("A/P", 0) == 0 || rest.rfind("AMPM", 0) == 0) return true;
    }
    // Moves by whole characters, so the second byte of a two-byte character is not taken for an A.
    i += CharLength(f, i);
  }
  return false;
}

void AppendDateTime(AnsiString& out, const AnsiString& f, const TDateParts& p, int depth);

// Handles "am/pm", "a/p" and "ampm" at f[i]; returns the length used or 0.
size_t AppendAmPm(AnsiString& out, const AnsiString& f, size_t i, const TDateParts& p) {
  bool pm = p.Hour >= 12;
  AnsiString head = UpperCase(f.substr(i, 5));
  if (head.rfind("AM/PM", 0) == 0) {
    // These letters come from the format itself, which keeps their case: "am/pm" writes pm,
    // "AM/PM" writes PM. The AMPM form takes its texts from the settings instead.
    AnsiString written = f.substr(pm ? i + 3 : i, 2);
    out += written;
    return 5;
  }
  if (head.rfind("A/P", 0) == 0) {
    out += f[pm ? i + 2 : i];
    return 3;
  }
  if (head.rfind("AMPM", 0) == 0) {
    out += pm ? FormatSettings().TimePMString : FormatSettings().TimeAMString;
    return 4;
  }
  return 0;
}

void AppendDateTime(AnsiString& out, const AnsiString& f, const TDateParts& p, int depth) {
  // The formats in the settings may themselves hold c, ddddd or t and so lead back here; the limit
  // ends such a loop.
  if (depth > 2) return;
  const TFormatSettings& fs = FormatSettings();
  // Decided for each format text by itself: an am/pm mark inside the settings' time format does
  // not change hours written by the outer format.
  const bool twelve = HasAmPm(f);
  // The last specifier letter, by which M tells minutes from months. Separators and quoted text
  // leave it alone, so in "hh:mm" the M still follows an H.
  char last = 0;
  for (size_t i = 0; i < f.size();) {
    if (size_t n = QuotedLength(f, i)) {
      // Drops both quotes, or just the opening one when the literal is not closed. The test for n
      // >= 2 keeps a lone quote at the end from counting as its own closing quote.
      out.append(f, i + 1, n >= 2 && f[i + n - 1] == f[i] ? n - 2 : n - 1);
      i += n;
      continue;
    }
    if (CharLength(f, i) == 2) {
      out.append(f, i, 2);
      i += 2;
      continue;
    }
    char c = UpChar(f[i]);
    size_t run = 1;
    while (i + run < f.size() && UpChar(f[i + run]) == c) ++run;
    switch (c) {
      case 'A':
        if (size_t n = AppendAmPm(out, f, i, p)) { i += n; continue; }
        out += f[i++];
        continue;
      case 'C':
        AppendDateTime(out, fs.ShortDateFormat, p, depth + 1);
        // At midnight c writes the date alone. Milliseconds are not looked at, so 00:00:00.500
        // also counts as midnight.
        if (p.Hour || p.Min || p.Sec) {
          out += ' ';
          AppendDateTime(out, fs.LongTimeFormat, p, depth + 1);
        }
        i += 1;
        continue;
      case 'D':
        if (run == 1) out += std::to_string(p.Day);
        else if (run == 2) out += Pad(p.Day, 2);
        else if (run == 3) out += fs.ShortDayNames[p.WeekDay - 1];
        else if (run == 4) out += fs.LongDayNames[p.WeekDay - 1];
        else AppendDateTime(out, run == 5 ? fs.ShortDateFormat : fs.LongDateFormat, p, depth + 1);
        break;
      case 'M':
        if (last == 'H') {
          out += run == 1 ? std::to_string(p.Min) : Pad(p.Min, 2);
        } else {
          if (run == 1) out += std::to_string(p.Month);
          else if (run == 2) out += Pad(p.Month, 2);
          else if (run == 3) out += fs.ShortMonthNames[p.Month - 1];
          else out += fs.LongMonthNames[p.Month - 1];
        }
        break;
      case 'Y':
        out += run <= 2 ? Pad(p.Year % 100, 2) : Pad(p.Year, 4);
        break;
      case 'H': {
        // On the 12-hour clock both 0 and 12 are written as 12, and 13 becomes 1.
        int h = twelve ? (p.Hour % 12 == 0 ? 12 : p.Hour % 12) : p.Hour;
        out += run == 1 ? std::to_string(h) : Pad(h, 2);
        break;
      }
      case 'N':
        out += run == 1 ? std::to_string(p.Min) : Pad(p.Min, 2);
        break;
      case 'S':
        out += run == 1 ? std::to_string(p.Sec) : Pad(p.Sec, 2);
        break;
      case 'Z':
        out += run == 1 ? std::to_string(p.MSec) : Pad(p.MSec, 3);
        break;
      case 'T':
        AppendDateTime(out, run == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, depth + 1);
        break;
      case '/':
        out += fs.DateSeparator;
        i += 1;
        continue;
      case ':':
        out += fs.TimeSeparator;
        i += 1;
        continue;
      default:
        out += f[i++];
        continue;
    }
    last = c;
    i += run;
  }
}

TDateParts PartsOf(TDateTime value) {
  TDateParts p{};
  DecodeDate(value, p.Year, p.Month, p.Day);
  DecodeTime(value, p.Hour, p.Min, p.Sec, p.MSec);
  p.WeekDay = DayOfWeek(value);
  return p;
}

}  // namespace

AnsiString FormatDateTime(const AnsiString& format, TDateTime value) {
  TDateParts p = PartsOf(value);
  if (p.Month == 0) p.Month = p.Day = 1;  // outside the calendar: keep the name tables in range
  AnsiString out;
  AppendDateTime(out, format.empty() ? AnsiString("c") : format, p, 0);
  return out;
}

AnsiString DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }
AnsiString DateToStr(TDateTime value) { return FormatDateTime("ddddd", value); }
AnsiString TimeToStr(TDateTime value) { return FormatDateTime("tt", value); }

// ---- reading dates and times

namespace {

// Reads the text from left to right, each method moving pos_ past what it accepts. A failed Date
// or Time may already have moved it, so another attempt needs a new scanner.
class TDateScanner {
public:
  explicit TDateScanner(const AnsiString& s) : s_(s) {}

  void SkipBlanks() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ >= s_.size();
  }
  bool Char(char c) {
    SkipBlanks();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool Number(int& value, int* digits = nullptr) {
    SkipBlanks();
    size_t start = pos_;
    value = 0;
    // Nine digits at most, so the value cannot overflow an int; a tenth stays unread and makes the
    // next step fail.
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9' && pos_ - start < 9)
      value = value * 10 + (s_[pos_++] - '0');
    if (digits) *digits = static_cast<int>(pos_ - start);
    return pos_ > start;
  }
  // "AM"/"PM" texts of the settings, or "AM"/"PM"; 0 none, 1 am, 2 pm.
  int AmPm() {
    SkipBlanks();
    const TFormatSettings& fs = FormatSettings();
    const AnsiString names[4] = {fs.TimeAMString, fs.TimePMString, "AM", "PM"};
    // Empty names are skipped, as they would match anywhere. Even places are am and odd ones pm,
    // hence k % 2 + 1.
    for (int k = 0; k < 4; ++k)
      if (!names[k].empty() && AnsiSameText(s_.substr(pos_, names[k].size()), names[k])) {
        pos_ += names[k].size();
        return k % 2 + 1;
      }
    return 0;
  }

  bool Date(TDateTime& value) {
    const TFormatSettings& fs = FormatSettings();
    int n1, n2, n3 = 0, digits1, digits3 = 0;
    if (!Number(n1, &digits1) || !Char(fs.DateSeparator) || !Number(n2)) return false;
    bool three = Char(fs.DateSeparator);
    if (three && !Number(n3, &digits3)) return false;
    if (three) Char(fs.DateSeparator);  // one trailing separator is skipped
    int year, month, day, yearDigits;
    // Two numbers are a day and a month in the order of the short date format: "3/4" is 3 April
    // when the day comes first, otherwise 4 March. A year of -1 marks the missing one.
    switch (DateOrder()) {
      case 'Y':
        if (three) { year = n1; month = n2; day = n3; yearDigits = digits1; }
        else { year = -1; month = n1; day = n2; yearDigits = 0; }
        break;
      case 'D':
        day = n1; month = n2; year = three ? n3 : -1; yearDigits = digits3;
        break;
      default:
        month = n1; day = n2; year = three ? n3 : -1; yearDigits = digits3;
    }
    Word cy, cm, cd;
    DecodeDate(xkv::Date(), cy, cm, cd);
    // The digits typed decide, not the value: "99" is expanded to a century, "0099" stays the year
    // 99.
    if (year < 0) year = cy;
    else if (yearDigits <= 2) year = ExpandYear(year, cy);
    // Checked before the casts to Word, which would turn 65537 into 1. Zeros are left to
    // TryEncodeDate.
    if (year > 9999 || month > 12 || day > 31) return false;
    return TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), value);
  }

  bool Time(TDateTime& value) {
    int half = AmPm();
    int h, m = 0, sec = 0, ms = 0;
    if (!Number(h)) return false;
    const TFormatSettings& fs = FormatSettings();
    if (Char(fs.TimeSeparator)) {
      if (!Number(m)) return false;
      if (Char(fs.TimeSeparator)) {
        if (!Number(sec)) return false;
        if (Char(fs.DecimalSeparator) && !Number(ms)) return false;
      }
    }
    // The am/pm text may stand before or after the time, but is accepted once.
    if (!half) half = AmPm();
    if (half) {
      if (h == 0 || h > 12) return false;
      // 12 am becomes 0 and 12 pm stays 12; 8 pm becomes 20.
      h = h % 12 + (half == 2 ? 12 : 0);
    }
    if (h > 23 || m > 59 || sec > 59 || ms > 999) return false;
    return TryEncodeTime(static_cast<Word>(h), static_cast<Word>(m), static_cast<Word>(sec), static_cast<Word>(ms), value);
  }

private:
  // 'Y', 'M' or 'D': which part comes first in the short date format.
  static char DateOrder() {
    for (char c : FormatSettings().ShortDateFormat) {
      char u = UpChar(c);
      if (u == 'Y' || u == 'M' || u == 'D') return u;
      if (u == 'E') return 'Y';
    }
    return 'M';
  }

  // A two-digit year in the current century; with a window, in the hundred years that start
  // `window` years before the current year.
  static int ExpandYear(int year, int current) {
    // With a window of 50 in 2024 the base is 1974: 80 becomes 1980, while 30 first becomes 1930,
    // lies before the base and moves to 2030. With a window of 0 both fall in the 2000s.
    int window = FormatSettings().TwoDigitYearCenturyWindow;
    int base = current - window;
    year += base / 100 * 100;
    if (window > 0 && year < base) year += 100;
    return year;
  }

  // Only a reference: the text must outlive the scanner.
  const AnsiString& s_;
  size_t pos_ = 0;
};

}  // namespace

bool TryStrToDate(const AnsiString& text, TDateTime& value) {
  TDateScanner scan(text);
  TDateTime d;
  // Text left over after the date is an error, and value is written only on success.
  if (!scan.Date(d) || !scan.AtEnd()) return false;
  value = d;
  return true;
}

TDateTime StrToDate(const AnsiString& text) {
  TDateTime d;
  if (!TryStrToDate(text, d)) throw EConvertError("'" + text + "' is not a valid date");
  return d;
}

TDateTime StrToDateDef(const AnsiString& text, TDateTime fallback) {
  TDateTime d;
  return TryStrToDate(text, d) ? d : fallback;
}

bool TryStrToTime(const AnsiString& text, TDateTime& value) {
  TDateScanner scan(text);
  TDateTime t;
  if (!scan.Time(t) || !scan.AtEnd()) return false;
  value = t;
  return true;
}

TDateTime StrToTime(const AnsiString& text) {
  TDateTime t;
  if (!TryStrToTime(text, t)) throw EConvertError("'" + text + "' is not a valid time");
  return t;
}

bool TryStrToDateTime(const AnsiString& text, TDateTime& value) {
  TDateScanner scan(text);
  TDateTime d, t = 0;
  if (scan.Date(d) && (scan.AtEnd() || (scan.Time(t) && scan.AtEnd()))) {
    value = d + t;
    return true;
  }
  // Without a leading date the whole text is read again as a time, which gives a value on day 0.
  return TryStrToTime(text, value);
}

TDateTime StrToDateTime(const AnsiString& text) {
  TDateTime v;
  if (!TryStrToDateTime(text, v)) throw EConvertError("'" + text + "' is not a valid date and time");
  return v;
}

}  // namespace xkv
