// The framework's free routines: tokens on GBK and BIG5 texts whose trail byte is the separator, the
// five date kinds, durations, rounding under any FormatSettings, the alert log, code-page conversions.
#include <gtest/gtest.h>

#include "framework/services/libStrs.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "support/TempFolder.h"

using namespace vorn;
using xkv::EncodeDate;
using xkv::EncodeTime;

namespace {

// Tests the free text, date, number, log and conversion routines, mostly as tables of input and
// expected result. Several routines depend on process-wide state, the system code page and
// FormatSettings, so this fixture saves both before a test and restores them after it. AlertLog
// adds a temporary install folder for the routines that look up the registry or write a log.
// Narrow literals hold GBK bytes, so expected texts and lengths count two bytes for a Chinese
// character.
class LibStrs : public ::testing::Test {
protected:
  void TearDown() override {
    xkv::FormatSettings() = settings_;
    xkv::SetACP(acp_);
  }
  xkv::TFormatSettings settings_ = xkv::FormatSettings();
  xkv::UINT acp_ = xkv::GetACP();
};

// A fresh install folder named by the registry.
class AlertLog : public LibStrs {
protected:
  void SetUp() override { registry_.WriteOrkestelKey(folder_.Path()); }
  AnsiString Today(const char* pattern) const { return xkv::FormatDateTime(pattern, xkv::Now()); }

  testsupport::TempFolder folder_;
  // Built from folder_ and therefore declared after it, which also means it is destroyed first.
  testsupport::RegistryScope registry_{folder_};
};

}  // namespace

TEST_F(LibStrs, TokensNeverSplitADoubleByteCharacter) {
  struct Case {
    AnsiString text, sep;
    std::vector<AnsiString> fields;
  };
  std::vector<Case> cases = {
      {"a,b,c", ",", {"a", "b", "c"}},
      {"a,b,", ",", {"a", "b", ""}},
      {"a,,b", ",", {"a", "", "b"}},
      {"亅|b|亅", "|", {"亅", "b", "亅"}},  // 亅 is 0x81 0x7C
      {"x<BranchInfo>y", "<BranchInfo>", {"x", "y"}},
      {"abc", "", {"abc"}},
  };
  for (const Case& c : cases) {
    int n = static_cast<int>(c.fields.size());
    EXPECT_EQ(CountFields(c.text, c.sep), n) << c.text;
    // Tokens are counted from 1; 0 and n + 1 lie outside and give "" rather than an error.
    for (int i = 0; i < n; ++i) EXPECT_EQ(GetToken(c.text, c.sep, i + 1), c.fields[i]) << c.text << " " << i + 1;
    EXPECT_EQ(GetToken(c.text, c.sep, n + 1), "") << c.text;
    EXPECT_EQ(GetToken(c.text, c.sep, 0), "") << c.text;
  }
  EXPECT_EQ(GetToken("", ",", 1), "");
  EXPECT_EQ(CountFields("", ","), 0);
  EXPECT_EQ(CountFields("a", ","), 1);

  // Must come before the conversion below, which uses the system code page.
  xkv::SetACP(xkv::CP_BIG5);
  AnsiString big5 = xkv::WideToAnsi(u"功\\許\\x");  // 功 and 許 end in 0x5C
  // The text holds four 0x5C bytes, two of them trail bytes; a split by bytes would count 5 fields
  // instead of 3.
  EXPECT_EQ(CountFields(big5, "\\"), 3);
  EXPECT_EQ(GetToken(big5, "\\", 2), xkv::WideToAnsi(u"許"));
}

