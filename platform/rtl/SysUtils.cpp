// Text, number, date and file helpers of the runtime.
#include "platform/rtl/SysUtils.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/Module.h"

namespace xkv {

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

// ======================================================================== integers

AnsiString IntToStr(Int64 value) { return std::to_string(value); }

AnsiString IntToHex(Int64 value, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llX", std::clamp(digits, 0, 16), static_cast<unsigned long long>(value));
  return buf;
}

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
    if (acc > (0xFFFFFFFFFFFFFFFFULL - d) / base) return false;
    acc = acc * base + d;
  }
  if (acc > (negative ? 0x8000000000000000ULL : 0x7FFFFFFFFFFFFFFFULL)) return false;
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

Int64 StrToInt64(const AnsiString& text) {
  Int64 v;
  if (!TryStrToInt64(text, v)) throw EConvertError("'" + text + "' is not a valid integer value");
  return v;
}

Int64 StrToInt64Def(const AnsiString& text, Int64 fallback) {
  Int64 v;
  return TryStrToInt64(text, v) ? v : fallback;
}

// ======================================================================== texts

namespace {
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
char UpChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char LowChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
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
  std::transform(r.begin(), r.end(), r.begin(), UpChar);
  return r;
}

AnsiString LowerCase(const AnsiString& s) {
  AnsiString r = s;
  std::transform(r.begin(), r.end(), r.begin(), LowChar);
  return r;
}

