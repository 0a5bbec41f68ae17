// Code-page conversions over tables built once per code page from glibc iconv.
#include "platform/rtl/CodePage.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace xkv {
namespace {

// Converts texts between 8-bit code pages, UTF-16 and UTF-8. The first use of a code page fills a
// table with iconv, in both directions, and later conversions are plain array lookups in that
// table. The two Windows-style functions work on these tables and are reached through replaceable
// pointers, which the whole-text helpers call twice, first to measure and then to write. UTF-8 is
// coded by hand without a table, so going between UTF-8 and a code page passes through UTF-16. The
// process code page below is shared state, looked up whenever a caller passes CP_ACP.
UINT g_acp = CP_GBK;

// Both vectors have 65536 entries, so any 16-bit pair or UTF-16 unit is a valid index. The bytes
// B0 A1, for example, are looked up at pairs[0xB0A1]. In reverse, a value up to 0xFF stands for
// one byte and a larger one for a pair, lead byte in the high half.
struct CodeTable {
  bool dbcs = false;
  std::array<char16_t, 256> single{};             // 0: unmapped (except byte 0)
  std::array<bool, 256> lead{};
  std::vector<char16_t> pairs = std::vector<char16_t>(65536);  // lead << 8 | trail
  std::vector<std::uint16_t> reverse = std::vector<std::uint16_t>(65536);  // 0: unmapped
};

const char* IconvName(UINT cp) {
  switch (cp) {
    case CP_GBK: return "CP936";
    case CP_BIG5: return "CP950";
    case CP_US: return "CP437";
    case CP_WESTERN: return "CP1252";
    default: return nullptr;
  }
}

// Answers 0 for whatever does not decode to exactly one UTF-16 unit, and the tables read that 0 as
// unmapped.
char16_t DecodeWithIconv(iconv_t cd, const char* bytes, size_t len) {
  char16_t out[4];
  char* in = const_cast<char*>(bytes);
  size_t inLeft = len;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  // Null arguments put the converter back into its initial state, so a sequence that failed
  // earlier cannot affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return 0;
  if (sizeof out - outLeft != 2) return 0;  // outside the BMP or nothing written
  return out[0];
}

// The pair that iconv writes for a character; 0 when it writes no pair. It settles which of two pairs that
// decode to one character the character is written as (code page 950 has two such characters).
std::uint16_t EncodeWithIconv(iconv_t cd, char16_t u) {
  char* in = reinterpret_cast<char*>(&u);
  size_t inLeft = sizeof u;
  unsigned char out[4];
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || sizeof out - outLeft != 2) return 0;
  return static_cast<std::uint16_t>(out[0] << 8 | out[1]);
}

// Single bytes must be entered before pairs, because the pair loop looks at what reverse already
// holds.
std::unique_ptr<CodeTable> BuildTable(UINT cp) {
  const char* name = IconvName(cp);
  if (!name) throw EConvertError("Unsupported code page " + std::to_string(cp));
  // iconv_open takes the target first. Naming the byte order keeps iconv from writing a byte order
  // mark, which would spoil the two-byte length check.
  iconv_t cd = iconv_open("UTF-16LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw EConvertError(std::string("No converter for ") + name);
  iconv_t encoder = iconv_open(name, "UTF-16LE");
  if (encoder == reinterpret_cast<iconv_t>(-1)) {
    iconv_close(cd);
    throw EConvertError(std::string("No converter for ") + name);
  }
  auto t = std::make_unique<CodeTable>();
  t->dbcs = cp == CP_GBK || cp == CP_BIG5;
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    // Byte 0 is left at 0 like an unmapped byte, so the conversion functions have to handle NUL
    // before they look at the table.
    t->single[b] = b == 0 ? 0 : DecodeWithIconv(cd, &c, 1);
    t->lead[b] = t->dbcs && b >= 0x81 && b <= 0xFE;
  }
  // Runs downwards so that the lowest byte wins when several bytes decode to the same character.
  for (int b = 255; b >= 1; --b)
    if (t->single[b]) t->reverse[t->single[b]] = static_cast<std::uint16_t>(b);
  if (t->dbcs) {
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char16_t u = DecodeWithIconv(cd, pair, 2);
        if (!u) continue;
        t->pairs[lead << 8 | trail] = u;
        // The first code found for a character stays unless the encoder names a pair. If the
        // encoder writes a single byte, EncodeWithIconv answers 0 and the earlier entry is kept.
        if (!t->reverse[u])
          t->reverse[u] = static_cast<std::uint16_t>(lead << 8 | trail);
        else if (std::uint16_t written = EncodeWithIconv(encoder, u))
          t->reverse[u] = written;
      }
    }
  }
  iconv_close(encoder);
  iconv_close(cd);
  return t;
}