TEST_F(LibStrs, CutHeadPadAndReplace) {
  AnsiString s = "2024/03/05", head;
  CutHead(s, "/", head);
  EXPECT_EQ(head, "2024");
  EXPECT_EQ(s, "03/05");
  s = "2024";
  // Without a separator the whole text becomes the head and s is emptied, so a loop that cuts
  // until s is empty comes to an end.
  CutHead(s, "/", head);
  EXPECT_EQ(head, "2024");
  EXPECT_EQ(s, "");

  EXPECT_EQ(PadLeft("7", 3, "0"), "007");
  EXPECT_EQ(PadLeft("1234", 3, "0"), "1234");
  EXPECT_EQ(PadRight("ab", 4), "ab  ");
  EXPECT_EQ(PadLeft("x", 3, ""), "x");  // no fill, no endless loop
  // The width counts digits without the sign, and a number with more digits is never cut.
  EXPECT_EQ(IntToZeroPad(3, -5), "-005");
  EXPECT_EQ(IntToZeroPad(2, 12345678901LL), "12345678901");

  EXPECT_EQ(ReplaceAll("a b  c", " ", "", true), "abc");
  EXPECT_EQ(ReplaceAll("abc", "abc", "ABC", false), "abc");  // a change of case only
  // The text shrinks from "aaaa" to "aaa", "aa" and "a"; a single pass would stop at "aa".
  EXPECT_EQ(ReplaceAll("aaaa", "aa", "a", false), "a");      // repeated from the start
  EXPECT_EQ(ReplaceAll("亅|x", "|", "/", false), "亅/x");
  // New texts that would make the repetition endless end after one pass.
  EXPECT_EQ(ReplaceAll("it's", "'", "''", false), "it''s");
  // The first pass gives "abbab", which contains "bab" again although "abba" does not, so looking
  // at the new text alone would not reveal the endless case.
  EXPECT_EQ(ReplaceAll("babb", "bab", "abba", false), "abbab");

  EXPECT_TRUE(IsLoopback("127.0.0.1"));
  EXPECT_FALSE(IsLoopback("127.0.0.1 "));
}

TEST_F(LibStrs, ButtonCaptionsAndVariants) {
  EXPECT_EQ(LocalizeButtonCaption("Yes"), "是(&Y)");
  EXPECT_EQ(LocalizeButtonCaption("NoToAll"), "全否(&o)");
  // Captions are matched with their letter case.
  EXPECT_EQ(LocalizeButtonCaption("yes"), "yes");
  EXPECT_EQ(LocalizeButtonCaption("Close"), "Close");
  EXPECT_EQ(VarIIf(true, 1, "b").AsInteger(), 1);
  EXPECT_EQ(VarIIf(false, 1, "b").AsString(), "b");
  EXPECT_TRUE(VarIsEmptyOrNull(Variant()));
  EXPECT_TRUE(VarIsEmptyOrNull(Variant::Null()));
  // An empty text is a value, neither Empty nor Null.
  EXPECT_FALSE(VarIsEmptyOrNull(Variant("")));
}