int CompareStr(const AnsiString& a, const AnsiString& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = a[i], y = b[i];
    if (x != y) return x - y;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

int CompareText(const AnsiString& a, const AnsiString& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = UpChar(a[i]), y = UpChar(b[i]);
    if (x != y) return x - y;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool SameText(const AnsiString& a, const AnsiString& b) { return a.size() == b.size() && CompareText(a, b) == 0; }

int Pos(const AnsiString& sub, const AnsiString& s) {
  if (sub.empty()) return 0;
  size_t p = s.find(sub);
  return p == AnsiString::npos ? 0 : static_cast<int>(p) + 1;
}

size_t CharLength(const AnsiString& s, size_t index) {
  return index + 1 < s.size() && IsDBCSLeadByte(static_cast<Byte>(s[index])) ? 2 : 1;
}

int AnsiPos(const AnsiString& sub, const AnsiString& s) {
  if (sub.empty()) return 0;
  for (size_t i = 0; i + sub.size() <= s.size(); i += CharLength(s, i))
    if (s.compare(i, sub.size(), sub) == 0) return static_cast<int>(i) + 1;
  return 0;
}

namespace {

// Applies a letter mapping to the single-byte characters only.
AnsiString MapSingleBytes(const AnsiString& s, char (*map)(char)) {
  AnsiString r = s;
  for (size_t i = 0; i < r.size();) {
    size_t n = CharLength(r, i);
    if (n == 1) r[i] = map(r[i]);
    i += n;
  }
  return r;
}

// Compares character by character; a double-byte character compares as its two bytes, and
// single-byte characters go through fold first.
int CompareChars(const AnsiString& a, const AnsiString& b, char (*fold)(char)) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    size_t n = CharLength(a, i), m = CharLength(b, j);
    unsigned x = n == 1 ? static_cast<unsigned char>(fold(a[i])) << 8 : static_cast<unsigned char>(a[i]) << 8 | static_cast<unsigned char>(a[i + 1]);
    unsigned y = m == 1 ? static_cast<unsigned char>(fold(b[j])) << 8 : static_cast<unsigned char>(b[j]) << 8 | static_cast<unsigned char>(b[j + 1]);
    if (x != y) return x < y ? -1 : 1;
    i += n;
    j += m;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

char SameChar(char c) { return c; }

}  // namespace

AnsiString AnsiUpperCase(const AnsiString& s) { return MapSingleBytes(s, UpChar); }
AnsiString AnsiLowerCase(const AnsiString& s) { return MapSingleBytes(s, LowChar); }

int AnsiCompareText(const AnsiString& a, const AnsiString& b) { return CompareChars(a, b, UpChar); }

// As the system's collation does: letters without case first, then a lower-case letter before its
// upper-case form.
int AnsiCompareStr(const AnsiString& a, const AnsiString& b) {
  if (int r = CompareChars(a, b, UpChar)) return r;
  return -CompareChars(a, b, SameChar);
}

bool AnsiSameText(const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) == 0; }
bool AnsiSameStr(const AnsiString& a, const AnsiString& b) { return a == b; }

AnsiString QuotedStr(const AnsiString& s) { return AnsiQuotedStr(s, '\''); }

AnsiString AnsiQuotedStr(const AnsiString& s, char quote) {
  AnsiString r(1, quote);
  for (size_t i = 0; i < s.size();) {
    size_t n = CharLength(s, i);
    if (n == 1 && s[i] == quote) r += quote;
    r.append(s, i, n);
    i += n;
  }
  return r + quote;
}

AnsiString AnsiExtractQuotedStr(const AnsiString& s, size_t& pos, char quote) {
  AnsiString r;
  if (pos >= s.size() || s[pos] != quote) return r;
  ++pos;
  while (pos < s.size()) {
    size_t n = CharLength(s, pos);
    if (n == 1 && s[pos] == quote) {
      if (pos + 1 < s.size() && s[pos + 1] == quote) {
        r += quote;
        pos += 2;
        continue;
      }
      ++pos;
      break;
    }
    r.append(s, pos, n);
    pos += n;
  }
  return r;
}

// ======================================================================== floating-point numbers

namespace {

// A number as decimal digits: value = 0.Digits * 10^Exponent. Digits has no trailing zeros and is
// empty for zero.
struct TDecimal {
  bool Negative = false;
  AnsiString Digits;
  int Exponent = 0;
  bool IsZero() const { return Digits.empty(); }
};

void Normalize(TDecimal& d) {
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  if (d.Digits.empty()) d = TDecimal{};
}

// The 18 significant digits of the binary value (what the original's extended type holds).
TDecimal ToDecimal(double v) {
  TDecimal d;
  d.Negative = std::signbit(v);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 17);
  AnsiString text(buf, r.ptr);
  size_t e = text.find('e');
  d.Digits = text.substr(0, 1) + text.substr(2, e - 2);
  d.Exponent = std::atoi(text.c_str() + e + 1) + 1;
  Normalize(d);
  return d;
}

// Keeps the first `keep` significant digits, rounding half away from zero.
void RoundDecimal(TDecimal& d, int keep) {
  if (d.IsZero() || static_cast<int>(d.Digits.size()) <= keep) return;
  if (keep < 0) {
    d = TDecimal{};
    return;
  }
  bool up = d.Digits[keep] >= '5';
  d.Digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.Digits[i] == '9') d.Digits[i--] = '0';
    if (i < 0) {
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exponent;
    } else {
      ++d.Digits[i];
    }
  }
  Normalize(d);
}

AnsiString IntegerDigits(const TDecimal& d) {
  if (d.Exponent <= 0) return {};
  AnsiString r = d.Digits.substr(0, d.Exponent);
  r.resize(d.Exponent, '0');
  return r;
}

// `count` digits after the decimal point.
AnsiString FractionDigits(const TDecimal& d, int count) {
  AnsiString r;
  for (int p = d.Exponent; p < d.Exponent + count; ++p)
    r += p >= 0 && p < static_cast<int>(d.Digits.size()) ? d.Digits[p] : '0';
  return r;
}

AnsiString GroupThousands(const AnsiString& digits) {
  AnsiString r;
  for (size_t i = 0; i < digits.size(); ++i) {
    r += digits[i];
    size_t left = digits.size() - i - 1;
    if (left > 0 && left % 3 == 0) r += FormatSettings().ThousandSeparator;
  }
  return r;
}

AnsiString ExponentText(int exponent, int minDigits, bool plusSign) {
  AnsiString digits = std::to_string(std::abs(exponent));
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), '0');
  return AnsiString("E") + (exponent < 0 ? "-" : plusSign ? "+" : "") + digits;
}