// The reference stays valid for later use without the lock, since entries are not removed and a
// finished table is not changed.
const CodeTable& TableFor(UINT cp) {
  static std::mutex mutex;
  static std::map<UINT, std::unique_ptr<CodeTable>> tables;
  // Resolved before the lookup, so CP_ACP shares the table of the real code page and follows a
  // later SetACP.
  if (cp == CP_ACP) cp = g_acp;
  std::lock_guard lock(mutex);
  auto& slot = tables[cp];
  // If BuildTable throws, the slot stays empty and the next call tries again.
  if (!slot) slot = BuildTable(cp);
  return *slot;
}

// Writes one unit into dst when there is room; counts it in either case.
struct Sink {
  char16_t* dst;
  int cap;
  int count = 0;
  bool overflow = false;
  void Put(char16_t u) {
    // With a capacity of 0 the units are only counted and dst is not touched, so it may be null.
    if (cap > 0) {
      if (count >= cap) { overflow = true; return; }
      dst[count] = u;
    }
    ++count;
  }
};

}  // namespace

UINT GetACP() { return g_acp; }
void SetACP(UINT codePage) { g_acp = codePage; }

int SystemMultiByteToWideChar(UINT codePage, DWORD, const char* src, int srcLen, char16_t* dst, int dstLen) {
  if (!src) return 0;
  size_t len = srcLen < 0 ? std::strlen(src) + 1 : static_cast<size_t>(srcLen);
  const CodeTable& t = TableFor(codePage);
  Sink sink{dst, dstLen};
  for (size_t i = 0; i < len && !sink.overflow; ++i) {
    Byte b = static_cast<Byte>(src[i]);
    if (b == 0) { sink.Put(0); continue; }
    // A lead byte that is the last byte of the input has no partner and falls through to the "?"
    // below.
    if (t.lead[b] && i + 1 < len) {
      char16_t u = t.pairs[b << 8 | static_cast<Byte>(src[i + 1])];
      if (u) { sink.Put(u); ++i; continue; }
      // An unmapped pair takes its second byte along unless that byte is ASCII, which stays a character.
      if (static_cast<Byte>(src[i + 1]) >= 0x80) ++i;
      // In a double-byte page, an unmapped 81 followed by a space gives "?" and then the space. A
      // NUL after a lead byte survives in the same way.
      sink.Put(u'?');
      continue;
    }
    sink.Put(t.lead[b] ? u'?' : (t.single[b] ? t.single[b] : u'?'));
  }
  // A destination that is too small gives 0 rather than a partial count, although the units that
  // fitted have been written.
  return sink.overflow ? 0 : sink.count;
}

