// Code-page conversions: GBK and BIG5 both ways, the default character, the size query, replacement.
#include <gtest/gtest.h>

#include "platform/rtl/CodePage.h"

using namespace xkv;

namespace {

struct CodePageCase {
  UINT codePage;
  std::string bytes;
  std::u16string wide;
};

const CodePageCase kCases[] = {
    {CP_GBK, "\xD6\xD0\xCE\xC4", u"中文"},
    {CP_GBK, "\x80", u"€"},
    {CP_BIG5, "\xA4\xA4\xA4\xE5", u"中文"},
    {CP_BIG5, "\xA3\xE1", u"€"},
    // Two pairs of code page 950 decode to each of these; the characters are written as the later ones.
    {CP_BIG5, "\xA4\x51\xA4\xCA", u"十卅"},
    {CP_US, "abc", u"abc"},
};

}  // namespace

TEST(CodePage, ConvertsBothWaysInEachCodePage) {
  for (const CodePageCase& c : kCases) {
    EXPECT_EQ(AnsiToWide(c.bytes, c.codePage), c.wide) << c.codePage;
    EXPECT_EQ(WideToAnsi(c.wide, c.codePage), c.bytes) << c.codePage;
  }
}

TEST(CodePage, BothPairsOfADoubledCharacterDecode) {
  EXPECT_EQ(AnsiToWide("\xA2\xCC\xA2\xCE", CP_BIG5), u"十卅");
}

TEST(CodePage, UnmappableTextBecomesTheDefaultCharacter) {
  int usedDefault = 0;
  char out[8] = {};
  const char16_t hangul[] = u"\uAC00";
  int n = WideCharToMultiByte(CP_GBK, 0, hangul, 1, out, sizeof out, nullptr, &usedDefault);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(out[0], '?');
  EXPECT_EQ(usedDefault, 1);
  // A lone lead byte before an ASCII byte keeps the ASCII byte.
  EXPECT_EQ(AnsiToWide("\xD6" "0", CP_GBK), u"?0");
  EXPECT_EQ(AnsiToWide("A\xD6", CP_GBK), u"A?");
}

TEST(CodePage, SizeQueryAndShortBuffer) {
  const char* text = "\xD6\xD0" "ab";
  EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0, text, 4, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0, text, -1, nullptr, 0), 4);  // with the terminating NUL
  char16_t small[2];
  EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0, text, 4, small, 2), 0);
}

TEST(CodePage, ReplaceableConversionIsUsedByTheWholeTextHelpers) {
  auto saved = MultiByteToWideChar;
  MultiByteToWideChar = [](UINT, DWORD, const char*, int srcLen, char16_t* dst, int dstLen) {
    if (dstLen > 0)
      for (int i = 0; i < srcLen; ++i) dst[i] = u'X';
    return srcLen;
  };
  EXPECT_EQ(AnsiToWide("ab"), u"XX");
  MultiByteToWideChar = saved;
  EXPECT_EQ(AnsiToWide("ab"), u"ab");
}

TEST(CodePage, ProcessCodePageDecidesLeadBytes) {
  UINT saved = GetACP();
  SetACP(CP_US);
  EXPECT_FALSE(IsDBCSLeadByte(0xD6));
  SetACP(CP_BIG5);
  EXPECT_TRUE(IsDBCSLeadByte(0xA4));
  SetACP(saved);
  EXPECT_EQ(AnsiToUtf8("\xD6\xD0"), "\xE4\xB8\xAD");
  EXPECT_EQ(Utf8ToAnsi("\xE4\xB8\xAD"), "\xD6\xD0");
  EXPECT_EQ(WideToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(WideToUtf8(std::u16string(1, char16_t(0xD800)) + u"a"), "\xEF\xBF\xBD" "a");
}