AnsiString GeneralText(TDecimal d, int precision, int expDigits) {
  RoundDecimal(d, precision);
  if (d.IsZero()) return "0";
  const char sep = FormatSettings().DecimalSeparator;
  AnsiString body;
  if (d.Exponent > precision || d.Exponent < -3) {
    body = d.Digits.substr(0, 1);
    if (d.Digits.size() > 1) body += sep + d.Digits.substr(1);
    body += ExponentText(d.Exponent - 1, std::clamp(expDigits, 0, 4), false);
  } else {
    AnsiString whole = IntegerDigits(d);
    body = whole.empty() ? "0" : whole;
    int decimals = static_cast<int>(d.Digits.size()) - d.Exponent;
    if (decimals > 0) body += sep + FractionDigits(d, decimals);
  }
  return (d.Negative ? "-" : "") + body;
}

AnsiString ExponentFormText(TDecimal d, int precision, int expDigits) {
  RoundDecimal(d, precision);
  AnsiString mantissa = d.Digits;
  mantissa.resize(precision, '0');
  AnsiString body = mantissa.substr(0, 1);
  if (precision > 1) body += FormatSettings().DecimalSeparator + mantissa.substr(1);
  body += ExponentText(d.IsZero() ? 0 : d.Exponent - 1, std::clamp(expDigits, 0, 4), true);
  return (d.Negative ? "-" : "") + body;
}

// Currency layouts: "$" stands for the currency string, "1" for the number.
const char* const kPositiveCurrency[] = {"$1", "1$", "$ 1", "1 $"};
const char* const kNegativeCurrency[] = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)", "-1$",  "1-$",   "1$-",
                                         "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};

AnsiString CurrencyLayout(const char* layout, const AnsiString& number) {
  AnsiString r;
  for (const char* p = layout; *p; ++p) {
    if (*p == '$') r += FormatSettings().CurrencyString;
    else if (*p == '1') r += number;
    else r += *p;
  }
  return r;
}

AnsiString FixedText(TDecimal d, TFloatFormat format, int precision, int digits) {
  RoundDecimal(d, std::min(precision, d.Exponent + digits));
  if (d.Exponent > precision) return GeneralText(d, precision, 0);
  AnsiString whole = IntegerDigits(d);
  if (whole.empty()) whole = "0";
  if (format != ffFixed) whole = GroupThousands(whole);
  AnsiString number = whole;
  if (digits > 0) number += FormatSettings().DecimalSeparator + FractionDigits(d, digits);
  if (format == ffCurrency) {
    const TFormatSettings& fs = FormatSettings();
    return d.Negative ? CurrencyLayout(kNegativeCurrency[fs.NegCurrFormat % 16], number)
                      : CurrencyLayout(kPositiveCurrency[fs.CurrencyFormat % 4], number);
  }
  return (d.Negative ? "-" : "") + number;
}

}  // namespace

AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  precision = std::clamp(precision, 1, 18);
  TDecimal d = ToDecimal(value);
  switch (format) {
    case ffGeneral: return GeneralText(d, precision, digits);
    case ffExponent: return ExponentFormText(d, precision, digits);
    default: return FixedText(d, format, precision, std::clamp(digits, 0, 18));
  }
}

AnsiString FloatToStr(double value) { return FloatToStrF(value, ffGeneral, 15, 0); }

AnsiString CurrToStr(double value) { return FloatToStrF(std::round(value * 10000.0) / 10000.0, ffGeneral, 18, 0); }

