// SysUtils: the format settings, integers and texts (compare, case, trim, quote, search).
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

// Holds the one settings object that callers share and change in place, and converts integers and
// texts without using it. Integer reading runs in two steps: ReadIntegerText splits a text into
// sign, base and magnitude, then IntegerValue fits these into 32 or 64 bits; the StrTo functions
// differ only in how they answer a failure. The plain text functions work byte by byte, while the
// Ansi ones that map, search, order or quote step by CharLength, so they must start at a character
// boundary.
TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

// ======================================================================== integers

AnsiString IntToStr(Int64 value) { return std::to_string(value); }

AnsiString IntToHex(Int64 value, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(value));
  AnsiString text = buf;
  if (digits > static_cast<int>(text.size())) text.insert(0, digits - text.size(), '0');
  return text;
}

// Going through Cardinal widens with zeros instead of the sign, so -1 gives eight F digits rather
// than sixteen.
AnsiString IntToHex(Integer value, int digits) { return IntToHex(Int64{static_cast<Cardinal>(value)}, digits); }

namespace {

// An integer text read as the class library reads it: leading blanks, a sign, then decimal digits, or
// hexadecimal digits after "$" or "0x"; nothing may follow, not even a blank. A hexadecimal text
// gives the bits of the number (up to 16 digits).
struct TIntegerText {
  bool Negative = false;
  bool Hex = false;
  unsigned long long Magnitude = 0;
};

// Expects a fresh out: the magnitude builds on what is there, and Hex is set but not reset. A text
// of blanks, a lone sign or a bare "$" or "0x" has no digits and is refused.
bool ReadIntegerText(const AnsiString& s, TIntegerText& out) {
  size_t i = s.find_first_not_of(' ');
  if (i == AnsiString::npos) return false;
  if (s[i] == '+' || s[i] == '-') out.Negative = s[i++] == '-';
  if (i < s.size() && s[i] == '$') { out.Hex = true; ++i; }
  else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) { out.Hex = true; i += 2; }
  if (i >= s.size()) return false;
  const unsigned base = out.Hex ? 16 : 10;
  for (; i < s.size(); ++i) {
    unsigned d;
    char c = s[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (out.Hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (out.Hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    // Tests before multiplying, as unsigned arithmetic would wrap unnoticed. With
    // 1844674407370955161 read so far, a next digit 5 just reaches the 64-bit maximum and passes,
    // while a 6 lowers the limit to 1844674407370955160 and is refused.
    if (out.Magnitude > (0xFFFFFFFFFFFFFFFFULL - d) / base) return false;
    out.Magnitude = out.Magnitude * base + d;
  }
  return true;
}

// The value of a read text as an integer of `bits` bits; false when it does not fit.
bool IntegerValue(const TIntegerText& t, int bits, Int64& value) {
  const unsigned long long signBit = 1ULL << (bits - 1);
  // Built from the sign bit because shifting 1 by 64 is undefined when bits is 64.
  const unsigned long long top = signBit | (signBit - 1);
  // Decimal texts keep to the signed range, so for 32 bits "-2147483648" fits and "2147483648"
  // does not; a hexadecimal text may fill all the bits.
  if (t.Magnitude > (t.Hex ? top : t.Negative ? signBit : signBit - 1)) return false;
  // Negates within the given width, then extends the sign by hand: "-5" in 32 bits becomes
  // FFFFFFFB, its sign bit is set, and the upper half is filled with ones to give -5 as an Int64.
  unsigned long long pattern = t.Negative ? (0 - t.Magnitude) & top : t.Magnitude;
  value = static_cast<Int64>(pattern & signBit ? pattern | ~top : pattern);
  return true;
}

}  // namespace

bool TryStrToInt64(const AnsiString& text, Int64& value) {
  TIntegerText t;
  return ReadIntegerText(text, t) && IntegerValue(t, 64, value);
}

// Leaves value untouched on failure.
bool TryStrToInt(const AnsiString& text, Integer& value) {
  TIntegerText t;
  Int64 v;
  if (!ReadIntegerText(text, t) || !IntegerValue(t, 32, v)) return false;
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
// Control characters count as blanks too. The cast keeps bytes from 80 hexadecimal up from turning
// negative and being trimmed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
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
    // Unsigned bytes make those above 7F sort after ASCII.
    unsigned char x = a[i], y = b[i];
    if (x != y) return x - y;
  }
  // With equal beginnings the shorter text comes first.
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

// A lead byte at the very end counts as one byte, so callers can read or copy the whole character
// without passing the end of s.
size_t CharLength(const AnsiString& s, size_t index) {
  return index + 1 < s.size() && IsDBCSLeadByte(static_cast<Byte>(s[index])) ? 2 : 1;
}

int AnsiPos(const AnsiString& sub, const AnsiString& s) {
  if (sub.empty()) return 0;
  // Stepping by characters keeps a match from starting on a trail byte. The bound is written as a
  // sum because s.size() - sub.size() would wrap when sub is the longer.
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
    // A trail byte may have the value of an ASCII letter; mapping it would turn the character into
    // another.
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
    // A single byte goes into the high half so that it is weighed against a lead byte: "A" counts
    // as 4100 hexadecimal, a pair 81 40 as 8140.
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
  // Case only breaks ties. "a" against "B" is settled here; "a" against "A" is equal here, then
  // compares as 6100 to 4100 hexadecimal, and negating that 1 puts "a" first.
  if (int r = CompareChars(a, b, UpChar)) return r;
  return -CompareChars(a, b, SameChar);
}

bool AnsiSameText(const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) == 0; }
bool AnsiSameStr(const AnsiString& a, const AnsiString& b) { return a == b; }

AnsiString QuotedStr(const AnsiString& s) { return AnsiQuotedStr(s, '\''); }

// With an apostrophe as the quote, it's becomes 'it''s'. A trail byte equal to the quote is copied
// as part of its character and not doubled.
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

// Without an opening quote the result is empty and pos stays; an empty quoted text also gives an
// empty result but moves pos by two, so pos tells them apart. From 'it''s',x at 0 it returns it's
// and leaves pos at 7, on the comma.
AnsiString AnsiExtractQuotedStr(const AnsiString& s, size_t& pos, char quote) {
  AnsiString r;
  if (pos >= s.size() || s[pos] != quote) return r;
  ++pos;
  while (pos < s.size()) {
    size_t n = CharLength(s, pos);
    if (n == 1 && s[pos] == quote) {
      // The doubled quote must be tested before the closing one, or the text would end at its
      // first inner quote.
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

}  // namespace xkv