TEST_F(LibStrs, DatesInTheFiveKinds) {
  const TDateTime d = EncodeDate(2024, 3, 5);
  // Kinds 4 and 5 count years from 1911, so 2024 becomes 113. Of the separator "-." just the first
  // character is written, and an unknown kind gives "".
  struct Case {
    int kind;
    const char* sep;
    const char* text;
  } cases[] = {
      {1, "/", "2024/03/05"}, {2, "-.", "03-05-2024"}, {3, ".", "05.03.2024"},
      {4, "/", "113/03/05"},  {5, "/", "113/03/05"},   {1, "", "20240305"},
      {6, "/", ""},           {0, "/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DateToTextByKind(c.kind, c.sep, d), c.text) << c.kind;
  // 1915 is year 4: kind 4 pads it to two digits, kind 5 to three.
  EXPECT_EQ(DateToTextByKind(4, "/", EncodeDate(1915, 1, 2)), "04/01/02");
  EXPECT_EQ(DateToTextByKind(5, "/", EncodeDate(1915, 1, 2)), "004/01/02");
  EXPECT_EQ(DateToTextByKind(1, "/", 0), "");
  EXPECT_EQ(DateToTextByKind(1, "年", d), "2024年03年05");  // a double-byte separator stays whole
  EXPECT_EQ(DateTimeToTextByKind(4, "/", d + EncodeTime(9, 8, 7, 6)), "113/03/05 09:08:07:006");

  for (const Case& c : cases) {
    // Rows without a text or a separator cannot be read back and are left out.
    if (!*c.text || !*c.sep) continue;
    // Cut to the one character that was written, since reading takes the separator as a whole, as
    // the "<>" case below shows.
    AnsiString sep = AnsiString(c.sep).substr(0, 1);
    EXPECT_EQ(TextToDateByKind(c.text, c.kind, sep), d) << c.text;
  }
  EXPECT_EQ(TextToDateByKind("113/3/5", 4, "/"), d);
  EXPECT_EQ(TextToDateByKind(" 3 / 5 / 2024 ", 2, "/"), d);
  EXPECT_EQ(TextToDateByKind("2024/04/31", 1, "/"), EncodeDate(2024, 5, 1));  // runs on into May
  // A day may run past the end of its month, but not this far, and a month above 12 is refused
  // outright.
  for (const char* bad : {"2024/0/5", "2024/3", "", "  ", "2024/13/5", "2024/x/5", "2024/3/40000", "9999/12/32"})
    EXPECT_EQ(TextToDateByKind(bad, 1, "/"), 0) << bad;
  EXPECT_EQ(TextToDateByKind("2024/3/5", 6, "/"), 0);
  EXPECT_EQ(TextToDateByKind("2024<>3<>5", 1, "<>"), d);
}

TEST_F(LibStrs, EightDigitDatesAndStamps) {
  EXPECT_EQ(NormalizeDateText("3/5/2024", 2, "/"), "20240305");
  EXPECT_EQ(NormalizeDateText("113/3/5", 5, "/"), "20240305");
  EXPECT_EQ(NormalizeDateText("2024/13/40", 1, "/"), "20241340");  // not checked as a date
  EXPECT_EQ(NormalizeDateText("2024/3/5", 9, "/"), "20240305");    // taken as kind 1
  EXPECT_EQ(NormalizeDateText("20240305", 1, ""), "20240305");
  // A missing or zero part gives "0", not an empty text.
  EXPECT_EQ(NormalizeDateText("", 1, "/"), "0");
  EXPECT_EQ(NormalizeDateText("2024/00/05", 1, "/"), "0");
  EXPECT_EQ(NormalizeDateText("2024", 1, ""), "0");

  EXPECT_EQ(DateFromYYYYMMDD("20240305"), EncodeDate(2024, 3, 5));
  EXPECT_EQ(DateFromYYYYMMDD("2024035"), 0);
  EXPECT_EQ(DateFromYYYYMMDD("20240230"), 0);

  // An empty text passes as valid. The earliest date accepted is 1753/01/01, one day after the
  // rejected 17521231.
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"", true},           {"20240305", true},  {"17530101", true}, {"99991231", true},
      {"17521231", false},  {"20240230", false}, {"2024030", false},
      {"202412305", false},  // "2024/123/05" normalised: nine digits
      {"2024+1+5", false},  {"2024 3 5", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidYYYYMMDD(c.text), c.valid) << c.text;
  EXPECT_EQ(NormalizeDateText("2024/123/05", 1, "/"), "202412305");

  EXPECT_DOUBLE_EQ(DateTimeFromStamp("20240305140709123"), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 123));
  EXPECT_DOUBLE_EQ(DateTimeFromStamp("20240305"), EncodeDate(2024, 3, 5));
  // Eight zeros in place of the date mean a time alone, and the milliseconds may be left out.
  EXPECT_DOUBLE_EQ(DateTimeFromStamp("00000000140709"), EncodeTime(14, 7, 9, 0));
  // A bad date or a bad time makes the whole result 0; the good half is not kept.
  EXPECT_EQ(DateTimeFromStamp("20240230140709123"), 0);
  EXPECT_EQ(DateTimeFromStamp("20240305250000000"), 0);
  EXPECT_EQ(DateTimeFromStamp(""), 0);
}