bool TryStrToFloat(const AnsiString& text, double& value) {
  AnsiString s = Trim(text);
  if (s.empty()) return false;
  AnsiString c;
  for (char ch : s) {
    if (ch == FormatSettings().DecimalSeparator) c += '.';
    else if ((ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == 'e' || ch == 'E') c += ch;
    else return false;
  }
  const char* first = c.data();
  if (*first == '+') {  // from_chars takes no plus sign
    ++first;
    if (*first == '+' || *first == '-') return false;
  }
  double v;
  auto r = std::from_chars(first, c.data() + c.size(), v);
  if (r.ec != std::errc() || r.ptr != c.data() + c.size()) return false;
  value = v;
  return true;
}

double StrToFloat(const AnsiString& text) {
  double v;
  if (!TryStrToFloat(text, v)) throw EConvertError("'" + text + "' is not a valid floating point value");
  return v;
}

double StrToFloatDef(const AnsiString& text, double fallback) {
  double v;
  return TryStrToFloat(text, v) ? v : fallback;
}

// ---- FormatFloat

namespace {

struct TFloatSection {
  AnsiString Text;        // the section as written
  int IntPlaces = 0;      // digit placeholders before the decimal point
  int MinIntDigits = 0;   // from the first '0' before the point
  int DecPlaces = 0;      // digit placeholders after the point
  int MinDecDigits = 0;   // up to the last '0' after the point
  bool Thousands = false;
  bool Scientific = false;
};

// Length of the quoted literal starting at s[i] (the quote included), or 0 when s[i] is no quote.
size_t QuotedLength(const AnsiString& s, size_t i) {
  if (s[i] != '"' && s[i] != '\'') return 0;
  size_t close = s.find(s[i], i + 1);
  return close == AnsiString::npos ? s.size() - i : close - i + 1;
}

bool IsExponentAt(const AnsiString& s, size_t i) {
  return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

std::vector<AnsiString> SplitSections(const AnsiString& format) {
  std::vector<AnsiString> sections(1);
  for (size_t i = 0; i < format.size();) {
    size_t n = QuotedLength(format, i);
    if (!n) n = CharLength(format, i);
    if (n == 1 && format[i] == ';') sections.emplace_back();
    else sections.back().append(format, i, n);
    i += n;
  }
  return sections;
}

TFloatSection AnalyseSection(const AnsiString& text) {
  TFloatSection s;
  s.Text = text;
  bool afterPoint = false;
  int firstZero = -1;
  for (size_t i = 0; i < text.size();) {
    if (size_t n = QuotedLength(text, i)) { i += n; continue; }
    if (CharLength(text, i) == 2) { i += 2; continue; }
    char c = text[i];
    if (IsExponentAt(text, i)) { s.Scientific = true; break; }
    if (c == '.') afterPoint = true;
    else if (c == ',') s.Thousands = true;
    else if ((c == '0' || c == '#') && !afterPoint) {
      if (c == '0' && firstZero < 0) firstZero = s.IntPlaces;
      ++s.IntPlaces;
    } else if (c == '0' || c == '#') {
      ++s.DecPlaces;
      if (c == '0') s.MinDecDigits = s.DecPlaces;
    }
    ++i;
  }
  s.MinIntDigits = firstZero < 0 ? 0 : s.IntPlaces - firstZero;
  return s;
}

// Writes a section with the digits of d (already rounded for it); the sign is the caller's.
AnsiString ApplySection(const TFloatSection& s, TDecimal d) {
  int exponent = 0;
  if (s.Scientific) {
    int intDigits = std::max(1, s.IntPlaces);
    if (!d.IsZero()) {
      exponent = d.Exponent - intDigits;
      d.Exponent = intDigits;
    }
  }
  AnsiString whole = IntegerDigits(d);
  if (static_cast<int>(whole.size()) < s.MinIntDigits) whole.insert(0, s.MinIntDigits - whole.size(), '0');
  AnsiString fraction = FractionDigits(d, s.DecPlaces);
  while (static_cast<int>(fraction.size()) > s.MinDecDigits && fraction.back() == '0') fraction.pop_back();

  const TFormatSettings& fs = FormatSettings();
  AnsiString out;
  int intSeen = 0, decSeen = 0;
  bool afterPoint = false;
  auto putWholeDigit = [&](size_t k) {
    out += whole[k];
    size_t left = whole.size() - k - 1;
    if (s.Thousands && left > 0 && left % 3 == 0) out += fs.ThousandSeparator;
  };
  for (size_t i = 0; i < s.Text.size();) {
    const AnsiString& t = s.Text;
    if (size_t n = QuotedLength(t, i)) {
      out.append(t, i + 1, n >= 2 && t[i + n - 1] == t[i] ? n - 2 : n - 1);
      i += n;
      continue;
    }
    if (size_t n = CharLength(t, i); n == 2) {
      out.append(t, i, 2);
      i += 2;
      continue;
    }
    char c = t[i];
    if (IsExponentAt(t, i)) {
      size_t j = i + 2;
      int zeros = 0;
      while (j < t.size() && t[j] == '0') { ++zeros; ++j; }
      out += ExponentText(exponent, std::min(zeros, 4), t[i + 1] == '+').replace(0, 1, 1, c);
      i = j;
      continue;
    }
    if (c == '.' && !afterPoint) {
      afterPoint = true;
      if (!fraction.empty()) out += fs.DecimalSeparator;
    } else if (c == ',') {
      // placed by the grouping
    } else if ((c == '0' || c == '#') && !afterPoint) {
      int pos = static_cast<int>(whole.size()) - s.IntPlaces + intSeen;  // digit under this placeholder
      if (intSeen == 0)
        for (int k = 0; k < pos; ++k) putWholeDigit(k);
      if (pos >= 0) putWholeDigit(pos);
      ++intSeen;
    } else if (c == '0' || c == '#') {
      if (decSeen < static_cast<int>(fraction.size())) out += fraction[decSeen];
      ++decSeen;
    } else {
      out += c;
    }
    ++i;
  }
  return out;
}

TDecimal RoundForSection(const TFloatSection& s, TDecimal d) {
  int keep = s.Scientific ? std::max(1, s.IntPlaces) + s.DecPlaces : d.Exponent + s.DecPlaces;
  RoundDecimal(d, std::min(keep, 18));
  return d;
}

}  // namespace

AnsiString FormatFloat(const AnsiString& format, double value) {
  std::vector<AnsiString> texts = SplitSections(format);
  if (texts[0].empty() || std::isnan(value) || std::isinf(value)) return FloatToStrF(value, ffGeneral, 15, 0);
  TDecimal d = ToDecimal(value);
  auto usable = [&](size_t i) { return i < texts.size() && !texts[i].empty(); };
  size_t index = d.IsZero() ? 2 : d.Negative ? 1 : 0;
  if (!usable(index)) index = 0;
  TFloatSection section = AnalyseSection(texts[index]);
  TDecimal rounded = RoundForSection(section, d);
  if (rounded.IsZero() && index != 2 && usable(2)) {
    section = AnalyseSection(texts[2]);
    return ApplySection(section, rounded);
  }
  AnsiString text = ApplySection(section, rounded);
  return index == 0 && d.Negative && !rounded.IsZero() ? "-" + text : text;
}

// ======================================================================== Format

namespace {

bool IsIntegerType(Word t) {
  switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64: return true;
    default: return false;
  }
}

bool IsFloatType(Word t) { return t == varSingle || t == varDouble || t == varCurrency || t == varDate; }

class TFormatter {
public:
  TFormatter(const AnsiString& format, const VariantArgs& args) : format_(format), args_(args) {}

  AnsiString Run() {
    AnsiString out;
    size_t i = 0;
    while (i < format_.size()) {
      size_t pct = format_.find('%', i);
      out.append(format_, i, pct == AnsiString::npos ? AnsiString::npos : pct - i);
      if (pct == AnsiString::npos) break;
      i = pct + 1;
      if (i < format_.size() && format_[i] == '%') {
        out += '%';
        ++i;
        continue;
      }
      out += Spec(i);
    }
    return out;
  }

private:
  [[noreturn]] void Invalid() const {
    throw EConvertError("Format '" + format_ + "' invalid or incompatible with argument");
  }

  const Variant& NextArg() {
    if (next_ >= args_.size()) throw EConvertError("No argument for format '" + format_ + "'");
    return args_[next_++];
  }

  // A number, "*" (taken from the arguments) or nothing (-1).
  int Number(size_t& i) {
    if (i < format_.size() && format_[i] == '*') {
      ++i;
      const Variant& v = NextArg();
      if (!IsIntegerType(v.VarType())) Invalid();
      return v.AsInteger();
    }
    if (i >= format_.size() || format_[i] < '0' || format_[i] > '9') return -1;
    int n = 0;
    while (i < format_.size() && format_[i] >= '0' && format_[i] <= '9') n = n * 10 + (format_[i++] - '0');
    return n;
  }

  AnsiString Spec(size_t& i) {
    int number = Number(i);
    if (i < format_.size() && format_[i] == ':') {
      if (number < 0) Invalid();
      next_ = number;
      ++i;
      number = -1;
    }
    bool left = false;
    if (number < 0 && i < format_.size() && format_[i] == '-') {
      left = true;
      ++i;
    }
    int width = number < 0 ? Number(i) : number;
    int precision = -1;
    if (i < format_.size() && format_[i] == '.') {
      ++i;
      precision = std::max(0, Number(i));
    }
    if (i >= format_.size()) Invalid();
    char type = UpChar(format_[i++]);
    AnsiString text = Convert(type, NextArg(), precision);
    if (width > static_cast<int>(text.size())) {
      AnsiString pad(width - text.size(), ' ');
      text = left ? text + pad : pad + text;
    }
    return text;
  }

  AnsiString Convert(char type, const Variant& v, int precision) {
    Word t = v.VarType();
    switch (type) {
      case 'D': case 'U': case 'X': {
        if (!IsIntegerType(t)) Invalid();
        Int64 n = v.AsInt64();
        AnsiString digits;
        if (type == 'D') digits = std::to_string(n < 0 ? 0 - static_cast<unsigned long long>(n) : n);
        else if (type == 'U') digits = std::to_string(n < 0 && n >= INT32_MIN ? static_cast<Cardinal>(n) : static_cast<unsigned long long>(n));
        else digits = IntToHex(n < 0 && n >= INT32_MIN ? static_cast<Cardinal>(n) : n, 0);
        if (precision > static_cast<int>(digits.size())) digits.insert(0, precision - digits.size(), '0');
        return type == 'D' && n < 0 ? "-" + digits : digits;
      }
      case 'S': {
        if (!v.IsString()) Invalid();
        AnsiString s = v.AsString();
        return precision >= 0 && precision < static_cast<int>(s.size()) ? s.substr(0, precision) : s;
      }
      case 'E': case 'F': case 'G': case 'N': case 'M': {
        if (!IsFloatType(t)) Invalid();
        double x = v.AsDouble();
        if (type == 'E') return FloatToStrF(x, ffExponent, precision < 0 ? 15 : precision, 3);
        if (type == 'G') return FloatToStrF(x, ffGeneral, precision < 0 ? 15 : precision, 3);
        TFloatFormat f = type == 'F' ? ffFixed : type == 'N' ? ffNumber : ffCurrency;
        int decimals = precision >= 0 ? precision : type == 'M' ? FormatSettings().CurrencyDecimals : 2;
        return FloatToStrF(x, f, 18, decimals);
      }
      default: Invalid();
    }
  }

  const AnsiString& format_;
  const VariantArgs& args_;
  size_t next_ = 0;
};

}  // namespace

AnsiString Format(const AnsiString& format, const VariantArgs& args) { return TFormatter(format, args).Run(); }

AnsiString Format(const AnsiString& format, std::initializer_list<Variant> args) {
  return Format(format, VariantArgs(args));
}

// ======================================================================== dates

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

bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time) {
  if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000) return false;
  time = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / 86400000.0;
  return true;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError("Invalid argument to time encode");
  return t;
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