int SystemWideCharToMultiByte(UINT codePage, DWORD, const char16_t* src, int srcLen, char* dst, int dstLen,
                              const char* defaultChar, int* usedDefault) {
  if (usedDefault) *usedDefault = 0;
  if (!src) return 0;
  size_t len = srcLen;
  if (srcLen < 0) {
    len = 0;
    while (src[len]) ++len;
    ++len;
  }
  const CodeTable& t = TableFor(codePage);
  const char fallback = defaultChar && *defaultChar ? *defaultChar : '?';
  int count = 0;
  // Answers false once the buffer is full; with dstLen 0 it only counts.
  auto put = [&](char c) {
    if (dstLen > 0) {
      if (count >= dstLen) return false;
      dst[count] = c;
    }
    ++count;
    return true;
  };
  for (size_t i = 0; i < len; ++i) {
    char16_t u = src[i];
    // NUL is taken apart from the table because a 0 in reverse means unmapped.
    std::uint16_t code = u == 0 ? 0 : t.reverse[u];
    bool ok;
    if (u != 0 && code == 0) {
      if (usedDefault) *usedDefault = 1;
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < len) ++i;  // one default for a surrogate pair
      ok = put(fallback);
    } else if (code > 0xFF) {
      // If only the lead byte fits, it is already stored when the function answers 0.
      ok = put(static_cast<char>(code >> 8)) && put(static_cast<char>(code & 0xFF));
    } else {
      ok = put(static_cast<char>(code));
    }
    if (!ok) return 0;
  }
  return count;
}

MultiByteToWideCharFn MultiByteToWideChar = &SystemMultiByteToWideChar;
WideCharToMultiByteFn WideCharToMultiByte = &SystemWideCharToMultiByte;

WideString AnsiToWide(const AnsiString& text, UINT codePage) {
  if (text.empty()) return {};
  // The explicit length keeps embedded NULs and adds no terminator to the result.
  int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  WideString out(n, u'\0');
  n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  out.resize(n);
  return out;
}

AnsiString WideToAnsi(const WideString& text, UINT codePage) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                              nullptr);
  AnsiString out(n, '\0');
  n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                          nullptr);
  out.resize(n);
  return out;
}

// Reads the built-in table even when the conversion pointers have been replaced.
bool IsDBCSLeadByteEx(UINT codePage, Byte b) { return TableFor(codePage).lead[b]; }
bool IsDBCSLeadByte(Byte b) { return IsDBCSLeadByteEx(CP_ACP, b); }

// No byte gives more than one unit (a four-byte sequence gives two), so the buffer is sized once.
void Utf8ToWide(const char* s, size_t size, WideString& out) {
  out.resize(size);
  char16_t* unit = out.data();
  for (size_t i = 0; i < size;) {
    auto c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    size_t n;
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
    else if ((c >> 3) == 30) { cp = c & 0x07; n = 4; }
    else { *unit++ = u'\uFFFD'; ++i; continue; }
    // A sequence cut off by the end gives one U+FFFD for all its remaining bytes.
    if (i + n > size) { *unit++ = u'\uFFFD'; break; }
    for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper bits give D83D and whose low ten bits give DE00.
      cp -= 0x10000;
      *unit++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *unit++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *unit++ = static_cast<char16_t>(cp);
    }
  }
  out.resize(static_cast<size_t>(unit - out.data()));
}

WideString Utf8ToWide(const std::string& s) {
  WideString out;
  Utf8ToWide(s.data(), s.size(), out);
  return out;
}

std::string WideToUtf8(const WideString& w) {
  std::string out;
  for (size_t i = 0; i < w.size(); ++i) {
    char32_t cp = w[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (w[++i] - 0xDC00);
    else if (cp >= 0xD800 && cp <= 0xDFFF)
      cp = 0xFFFD;  // a lone surrogate
    if (cp < 0x80) out += static_cast<char>(cp);
    else if (cp < 0x800) { out += static_cast<char>(0xC0 | cp >> 6); out += static_cast<char>(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) {
      // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

AnsiString Utf8ToAnsi(const std::string& utf8, UINT codePage) { return WideToAnsi(Utf8ToWide(utf8), codePage); }
std::string AnsiToUtf8(const AnsiString& text, UINT codePage) { return WideToUtf8(AnsiToWide(text, codePage)); }

}  // namespace xkv