TEST_F(LibStrs, RoundingIsHalfAwayFromZeroUnderAnyDecimalSeparator) {
  // Swaps the two separators, so a routine that goes through text with fixed separators would fail
  // in one of the rounds.
  for (char sep : {'.', ','}) {
    xkv::FormatSettings().DecimalSeparator = sep;
    xkv::FormatSettings().ThousandSeparator = sep == '.' ? ',' : '.';
    // The double nearest to 2.675 lies just below it, so rounding its exact binary value would
    // give 2.67.
    EXPECT_EQ(RoundFloat(2, 2.675), 2.68) << sep;
    // Rounding half to even would give 16384 here.
    EXPECT_EQ(RoundFloat(0, 16384.5), 16385) << sep;
    EXPECT_EQ(RoundFloat(0, -2.5), -3) << sep;
    EXPECT_EQ(RoundFloat(2, 0), 0) << sep;
    EXPECT_EQ(RoundFloat(2, 1234567.125), 1234567.13) << sep;
    EXPECT_EQ(RoundFloat(1, -0.05), -0.1) << sep;
    // The sum differs from 0.3 in its last bits, yet the two must compare as equal; a difference
    // of 0.0001 must not.
    EXPECT_EQ(CompareRoundedFloat(0.1 + 0.2, 0.3), 0) << sep;
    EXPECT_EQ(CompareRoundedFloat(1, 1.0001), -1) << sep;
    EXPECT_EQ(CompareRoundedFloat(2, 1), 1) << sep;
  }
}

TEST_F(LibStrs, DurationArithmetic) {
  // 10:30:00 is 37800 seconds and 00:45:30 is 2730, which makes 40530 or 11:15:30. Hours need at
  // least two digits, and the sign must be 1 or -1. Refused input gives 0 with "000:00:00",
  // whereas a computed zero is written "0000:00:00", so the text tells them apart.
  struct Case {
    const char *t1, *t2;
    int sign;
    long long seconds;
    const char* text;
  } cases[] = {
      {"010:30:00", "000:45:30", 1, 40530, "0011:15:30"},
      {"010:30:00", "000:45:30", -1, 35070, "0009:44:30"},
      {"10:30:00", "000:00:00", 1, 37800, "0010:30:00"},
      {"000:00:00", "001:00:00", -1, -3600, "-0001:00:00"},
      {"000:90:90", "000:00:00", 1, 5490, "0001:31:30"},
      {"010:30:00  ", "000:00:00", 1, 37800, "0010:30:00"},
      {"1000000:00:00", "000:00:01", 1, 3600000001LL, "1000000:00:01"},  // beyond 32 bits
      {"1:30:00", "000:00:00", 1, 0, "000:00:00"},
      {" 010:30:00", "000:00:00", 1, 0, "000:00:00"},
      {"010:30:00", "000:00:00", 2, 0, "000:00:00"},
      {"01030:000", "000:00:00", 1, 0, "000:00:00"},
      {"0103000::", "000:00:00", 1, 0, "000:00:00"},
      {"99999999999999999:00:00", "000:00:00", 1, 0, "000:00:00"},  // beyond 64 bits
  };
  for (const Case& c : cases) {
    Variant r = AddDurationText(c.t1, c.t2, c.sign);
    EXPECT_EQ(r[0].AsInt64(), c.seconds) << c.t1 << " " << c.sign;
    EXPECT_EQ(r[1].AsString(), c.text) << c.t1 << " " << c.sign;
  }
  EXPECT_EQ(SecondsToDurationText(-3661), "-0001:01:01");
  EXPECT_EQ(SecondsToDurationText(0), "0000:00:00");
  EXPECT_EQ(SecondsToDurationText(360000), "0100:00:00");
  // The lowest 64-bit value has no positive counterpart, so the routine must not simply negate it
  // before splitting.
  EXPECT_EQ(SecondsToDurationText(INT64_MIN), "-2562047788015215:30:08");
}

