// SysUtils: floating-point texts (FloatToStr, FormatFloat, currency layouts, reading numbers).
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

// Appends the digit and, when a group of three ends after it, the thousand separator. A NUL
// separator means no grouping: it would cut the text short for every reader of C strings.
void AppendGroupedDigit(AnsiString& out, char digit, size_t digitsLeft) {
  out += digit;
  const char sep = FormatSettings().ThousandSeparator;
  if (sep != '\0' && digitsLeft > 0 && digitsLeft % 3 == 0) out += sep;
}

AnsiString GroupThousands(const AnsiString& digits) {
  AnsiString r;
  for (size_t i = 0; i < digits.size(); ++i) AppendGroupedDigit(r, digits[i], digits.size() - i - 1);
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
  if (whole.empty()) whole = '0';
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

// The exact digits of a Currency value.
TDecimal ToDecimal(Currency value) {
  TDecimal d;
  d.Negative = value.Scaled() < 0;
  unsigned long long magnitude = d.Negative ? 0 - static_cast<unsigned long long>(value.Scaled()) : value.Scaled();
  d.Digits = std::to_string(magnitude);
  d.Exponent = static_cast<int>(d.Digits.size()) - 4;
  Normalize(d);
  return d;
}

// The power of ten after an exponent letter: a sign and digits, bounded far beyond any Currency.
int ExponentValue(const AnsiString& s, size_t i) {
  const bool negative = s[i] == '-';
  if (s[i] == '+' || s[i] == '-') ++i;
  int e = 0;
  for (; i < s.size(); ++i) e = std::min(e * 10 + (s[i] - '0'), 100000);
  return negative ? -e : e;
}

// A number text (sign, digits, a decimal point, digits, an exponent) as a Currency: the decimal
// digits are scaled exactly and rounded to four decimals, half to even; false when it does not fit.
bool DecimalTextToCurr(const AnsiString& s, Currency& value) {
  size_t i = 0;
  const bool negative = s[0] == '-';
  if (s[0] == '+' || s[0] == '-') ++i;
  AnsiString digits;  // the significant digits, without leading zeros
  int shift = 4;      // the power of ten that turns digits into ten-thousandths
  bool afterPoint = false;
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (s[i] == '.') {
      afterPoint = true;
      continue;
    }
    if (afterPoint) --shift;
    if (!digits.empty() || s[i] != '0') digits += s[i];
  }
  if (digits.empty()) {
    value = Currency();
    return true;
  }
  if (i < s.size()) shift += ExponentValue(s, i + 1);
  const long kept = static_cast<long>(digits.size()) + shift;  // digits of the scaled integer
  if (kept > 19) return false;
  AnsiString whole = kept <= 0 ? AnsiString() : digits.substr(0, kept);
  if (shift > 0) whole.append(shift, '0');
  unsigned long long scaled = 0;
  for (char c : whole) scaled = scaled * 10 + static_cast<unsigned>(c - '0');
  if (kept >= 0 && kept < static_cast<long>(digits.size())) {
    const char first = digits[kept];  // the first digit rounded away
    const bool beyond = digits.find_first_not_of('0', kept + 1) != AnsiString::npos;
    if (first > '5' || (first == '5' && (beyond || scaled % 2 != 0))) ++scaled;
  }
  const unsigned long long limit = 0x7FFFFFFFFFFFFFFFULL + (negative ? 1 : 0);
  if (scaled > limit) return false;
  value = Currency::FromScaled(static_cast<Int64>(negative ? 0 - scaled : scaled));
  return true;
}

// Fixed, number and currency layouts take up to 18 decimals.
AnsiString DecimalText(const TDecimal& d, TFloatFormat format, int precision, int digits) {
  switch (format) {
    case ffGeneral: return GeneralText(d, precision, digits);
    case ffExponent: return ExponentFormText(d, precision, digits);
    default: return FixedText(d, format, precision, std::clamp(digits, 0, 18));
  }
}

}  // namespace

AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  return DecimalText(ToDecimal(value), format, std::clamp(precision, 1, 18), digits);
}

AnsiString FloatToStr(double value) { return FloatToStrF(value, ffGeneral, 15, 0); }

AnsiString CurrToStr(Currency value) { return GeneralText(ToDecimal(value), 19, 0); }

AnsiString CurrToStrF(Currency value, TFloatFormat format, int digits) {
  return sysutils::CurrToTextF(value, format, 19, digits);
}

// Every digit of a Currency is exact: the text is rounded once, from the scaled integer.
AnsiString sysutils::CurrToTextF(Currency value, TFloatFormat format, int precision, int digits) {
  return DecimalText(ToDecimal(value), format, std::clamp(precision, 1, 19), digits);
}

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

bool TryStrToCurr(const AnsiString& text, Currency& value) {
  double d;
  if (!TryStrToFloat(text, d)) return false;
  AnsiString s = Trim(text);
  for (char& c : s)
    if (c == FormatSettings().DecimalSeparator) c = '.';
  return DecimalTextToCurr(s, value);
}

Currency StrToCurr(const AnsiString& text) {
  Currency v;
  if (!TryStrToCurr(text, v)) throw EConvertError("'" + text + "' is not a valid floating point value");
  return v;
}

Currency StrToCurrDef(const AnsiString& text, Currency fallback) {
  Currency v;
  return TryStrToCurr(text, v) ? v : fallback;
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
  if (s.Scientific && whole.empty()) whole = "0";  // a mantissa has at least one digit
  if (static_cast<int>(whole.size()) < s.MinIntDigits) whole.insert(0, s.MinIntDigits - whole.size(), '0');
  AnsiString fraction = FractionDigits(d, s.DecPlaces);
  while (static_cast<int>(fraction.size()) > s.MinDecDigits && fraction.back() == '0') fraction.pop_back();

  const TFormatSettings& fs = FormatSettings();
  AnsiString out;
  int intSeen = 0, decSeen = 0;
  bool afterPoint = false;
  auto putWholeDigit = [&](size_t k) {
    if (s.Thousands) AppendGroupedDigit(out, whole[k], whole.size() - k - 1);
    else out += whole[k];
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
    if (c == '.') {
      // The first point places the decimal separator; later ones are ignored.
      if (!afterPoint && !fraction.empty()) out += fs.DecimalSeparator;
      afterPoint = true;
    } else if (c == ',') {
      // placed by the grouping
    } else if ((c == '0' || c == '#') && !afterPoint) {
      int pos = static_cast<int>(whole.size()) - s.IntPlaces + intSeen;  // digit under this placeholder
      if (intSeen == 0)
        for (int k = 0; k < pos; ++k) putWholeDigit(k);
      // Placeholders after the exponent were not counted: no digit is left for them.
      if (pos >= 0 && pos < static_cast<int>(whole.size())) putWholeDigit(pos);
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
  // More than 18 digits before the point are beyond the precision of the value: general format.
  if (!section.Scientific && d.Exponent > 18) return FloatToStrF(value, ffGeneral, 15, 0);
  TDecimal rounded = RoundForSection(section, d);
  if (rounded.IsZero() && index != 2 && usable(2)) {
    section = AnalyseSection(texts[2]);
    return ApplySection(section, rounded);
  }
  AnsiString text = ApplySection(section, rounded);
  return index == 0 && d.Negative && !rounded.IsZero() ? "-" + text : text;
}

}  // namespace xkv
