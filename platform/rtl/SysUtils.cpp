// Text, number and date helpers of the runtime.
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/rtl/Exceptions.h"

namespace xkv {

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

AnsiString IntToStr(Int64 value) { return std::to_string(value); }

bool TryStrToInt64(const AnsiString& text, Int64& value) {
  AnsiString s = Trim(text);
  if (s.empty()) return false;
  size_t i = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') { negative = s[0] == '-'; i = 1; }
  int base = 10;
  if (i < s.size() && s[i] == '$') { base = 16; ++i; }
  else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) { base = 16; i += 2; }
  if (i >= s.size()) return false;
  unsigned long long acc = 0;
  for (; i < s.size(); ++i) {
    int d;
    char c = s[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    acc = acc * base + d;
    if (acc > 0x8000000000000000ULL) return false;
  }
  if (!negative && acc > 0x7FFFFFFFFFFFFFFFULL) return false;
  value = negative ? static_cast<Int64>(0 - acc) : static_cast<Int64>(acc);
  return true;
}

bool TryStrToInt(const AnsiString& text, Integer& value) {
  Int64 v;
  if (!TryStrToInt64(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<Integer>(v);
  return true;
}

Integer StrToInt(const AnsiString& text) {
  Integer v;
  if (!TryStrToInt(text, v)) throw EConvertError("'" + text + "' is not a valid integer value");
  return v;
}

Integer StrToIntDef(const AnsiString& text, Integer fallback) {
  Integer v;
  return TryStrToInt(text, v) ? v : fallback;
}

AnsiString FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", value);
  AnsiString s = buf;
  AnsiString out;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.') { out += FormatSettings().DecimalSeparator; continue; }
    if (c == 'E') {
      out += 'E';
      size_t j = i + 1;
      if (s[j] == '-') out += '-';
      if (s[j] == '+' || s[j] == '-') ++j;
      while (j + 1 < s.size() && s[j] == '0') ++j;
      out += s.substr(j);
      break;
    }
    out += c;
  }
  return out;
}

bool TryStrToFloat(const AnsiString& text, double& value) {
  AnsiString s = Trim(text);
  if (s.empty()) return false;
  AnsiString c;
  bool digits = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char ch = s[i];
    if (ch == FormatSettings().DecimalSeparator) c += '.';
    else if ((ch >= '0' && ch <= '9')) { c += ch; digits = true; }
    else if (ch == '+' || ch == '-' || ch == 'e' || ch == 'E') c += ch;
    else return false;
  }
  if (!digits) return false;
  char* end = nullptr;
  double v = std::strtod(c.c_str(), &end);
  if (end != c.c_str() + c.size()) return false;
  value = v;
  return true;
}

double StrToFloat(const AnsiString& text) {
  double v;
  if (!TryStrToFloat(text, v)) throw EConvertError("'" + text + "' is not a valid floating point value");
  return v;
}

AnsiString CurrToStr(double value) { return FloatToStr(std::round(value * 10000.0) / 10000.0); }

namespace {
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

AnsiString Trim(const AnsiString& s) { return TrimLeft(TrimRight(s)); }

AnsiString TrimLeft(const AnsiString& s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

AnsiString TrimRight(const AnsiString& s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

AnsiString UpperCase(const AnsiString& s) {
  AnsiString r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

AnsiString LowerCase(const AnsiString& s) {
  AnsiString r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

int CompareText(const AnsiString& a, const AnsiString& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return x - y;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool SameText(const AnsiString& a, const AnsiString& b) { return a.size() == b.size() && CompareText(a, b) == 0; }

bool IsLeapYear(Word year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

Word DaysInMonth(Word year, Word month) {
  static const Word days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return false;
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

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec) {
  if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000) throw EConvertError("Invalid argument to time encode");
  return (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / 86400000.0;
}

void DecodeDate(TDateTime date, Word& year, Word& month, Word& day) {
  Integer t = static_cast<Integer>(std::trunc(date)) + 693594;  // days since 0001-01-01, 1-based
  if (t <= 0) { year = month = day = 0; return; }
  --t;
  Word y = 1;
  while (t >= 146097) { t -= 146097; y += 400; }
  Integer i = t / 36524;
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
  double frac = std::fabs(time - std::trunc(time));
  Int64 ms = std::llround(frac * 86400000.0);
  if (ms >= 86400000) ms = 86399999;
  hour = static_cast<Word>(ms / 3600000);
  min = static_cast<Word>(ms / 60000 % 60);
  sec = static_cast<Word>(ms / 1000 % 60);
  msec = static_cast<Word>(ms % 1000);
}

AnsiString DateTimeToStr(TDateTime value) {
  Word y, m, d, h, n, s, ms;
  DecodeDate(value, y, m, d);
  DecodeTime(value, h, n, s, ms);
  const TFormatSettings& fs = FormatSettings();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04u%c%02u%c%02u", y, fs.DateSeparator, m, fs.DateSeparator, d);
  AnsiString out = std::trunc(value) != 0 || value == 0 ? buf : "";
  if (value != std::trunc(value)) {
    std::snprintf(buf, sizeof buf, "%02u%c%02u%c%02u", h, fs.TimeSeparator, n, fs.TimeSeparator, s);
    out += (out.empty() ? "" : " ") + AnsiString(buf);
  }
  return out;
}

TDateTime Now() {
  // <chrono> cannot be compiled for the CP936 execution character set; the C clock serves.
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  long ms = ts.tv_nsec / 1000000;
  return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
         EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<Word>(ms));
}

TDateTime Date() { return std::floor(Now()); }

}  // namespace xkv