TEST_F(AlertLog, FileNamesAndLineFormat) {
  ASSERT_EQ(GetInstallPath(), folder_.Path());
  xkv::FormatSettings().DateSeparator = '-';
  xkv::FormatSettings().TimeSeparator = '.';
  EXPECT_TRUE(WriteAlertLog("Radical", "first", "D"));
  EXPECT_TRUE(WriteAlertLog("Radical", "中文 second", "D"));
  AnsiString text = folder_.Read("Log/Alert_Radical_" + Today("YYYYMMDD") + ".log");
  // Two prefixes of 26 bytes, 5 bytes for "first", 11 for the second text with its two double-byte
  // characters, and two line ends of 2 bytes make 72.
  ASSERT_EQ(text.size(), 2 * 26 + 5 + 11 + 4) << text;
  // [YYYY-MM-DD hh.nn.ss.zzz] with the system's separators.
  EXPECT_EQ(text.substr(0, 1) + text.substr(11, 1) + text.substr(24, 2), "[ ] ");
  EXPECT_EQ(text.substr(5, 1) + text.substr(8, 1) + text.substr(14, 1) + text.substr(17, 1) + text.substr(20, 1), "--...");
  EXPECT_EQ(text.substr(26, 7), "first\r\n");
  EXPECT_EQ(text.substr(text.size() - 13), "中文 second\r\n");

  // The period sets how much of the date goes into the name, and an unknown one such as "W" counts
  // as "D". A name that contains a dot gets no ".log".
  struct Case {
    const char *name, *period;
    AnsiString file;
  } cases[] = {
      {"knlBase-103", "M", "Alert_knlBase-103_" + Today("YYYYMM") + ".log"},
      {"Class knlRadical-311", "Y", "Alert_Class knlRadical-311_" + Today("YYYY") + ".log"},
      {"a.txt", "D", "Alert_a.txt_" + Today("YYYYMMDD")},
      {"W", "W", "Alert_W_" + Today("YYYYMMDD") + ".log"},
      {"../up", "D", "Alert_.._up_" + Today("YYYYMMDD")},  // stays in the Log folder
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(WriteAlertLog(c.name, "x", c.period)) << c.name;
    EXPECT_TRUE(xkv::FileExists(folder_ / ("Log/" + c.file))) << c.file;
  }
}

TEST_F(AlertLog, AnUnwritableFolderGivesFalse) {
  // The install path is a file, so the log folder cannot be created below it.
  registry_.WriteOrkestelKey(folder_.Write("file-not-folder", "x"));
  EXPECT_FALSE(WriteAlertLog("Radical", "x", "D"));
}

TEST_F(AlertLog, InstallPathComesFromClientElseServerPath) {
  registry_.WriteOrkestelKey("", "/srv/orkestel/");
  EXPECT_EQ(GetInstallPath(), "/srv/orkestel/");
  registry_.WriteOrkestelKey("/opt/client/", "/srv/orkestel/");
  EXPECT_EQ(GetInstallPath(), "/opt/client/");
  registry_.WriteOrkestelKey("");
  EXPECT_EQ(GetInstallPath(), "");
  // A ClientPath under another key must not be picked up.
  folder_.Write("registry.ini", "[HKEY_LOCAL_MACHINE\\Software\\Other]\nClientPath=/x/\n");
  EXPECT_EQ(GetInstallPath(), "");
}

TEST_F(LibStrs, TextsConvertBetweenCodePages) {
  const AnsiString gbk = "中文";
  EXPECT_EQ(WideToAnsiCP(u"中文", 936), gbk);
  const AnsiString big5 = WideToAnsiCP(u"中文", 950);
  EXPECT_EQ(big5, "\xA4\xA4\xA4\xE5");
  EXPECT_EQ(AnsiToWideCP(big5, 950), u"中文");
  EXPECT_EQ(AnsiToWideCP(gbk, 936), u"中文");
  EXPECT_EQ(AnsiToWideCP("", 950), u"");
  // A code page the system cannot convert falls back to the system code page.
  EXPECT_EQ(WideToAnsiCP(u"中文", 1250), gbk);
  EXPECT_EQ(AnsiToWideCP(gbk, 1250), u"中文");
}

