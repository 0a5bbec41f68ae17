// Helpers shared by the SysUtils source files (not for other units).
#pragma once

#include "platform/rtl/SysUtils.h"

namespace xkv::sysutils {

// The upper-case form of an ASCII letter; every other byte unchanged.
inline char UpChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Length of the quoted literal starting at s[i] (the quote included), or 0 when s[i] is no quote.
inline size_t QuotedLength(const AnsiString& s, size_t i) {
  if (s[i] != '"' && s[i] != '\'') return 0;
  size_t close = s.find(s[i], i + 1);
  return close == AnsiString::npos ? s.size() - i : close - i + 1;
}

// A Currency in a float format with the given significant digits (1 to 19), rounded from its exact
// digits.
AnsiString CurrToTextF(Currency value, TFloatFormat format, int precision, int digits);

}  // namespace xkv::sysutils