int DayOfWeek(TDateTime date) {
  Int64 days = static_cast<Int64>(std::trunc(date)) + 693594;
  return static_cast<int>((days % 7 + 7) % 7) + 1;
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
TDateTime Time() { return Now() - Date(); }

// ---- FormatDateTime

namespace {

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
  if (depth > 2) return;
  const TFormatSettings& fs = FormatSettings();
  const bool twelve = HasAmPm(f);
  char last = 0;
  for (size_t i = 0; i < f.size();) {
    if (size_t n = QuotedLength(f, i)) {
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
        run = std::min<size_t>(run, 6);
        break;
      case 'M':
        if (last == 'H' && run <= 2) {
          out += run == 1 ? std::to_string(p.Min) : Pad(p.Min, 2);
        } else {
          run = std::min<size_t>(run, 4);
          if (run == 1) out += std::to_string(p.Month);
          else if (run == 2) out += Pad(p.Month, 2);
          else if (run == 3) out += fs.ShortMonthNames[p.Month - 1];
          else out += fs.LongMonthNames[p.Month - 1];
        }
        break;
      case 'Y':
        out += run <= 2 ? Pad(p.Year % 100, 2) : Pad(p.Year, 4);
        run = std::min<size_t>(run, 4);
        break;
      case 'H': {
        run = std::min<size_t>(run, 2);
        int h = twelve ? (p.Hour % 12 == 0 ? 12 : p.Hour % 12) : p.Hour;
        out += run == 1 ? std::to_string(h) : Pad(h, 2);
        break;
      }
      case 'N':
        run = std::min<size_t>(run, 2);
        out += run == 1 ? std::to_string(p.Min) : Pad(p.Min, 2);
        break;
      case 'S':
        run = std::min<size_t>(run, 2);
        out += run == 1 ? std::to_string(p.Sec) : Pad(p.Sec, 2);
        break;
      case 'Z':
        run = std::min<size_t>(run, 3);
        out += run < 3 ? std::to_string(p.MSec) : Pad(p.MSec, 3);
        break;
      case 'T':
        run = std::min<size_t>(run, 2);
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
    int year, month, day, yearDigits;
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
    if (year < 0) year = cy;
    else if (yearDigits <= 2) year = ExpandYear(year, cy);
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
    if (!half) half = AmPm();
    if (half) {
      if (h == 0 || h > 12) return false;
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

  static int ExpandYear(int year, int current) {
    int window = FormatSettings().TwoDigitYearCenturyWindow;
    year += current / 100 * 100;
    if (window > 0 && year < current - window) year += 100;
    return year;
  }

  const AnsiString& s_;
  size_t pos_ = 0;
};

}  // namespace

bool TryStrToDate(const AnsiString& text, TDateTime& value) {
  TDateScanner scan(text);
  TDateTime d;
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
  return TryStrToTime(text, value);
}

TDateTime StrToDateTime(const AnsiString& text) {
  TDateTime v;
  if (!TryStrToDateTime(text, v)) throw EConvertError("'" + text + "' is not a valid date and time");
  return v;
}

// ======================================================================== files and environment

bool FileExists(const AnsiString& fileName) {
  struct stat st {};
  return !fileName.empty() && stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const AnsiString& dir) {
  struct stat st {};
  return !dir.empty() && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const AnsiString& dir) { return !dir.empty() && mkdir(dir.c_str(), 0777) == 0; }

bool ForceDirectories(const AnsiString& dir) {
  AnsiString path = dir;
  while (path.size() > 1 && path.back() == PathDelim) path.pop_back();
  if (path.empty()) throw EInOutError("Unable to create directory", ENOENT);
  if (DirectoryExists(path)) return true;
  size_t slash = path.rfind(PathDelim);
  if (slash != AnsiString::npos && slash > 0 && !ForceDirectories(path.substr(0, slash))) return false;
  return CreateDir(path) || DirectoryExists(path);
}

bool DeleteFile(const AnsiString& fileName) { return unlink(fileName.c_str()) == 0; }

bool AppendTextLine(const AnsiString& fileName, const AnsiString& line) {
  std::FILE* f = std::fopen(fileName.c_str(), "ab");
  if (!f) return false;
  AnsiString text = line + "\r\n";
  bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

AnsiString GetEnvironmentVariable(const AnsiString& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}

AnsiString GetTempPath() {
  AnsiString dir = GetEnvironmentVariable("TMPDIR");
  return IncludeTrailingPathDelimiter(dir.empty() ? AnsiString("/tmp") : dir);
}

AnsiString GetUserName() {
  passwd entry{};
  passwd* found = nullptr;
  char buf[4096];
  if (getpwuid_r(geteuid(), &entry, buf, sizeof buf, &found) == 0 && found && found->pw_name)
    return found->pw_name;
  return GetEnvironmentVariable("USER");
}

}  // namespace xkv