TEST_F(LibStrs, VariantsConvertTheirWideTexts) {
  const AnsiString big5 = WideToAnsiCP(u"中", 950);
  EXPECT_EQ(VarWideToAnsi(Variant(u"中"), 950).VarType(), xkv::varString);
  EXPECT_EQ(VarWideToAnsi(Variant(u"中"), 950).AsString(), big5);
  // The 8-bit text is first widened by the system code page, so its GBK bytes end up as BIG5.
  EXPECT_EQ(VarWideToAnsi(Variant("中"), 950).AsString(), big5);  // taken as wide first
  EXPECT_EQ(VarAnsiToWide(Variant(big5), 950).VarType(), xkv::varOleStr);
  EXPECT_EQ(VarAnsiToWide(Variant(big5), 950).AsWideString(), u"中");
  EXPECT_TRUE(VarWideToAnsi(Variant::Null(), 950).IsNull());
  EXPECT_EQ(VarWideToAnsi(Variant(5), 950).AsInteger(), 5);

  // A one-dimensional array inside another is converted too, down to its own wide elements.
  Variant nested = xkv::VarArrayOf({Variant(u"中"), Variant("中"), Variant(7)});
  Variant row = xkv::VarArrayOf({Variant(u"中"), nested});
  Variant out = VarWideToAnsi(row, 950);
  EXPECT_EQ(out[0].AsString(), big5);
  EXPECT_EQ(out[1][0].VarType(), xkv::varString);
  EXPECT_EQ(out[1][0].AsString(), big5);
  EXPECT_EQ(out[1][1].AsString(), "中");  // 8-bit elements stay as they are
  EXPECT_EQ(out[1][2].AsInteger(), 7);
  EXPECT_EQ(row[0].VarType(), xkv::varOleStr);  // the input is unchanged

  Variant grid = xkv::VarArrayCreate({{0, 1}, {0, 1}});
  grid.At({1, 1}) = Variant(u"中");
  grid.At({0, 1}) = nested;
  Variant g = VarWideToAnsi(grid, 950);
  EXPECT_EQ(g.At({1, 1}).AsString(), big5);
  EXPECT_EQ(g.At({0, 1})[0].VarType(), xkv::varOleStr);  // no recursion in two dimensions

  Variant cube = xkv::VarArrayCreate({{0, 0}, {0, 0}, {0, 0}});
  cube.At({0, 0, 0}) = Variant(u"中");
  // Arrays of three dimensions come back unconverted.
  EXPECT_EQ(VarWideToAnsi(cube, 950).At({0, 0, 0}).VarType(), xkv::varOleStr);

  // Wide elements are re-read: their system-code-page bytes taken as BIG5.
  Variant wide = xkv::VarArrayOf({Variant(xkv::AnsiToWide(big5, 936)), Variant(big5)});
  Variant w = VarAnsiToWide(wide, 950);
  EXPECT_EQ(w[0].AsWideString(), u"中");
  EXPECT_EQ(w[1].VarType(), xkv::varString);
}

namespace {
// Has the parameters of WideCharToMultiByte so that it can take the place of that function
// pointer.
int Failing(xkv::UINT, xkv::DWORD, const char16_t*, int, char*, int, const char*, int*) {
  throw xkv::EConvertError("conversion failed");
}
}  // namespace

TEST_F(AlertLog, FailedVariantConversionsAreLoggedAndReturnTheCopy) {
  auto saved = xkv::WideCharToMultiByte;
  xkv::WideCharToMultiByte = Failing;
  Variant out = VarWideToAnsi(Variant(u"abc"), 950);
  // Put back before the checks, since the pointer is shared by the whole process and later
  // conversions would throw as well.
  xkv::WideCharToMultiByte = saved;
  EXPECT_EQ(out.VarType(), xkv::varOleStr);
  EXPECT_EQ(out.AsWideString(), u"abc");
  AnsiString log = folder_.Read("Log/Alert_libstrs_" + Today("YYYYMMDD") + ".log");
  EXPECT_NE(log.find("] LINE[2735] conversion failed\r\n"), AnsiString::npos) << log;
}
