// Runtime helpers: Format, float texts with half-away rounding under any FormatSettings, date
// formatting and reading, multibyte-aware text routines on GBK and BIG5, files and folders.
#include <gtest/gtest.h>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "support/TempFolder.h"

using namespace xkv;

namespace {

// Restores the process settings after a test changes them.
class SettingsGuard : public ::testing::Test {
protected:
  // The framework calls this after a failed assertion too, so changed separators or code pages do
  // not leak into the next test.
  void TearDown() override {
    FormatSettings() = saved_;
    SetACP(acp_);
  }
  // The framework makes a new fixture object for each test, so these initializers take the
  // settings before the test body can change them.
  TFormatSettings saved_ = FormatSettings();
  UINT acp_ = GetACP();
};

using FormatTest = SettingsGuard;
using FloatTest = SettingsGuard;
using DateTest = SettingsGuard;
using AnsiTest = SettingsGuard;

// A Tuesday afternoon. Month 3 and minute 7 differ, so a format that takes one for the other
// shows.
TDateTime Stamp() { return EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 123); }

AnsiString Pad2(int value) { return Format("%.2d", {value}); }

}  // namespace

TEST_F(FormatTest, SpecifiersFollowTheOriginal) {
  // An index also moves the position for the specifiers after it: in "%2:s %0:s %s" the last one
  // continues behind argument 0 and takes "b". The star in "%*d" takes its width, 4, from the
  // arguments before the value 7.
  struct Case {
    const char* format;
    VariantArgs args;
    const char* expected;
  } cases[] = {
      {"%d", {5}, "5"},
      {"%.3d", {-5}, "-005"},
      {"%5d|%-5d|", {42, 42}, "   42|42   |"},
      {"%2:s %0:s %s", {"a", "b", "c"}, "c a b"},
      {"%*d", {4, 7}, "   7"},
      {"%x %.4x", {255, 255}, "FF 00FF"},
      {"%u", {-1}, "4294967295"},
      {"%x|%x", {-1, static_cast<long long>(-1)}, "FFFFFFFF|FFFFFFFFFFFFFFFF"},  // an Int64 shows 64 bits
      {"%d", {static_cast<long long>(1) << 40}, "1099511627776"},
      {"%.1s|%s", {"abc", "中文"}, "a|中文"},
      {"%.2f", {2.675}, "2.67"},   // the stored value is below 2.675
      {"%.1f", {0.25}, "0.3"},     // an exact half rounds away from zero
      {"%.0f", {-2.5}, "-3"},
      {"%f", {1.0}, "1.00"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%.3e", {-0.000123456}, "-1.23E-004"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%m", {Variant::FromCurrency(-1234.5)}, "($1,234.50)"},
      {"%g", {0.5}, "0.5"},
      {"100%%", {}, "100%"},
      {"EDBEngineError Error %.2d: Code: %d, Message: %s", {1, 10024, "x"}, "EDBEngineError Error 01: Code: 10024, Message: x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.args), c.expected) << c.format;
}

TEST_F(FormatTest, CurrencyArgumentsRoundTheirExactDigitsHalfAwayFromZero) {
  // The amounts are in ten-thousandths: 10150 is exactly 1.015 and gives 1.02, while the nearest
  // double lies just below the tie and would give 1.01. With %e the precision counts all mantissa
  // digits, so 2.675 at precision 2 is 2.7E+000.
  struct Case {
    const char* format;
    Int64 scaled;
    const char* expected;
  } cases[] = {
      {"%m", 26750, "$2.68"},         {"%m", 10150, "$1.02"},       {"%.2f", 2850, "0.29"},
      {"%m", 1000050, "$100.01"},     {"%.3f", 10005, "1.001"},     {"%m", -26750, "($2.68)"},
      {"%.2f", -26750, "-2.68"},      {"%n", 12345650, "1,234.57"}, {"%f", 49, "0.00"},
      {"%.4f", INT64_MAX, "922337203685477.5807"},                  {"%.2e", 26750, "2.7E+000"},
      {"%g", INT64_MIN, "-922337203685478"},                        {"%.0m", -5000, "($1)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Format(c.format, {Variant::FromCurrency(Currency::FromScaled(c.scaled))}), c.expected)
        << c.format << " " << c.scaled;
}

TEST(Integers, HexTextsHaveTheWidthOfTheirType) {
  // The argument's type picks the width: -1 as an Integer has eight digits, and as an Int64 below
  // it has sixteen. The digit count asked for only ever adds zeros.
  EXPECT_EQ(IntToHex(-1, 4), "FFFFFFFF");
  EXPECT_EQ(IntToHex(static_cast<Integer>(0x80004005), 8), "80004005");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(Int64{-1}, 4), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(Int64{0x123456789}, 4), "123456789");
  EXPECT_EQ(IntToHex(1, 20), "00000000000000000001");  // Digits is a minimum, beyond the type's width too
  // The padding is zeros even for a negative value; the sign is not extended past 64 bits.
  EXPECT_EQ(IntToHex(Int64{-1}, 18), "00FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(10, -3), "A");
}

TEST(Integers, StrToIntReadsLikeTheOriginal) {
  // A leading blank is accepted and a trailing one is not. Hexadecimal texts are read as a 32-bit
  // pattern, so $FFFFFFFF is -1, and $100000000 fails because it needs a 33rd bit.
  struct Case {
    const char* text;
    bool valid;
    Integer value;
  } cases[] = {
      {" 12", true, 12},          {"12 ", false, 0},   {"+7", true, 7},
      {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0},
      {"$FFFFFFFF", true, -1},    {"$80004005", true, static_cast<Integer>(0x80004005)},
      {"0x7f", true, 127},        {"-$1", true, -1},   {"$100000000", false, 0},
      {"", false, 0},             {"1 2", false, 0},   {"$", false, 0},
  };
  for (const Case& c : cases) {
    Integer v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  // Eight hexadecimal digits do not reach the sign bit of an Int64, so this stays positive, unlike
  // the same text read by TryStrToInt.
  EXPECT_EQ(StrToInt64("$FFFFFFFF"), 0xFFFFFFFFLL);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

TEST_F(FormatTest, MismatchedOrMissingArgumentsRaise) {
  EXPECT_THROW(Format("%d", {"x"}), EConvertError);
  EXPECT_THROW(Format("%s", {1}), EConvertError);
  // The argument is an integer, and %f does not convert it; the 1.0 in the table above is
  // accepted.
  EXPECT_THROW(Format("%f", {1}), EConvertError);
  EXPECT_THROW(Format("%d %d", {1}), EConvertError);
  EXPECT_THROW(Format("%q", {1}), EConvertError);
}

TEST_F(FloatTest, FloatToStrUsesFifteenDigitsAndTheDecimalSeparator) {
  // The switch to an exponent depends on size: 123456789012345 has 15 integer digits and is
  // written out, 1e15 has 16 and becomes 1E15. On the small side 0.0001 is written out and 0.00001
  // is not. The fifteen digits also hide the error in 0.1 + 0.2.
  struct Case {
    double value;
    const char* expected;
  } cases[] = {
      {0.1 + 0.2, "0.3"},  {1e15, "1E15"},    {123456789012345.0, "123456789012345"},
      {0.0001, "0.0001"},  {0.00001, "1E-5"}, {-1.5, "-1.5"},
      {0, "0"},            {1.5e-7, "1.5E-7"}, {16384.5, "16384.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.expected) << c.value;
  FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(FloatToStr(-1.5), "-1,5");
}

TEST_F(FloatTest, FloatToStrFAndFormatFloatRoundHalfAwayFromZero) {
  EXPECT_EQ(FloatToStrF(1234.5678, ffFixed, 15, 2), "1234.57");
  EXPECT_EQ(FloatToStrF(1234.5678, ffNumber, 15, 2), "1,234.57");
  EXPECT_EQ(FloatToStrF(16384.5, ffFixed, 15, 0), "16385");
  EXPECT_EQ(FloatToStrF(-16384.5, ffFixed, 15, 0), "-16385");
  EXPECT_EQ(FloatToStrF(-0.001, ffFixed, 15, 2), "0.00");
  // In the exponent form the 4 counts mantissa digits, as in 1.500, and the 2 sets the digits of
  // the exponent.
  EXPECT_EQ(FloatToStrF(1.5, ffExponent, 4, 2), "1.500E+00");
  // The section is chosen after rounding: 0.04 under "0.0;-0.0;'nil'" shows as zero and so takes
  // the third section. 1e17 has 18 integer digits and still follows its format, while 1e18 has 19
  // and falls back to the general form.
  struct Case {
    const char* format;
    double value;
    const char* expected;
  } cases[] = {
      {"0.00", 2.5, "2.50"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0", 0, "0"},
      {"#.##", 0.5, ".5"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.00", -0.001, "0.00"},  // no sign on a value that rounds to zero
      {"#,##0.0", -0.04, "0.0"},
      {"000", 7, "007"},
      {"0.00;(0.00)", -1.5, "(1.50)"},
      {"0.00;(0.00);zero", 0, "zero"},
      {"0.0;-0.0;'nil'", 0.04, "nil"},
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.0e-0", 0.00125, "1.3e-3"},
      {"'$'#,##0", 1234, "$1,234"},
      {"0E+0 00", 5, "5E+0 "},   // digit placeholders after the exponent get no digits
      {"E+0 0", 5, "E+0 5"},
      {"", 1.5, "1.5"},
      {"#.###E-0", 1234, "1.234E3"},
      {"#.###E-0", 0.5, "5E-1"},
      {"#.###E-0", 0, "0E0"},      // a mantissa has at least one digit
      {"0.0.0", 1.234, "1.23"},    // points after the first are ignored
      {"#,##0.0.#", 1234.56, "1,234.56"},
      {"#,##0", 1e18, "1E18"},     // beyond 18 integer digits: general format
      {"0", 1e20, "1E20"},
      {"0.00;(0.00)", -1e20, "-1E20"},
      {"0", 1e17, "100000000000000000"},
      {"0.00E+00", 1e20, "1.00E+20"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.format, c.value), c.expected) << c.format;
}

TEST_F(FloatTest, ANulThousandSeparatorGroupsNothing) {
  // The NUL means no grouping, and it must not be written into the text either: an embedded NUL
  // would make the strings differ in length and fail the comparison.
  FormatSettings().ThousandSeparator = '\0';
  const AnsiString texts[][2] = {
      {FloatToStrF(1234567, ffNumber, 15, 0), "1234567"},
      {FormatFloat("#,##0.00", 1234567), "1234567.00"},
      {Format("%n", {1234567.5}), "1234567.50"},
      {CurrToStrF(1234567, ffCurrency, 0), "$1234567"},
  };
  for (const auto& t : texts) EXPECT_EQ(t[0], t[1]);
}

TEST_F(FloatTest, CommaDecimalSettingsAreUsedBothWays) {
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  EXPECT_EQ(Format("%.2f", {1234.5}), "1234,50");
  EXPECT_EQ(Format("%n", {1234.5}), "1.234,50");
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1.234,50");
  EXPECT_DOUBLE_EQ(StrToFloat("0,5"), 0.5);
  EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(2.675)), 2.675);
  // The decimal separator is a comma here, so the point is refused and not taken as a second way
  // to write it.
  EXPECT_THROW(StrToFloat("0.5"), EConvertError);
}

TEST_F(FloatTest, StrToFloatAcceptsOnlyNumbers) {
  EXPECT_DOUBLE_EQ(StrToFloat(" -1.5E3 "), -1500);
  EXPECT_DOUBLE_EQ(StrToFloat("+.5"), 0.5);
  // Several of these, such as "0x10" and "inf", are numbers to the C library's strtod, yet are
  // refused here. The last two are out of a double's range and are refused too, not turned into 0
  // or infinity.
  for (const char* bad : {"", "1e", "0x10", "1,5", "abc", "1..2", "++1", "inf", "1e-400", "1e400"}) {
    double v;
    EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
  }
}

TEST_F(DateTest, FormatDateTimeSpecifiers) {
  // The meaning of m depends on what stands before it: after an hour it gives the minutes, so
  // hh:mm is 14:07, and elsewhere it gives the month. An am/pm mark turns the hour to the 12-hour
  // clock, even when it follows the hour.
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"yyyy/mm/dd hh:nn:ss:zzz", "2024/03/05 14:07:09:123"},
      {"YYYY/MM/DD hh:nn:ss:zzz", "2024/03/05 14:07:09:123"},
      {"yyyymmdd", "20240305"},
      {"YYYYMM", "202403"},
      {"d/m/yy", "5/3/24"},
      {"hh:mm", "14:07"},
      {"h:nn am/pm", "2:07 pm"},
      {"h AMPM", "2 PM"},
      {"A/P", "P"},
      {"ddd dddd mmm mmmm", "Tue Tuesday Mar March"},
      {"c", "2024/03/05 14:07:09"},
      {"ddddd|t|tt", "2024/03/05|14:07|14:07:09"},
      {"'yyyy'yyyy \"at\" hh", "yyyy2024 at 14"},
      {"yyyy塵mm乤d", "2024塵03乤5"},  // trail bytes 'm' and 'a' stay literal
      // A run of one letter is one specifier, however long.
      {"yyy|yyyyy", "2024|2024"},
      {"mmmmm|hhh|h:mmm|nnn|sss", "March|14|14:07|07|09"},
      {"ddddddd", "2024/03/05"},
      {"z|zz|zzzz", "123|123|123"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, Stamp()), c.expected) << c.format;

  // The slash and colon in a format stand for the configured separators, so the same format now
  // gives other characters.
  FormatSettings().DateSeparator = '-';
  FormatSettings().TimeSeparator = '.';
  EXPECT_EQ(FormatDateTime("YYYY/MM/DD hh:nn:ss:zzz", Stamp()), "2024-03-05 14.07.09.123");
  // A value with no time part is written as a date alone.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "2024-03-05");
  EXPECT_EQ(DateTimeToStr(Stamp()), "2024-03-05 14.07.09");
}

TEST_F(DateTest, TimesRoundToTheNearestMillisecondIntoTheNextDay) {
  const TDateTime day = EncodeDate(2024, 3, 5);
  // 0.999999999 of a day is 86399.9999 seconds, which rounds to a full day, so the date and the
  // weekday have to move on as well. 0.99999999 is 86399.99914 seconds and stays at .999. In a
  // negative value the fraction still counts forward from midnight: -1.999999999 is the end of
  // 1899/12/29 and rounds to 1899/12/30.
  struct Case {
    TDateTime value;
    const char* expected;
  } cases[] = {
      {0.999999999, "1899/12/31 00:00:00.000 Sun"},
      {day + 0.999999999, "2024/03/06 00:00:00.000 Wed"},
      {day + 0.99999999, "2024/03/05 23:59:59.999 Tue"},
      {day + 0.4999999999, "2024/03/05 12:00:00.000 Tue"},
      {-1.999999999, "1899/12/30 00:00:00.000 Sat"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss.zzz ddd", c.value), c.expected) << c.value;
  Word h, n, s, ms;
  DecodeTime(day + 0.999999999, h, n, s, ms);
  // The four parts are unsigned, so their sum is zero only when each of them is zero.
  EXPECT_EQ(h + n + s + ms, 0);
}

TEST_F(DateTest, StrToDateFollowsTheShortDateOrder) {
  EXPECT_EQ(StrToDate("2024/3/5"), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDate(" 2024 / 03 / 05 "), EncodeDate(2024, 3, 5));
  Word y, m, d;
  DecodeDate(Date(), y, m, d);
  // A date without a year gets the current one, so the expected value is built from today's date
  // and not from a fixed year.
  EXPECT_EQ(StrToDate("3/5"), EncodeDate(y, 3, 5));
  EXPECT_EQ(StrToDate("24/3/5"), EncodeDate(y / 100 * 100 + 24, 3, 5));
  EXPECT_EQ(StrToDate("2024/03/05/"), EncodeDate(2024, 3, 5));  // one trailing separator is skipped
  EXPECT_DOUBLE_EQ(StrToDateTime("2024/03/05/ 14:07"), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 0, 0));
  // The trailing separator is allowed once, and only after all three parts: "2024/3/5//" and
  // "3/5/" both fail. The dash fails because the configured separator is a slash.
  for (const char* bad : {"2024/2/30", "2024-3-5", "abc", "2024/3/5/1", "", "2024/13/1", "2024/3/5//", "3/5/"})
    EXPECT_THROW(StrToDate(bad), EConvertError) << bad;

  // The order of the parts comes from this setting alone; 3/5 here and 5/3 below name the same
  // day.
  FormatSettings().ShortDateFormat = "mm/dd/yyyy";
  EXPECT_EQ(StrToDate("3/5/2024"), EncodeDate(2024, 3, 5));
  FormatSettings().ShortDateFormat = "dd/mm/yyyy";
  EXPECT_EQ(StrToDate("5/3/2024"), EncodeDate(2024, 3, 5));
}

TEST_F(DateTest, TwoDigitYearsFallInTheCenturyWindow) {
  Word current, m, d;
  DecodeDate(Date(), current, m, d);
  FormatSettings().ShortDateFormat = "yy/mm/dd";
  for (int window : {50, 0, 10}) {
    FormatSettings().TwoDigitYearCenturyWindow = window;
    // With a window of 0 the years stay in the current century; otherwise the hundred years start
    // that many years before the current one.
    const int first = window ? current - window : current / 100 * 100;  // the window's first year
    for (int yy : {0, 1, 20, 25, 49, 50, 51, 75, 76, 80, 99}) {
      // This finds the one year in the window that ends in yy. If first is 1976, 80 gives 1976 + 4
      // = 1980, and 75 gives -1, made 99 by adding 100, so 2075. Without that addition the
      // remainder would stay negative and the year would fall before the window.
      const int expected = first + ((yy - first % 100) % 100 + 100) % 100;
      Word y;
      // Pad2 keeps the year at two digits, so 0 is read from "00" and 1 from "01".
      DecodeDate(StrToDate(Pad2(yy) + "/3/5"), y, m, d);
      EXPECT_EQ(y, expected) << window << " " << yy;
    }
  }
  // The loop leaves the window at 10, so fresh settings are needed to check the default.
  FormatSettings() = TFormatSettings();
  EXPECT_EQ(FormatSettings().TwoDigitYearCenturyWindow, 50);
}

TEST_F(DateTest, StrToTimeAndDateTime) {
  EXPECT_DOUBLE_EQ(StrToTime("14:07:09"), EncodeTime(14, 7, 9, 0));
  EXPECT_DOUBLE_EQ(StrToTime("2:07 PM"), EncodeTime(14, 7, 0, 0));
  EXPECT_DOUBLE_EQ(StrToTime("12:00 am"), 0);
  // With an am/pm mark the hour has to fit the 12-hour clock, so 13 is refused and not read as 1
  // PM.
  EXPECT_THROW(StrToTime("13:00 PM"), EConvertError);
  EXPECT_THROW(StrToTime("24:00"), EConvertError);
  EXPECT_DOUBLE_EQ(StrToDateTime("2024/3/5 14:07"), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 0, 0));
  // A text without a date gives the bare fraction of a day, with a date part of zero.
  EXPECT_DOUBLE_EQ(StrToDateTime("14:07"), EncodeTime(14, 7, 0, 0));
  EXPECT_THROW(StrToDateTime("2024/3/5 x"), EConvertError);
}

TEST_F(AnsiTest, GbkTrailBytesAreNeverMatchedOrChanged) {
  const AnsiString bar = "亅|";  // 0x81 0x7C, then "|"
  ASSERT_EQ(bar.size(), 3u);
  EXPECT_EQ(Pos("|", bar), 2);
  EXPECT_EQ(AnsiPos("|", bar), 3);
  // An empty search text is never found; the result is 0, not the first position.
  EXPECT_EQ(AnsiPos("", bar), 0);

  const AnsiString lower = "乤a";  // 0x81 0x61, then "a"
  EXPECT_EQ(AnsiUpperCase(lower), "乤A");
  // The byte routine turns the trail byte 0x61 into 0x41, which makes another character of it.
  // AnsiUpperCase skips the pair whole.
  EXPECT_NE(UpperCase(lower).substr(0, 2), "乤");
  EXPECT_EQ(AnsiLowerCase("丄A"), "丄a");  // 0x81 0x41 keeps its trail byte
  EXPECT_EQ(CompareText("乤", "丄"), 0);     // the byte routine folds the trail byte
  EXPECT_NE(AnsiCompareText("乤", "丄"), 0);
  EXPECT_EQ(AnsiCompareText("Abc乤", "aBC乤"), 0);
  EXPECT_LT(AnsiCompareText("abc", "ABD"), 0);
  // The order is not that of the byte values, where "A" comes before "a". Case only decides
  // between equal letters, so "A" still comes before "b" on the next line.
  EXPECT_LT(AnsiCompareStr("a", "A"), 0);
  EXPECT_LT(AnsiCompareStr("A", "b"), 0);
  EXPECT_TRUE(AnsiSameText("ABC", "abc"));
}

TEST_F(AnsiTest, Big5TrailBytesAreNeverMatched) {
  // This has to come before the conversion, since WideToAnsi without a code page uses that of the
  // process.
  SetACP(CP_BIG5);
  const AnsiString text = WideToAnsi(u"功能\\x");  // 功 is 0xA5 0x5C
  ASSERT_EQ(text.size(), 6u);
  // The byte search stops inside the first character, at its trail byte. AnsiPos steps over both
  // pairs and finds the real backslash at 5.
  EXPECT_EQ(Pos("\\", text), 2);
  EXPECT_EQ(AnsiPos("\\", text), 5);
}

TEST_F(AnsiTest, QuotedTexts) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  // The position counts from zero and is moved by the call: it starts on the opening quote and
  // ends just behind the closing one, on the comma at index 6. The doubled quote inside counts as
  // two characters there but gives one in the result.
  size_t pos = 0;
  EXPECT_EQ(AnsiExtractQuotedStr("\"a\"\"b\",c", pos, '"'), "a\"b");
  EXPECT_EQ(pos, 6u);
}

TEST(Files, ForceDirectoriesAndAppendTextLine) {
  testsupport::TempFolder dir;
  AnsiString deep = dir / "a/b/c";
  EXPECT_FALSE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  // A folder does not count as a file, although the path exists.
  EXPECT_FALSE(FileExists(deep));
  EXPECT_THROW(ForceDirectories(""), EInOutError);

  AnsiString file = deep + "/log.txt";
  EXPECT_TRUE(AppendTextLine(file, "one"));
  EXPECT_TRUE(AppendTextLine(file, "二"));
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(dir.Read("a/b/c/log.txt"), "one\r\n二\r\n");
  // The missing folder is not created for the file, and the failure comes back as false, not as an
  // exception.
  EXPECT_FALSE(AppendTextLine(dir / "missing/log.txt", "x"));
  EXPECT_FALSE(AppendTextLine(deep, "x"));  // a folder
}

TEST(Environment, UserNameAndTempPath) {
  EXPECT_FALSE(GetUserName().empty());
  AnsiString temp = GetTempPath();
  // This has to stop the test, because calling back() on an empty string is undefined.
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '/');
  EXPECT_TRUE(DirectoryExists(temp));
}
