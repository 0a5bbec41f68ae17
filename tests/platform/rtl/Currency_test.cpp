// Currency: exact sums, texts and conversions; a double stored into it is rounded half to even.
#include "platform/rtl/Currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

using namespace xkv;

namespace {
// The tests check Currency mostly through Scaled(), the amount as an Int64 count of
// ten-thousandths, so 19.99 is 199900. Doubles, texts, products and quotients are rounded to that
// unit half to even, while CurrToStrF drops decimals for display half away from zero. Results
// outside the Int64 range raise an exception or, in TryStrToCurr, return false. Variants have to
// carry the same integer through unchanged.
constexpr Int64 kMaxScaled = std::numeric_limits<Int64>::max();
constexpr Int64 kMinScaled = std::numeric_limits<Int64>::min();
}  // namespace

TEST(Currency, SumsOfDecimalsAreExact) {
  Currency sum;
  // Each 0.1 becomes exactly 1000 units before it is added, so ten of them make 10000. Summed as
  // doubles they would give 0.9999999999999999.
  for (int i = 0; i < 10; ++i) sum += 0.1;
  EXPECT_EQ(sum, Currency(1));
  EXPECT_EQ(sum.Scaled(), 10000);
  Variant total = Variant::FromCurrency(0);
  for (int i = 0; i < 10; ++i) total = Variant::FromCurrency(total.AsCurrency() + Variant::FromCurrency(0.1).AsCurrency());
  EXPECT_EQ(total.AsString(), "1");
}

TEST(Currency, StoringADoubleRoundsToFourDecimalsHalfToEven) {
  // The ties are fractions that a double holds exactly: 0.09375 is 937.5 units and goes up to 938,
  // while 0.15625 is 1562.5 and goes down to 1562. 0.00016 is 1.6 units, no tie, and becomes 2.
  struct Case {
    double value;
    Int64 scaled;
  } cases[] = {
      {19.99, 199900},   {0.1, 1000},       {-19.99, -199900}, {0.03125, 312},  // 312.5: to even
      {0.09375, 938},    {-0.03125, -312},  {0.15625, 1562},   {0.00016, 2},
      {922337203685477.0, 9223372036854770000},
  };
  for (const Case& c : cases) EXPECT_EQ(Currency(c.value).Scaled(), c.scaled) << c.value;
  // 1e15 would need 1e19 units, more than the Int64 maximum of about 9.22e18. NaN and infinity
  // have no scaled value at all.
  for (double bad : {1e15, -1e15, std::nan(""), HUGE_VAL}) EXPECT_THROW((void)Currency{bad}, EInvalidOp) << bad;
}

TEST(Currency, ArithmeticRoundsHalfToEvenAndChecksItsRange) {
  EXPECT_EQ(Currency(1.5) * Currency(1.5), Currency(2.25));
  EXPECT_EQ((Currency::FromScaled(1) * Currency(0.5)).Scaled(), 0);  // 0.00005: to even
  EXPECT_EQ((Currency::FromScaled(3) * Currency(0.5)).Scaled(), 2);   // 0.00015: to even
  EXPECT_EQ(Currency(10) / Currency(3), Currency(3.3333));
  // The quotient is -6666.67 units, which rounds to -6667.
  EXPECT_EQ(Currency(-2) / Currency(3), Currency(-0.6667));
  EXPECT_EQ(Currency(5) - Currency(7.25), Currency(-2.25));
  EXPECT_THROW(Currency(1) / Currency(), EZeroDivide);
  EXPECT_THROW(Currency::FromScaled(kMaxScaled) + Currency::FromScaled(1), EInvalidOp);
  EXPECT_THROW(Currency(1e14) * Currency(100), EInvalidOp);
  // The lowest Int64 has no positive counterpart, so negating it has to raise instead of wrapping
  // round.
  EXPECT_THROW(-Currency::FromScaled(kMinScaled), EInvalidOp);
  EXPECT_LT(Currency(-0.0001), Currency());
  EXPECT_EQ(Currency(2.5).Round(), 2);
  EXPECT_EQ(Currency(3.5).Round(), 4);
  EXPECT_EQ(Currency(-2.5).Round(), -2);
}

TEST(Currency, TextsShowEveryDecimalAndNoMore) {
  // The two extremes have 19 digits, more than a double can keep, so they come out right only if
  // the text is made from the integer.
  struct Case {
    Currency value;
    const char* text;
  } cases[] = {
      {19.99, "19.99"},
      {0.1, "0.1"},
      {-1234.5, "-1234.5"},
      {0, "0"},
      {Currency::FromScaled(1), "0.0001"},
      {Currency::FromScaled(kMaxScaled), "922337203685477.5807"},
      {Currency::FromScaled(kMinScaled), "-922337203685477.5808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CurrToStr(c.value), c.text);
    EXPECT_EQ(Variant::FromCurrency(c.value).AsString(), c.text);
    EXPECT_EQ(StrToCurr(c.text), c.value) << c.text;  // every text reads back
  }
}

TEST(Currency, FormattedTextsRoundTheExactValue) {
  // The third value is the number of decimals for the fixed, number and currency forms; the
  // exponent form shows 18 decimals although 2 are asked for. 26750 units are exactly 2.675, a
  // true tie, and so give 2.68.
  struct Case {
    Currency value;
    TFloatFormat format;
    int digits;
    const char* text;
  } cases[] = {
      {1234.5, ffNumber, 2, "1,234.50"},
      {-1234.5, ffCurrency, 2, "($1,234.50)"},
      {Currency::FromScaled(1), ffFixed, 4, "0.0001"},
      {Currency::FromScaled(kMaxScaled), ffFixed, 2, "922337203685477.58"},
      {Currency::FromScaled(26750), ffFixed, 2, "2.68"},  // half away from zero
      {Currency::FromScaled(-26750), ffFixed, 2, "-2.68"},
      {1.5, ffFixed, 6, "1.500000"},                      // more decimals than the value keeps
      {1.5, ffFixed, 30, "1.500000000000000000"},         // at most 18
      {1234.5, ffExponent, 2, "1.234500000000000000E+03"},
  };
  for (const Case& c : cases) EXPECT_EQ(CurrToStrF(c.value, c.format, c.digits), c.text) << c.text;
}

TEST(Currency, TextsReadToFourDecimalsHalfToEven) {
  // A single digit past the half breaks the tie: 0.00005 is half a unit and reads as 0, 0.000051
  // reads as 1. At the upper end 922337203685477.58075 rounds to the even 5808 and leaves the
  // range, while the same digits with a minus sign land exactly on kMinScaled.
  struct Case {
    const char* text;
    bool valid;
    Int64 scaled;
  } cases[] = {
      {"19.99", true, 199900},     {" -0.1 ", true, -1000},     {"0.00005", true, 0},
      {"0.00015", true, 2},        {"0.000051", true, 1},       {"1.23456", true, 12346},
      {"+.5", true, 5000},         {"922337203685477.5807", true, kMaxScaled},
      {"922337203685477.5808", false, 0},                        {"1e2", true, 1000000},
      {"-922337203685477.5808", true, kMinScaled},               {"-922337203685477.5809", false, 0},
      // Exponents scale the decimal digits exactly before the rounding.
      {"1.5e-4", true, 2},         {"2.5e-4", true, 2},         {"2.5000001e-4", true, 3},
      {"-3.5E-4", true, -4},       {"12.345655e+1", true, 1234566}, {"0.0000125e2", true, 12},
      {"5e-9", true, 0},           {"0e999", true, 0},          {"1e15", false, 0},
      {"9.2233720368547758075e14", false, 0},                    {"-9.2233720368547758075e14", true, kMinScaled},
      {"9.2233720368547758065E14", true, kMaxScaled - 1},
      {"abc", false, 0},           {"", false, 0},              {"1,5", false, 0},
  };
  for (const Case& c : cases) {
    Currency v;
    EXPECT_EQ(TryStrToCurr(c.text, v), c.valid) << c.text;
    // The value is compared only for accepted texts; nothing is expected of v after a refusal.
    if (c.valid) {
      EXPECT_EQ(v.Scaled(), c.scaled) << c.text;
    }
  }
  EXPECT_THROW(StrToCurr("x"), EConvertError);
  EXPECT_EQ(StrToCurrDef("x", 7), Currency(7));
}

TEST(Currency, VariantsKeepTheExactValue) {
  Variant v = Variant::FromCurrency(19.99);
  EXPECT_EQ(v.VarType(), varCurrency);
  EXPECT_DOUBLE_EQ(v.AsDouble(), 19.99);
  EXPECT_EQ(v.AsCurrency().Scaled(), 199900);
  EXPECT_EQ(Variant::FromCurrency(2.5).AsInteger(), 2);
  EXPECT_EQ(Variant::FromCurrency(3.5).AsInt64(), 4);
  EXPECT_EQ(Variant("12.345").AsCurrency().Scaled(), 123450);
  EXPECT_EQ(Variant("2.5e-4").AsCurrency().Scaled(), 2);  // read exactly, half to even
  EXPECT_EQ(Variant(0.1).AsCurrency().Scaled(), 1000);
  // The double nearest to 0.1 is not exactly 0.1, yet the two variants have to compare equal.
  EXPECT_TRUE(Variant::FromCurrency(0.1) == Variant(0.1));
  EXPECT_TRUE(Variant::FromCurrency(1).AsBoolean());
  // Through a variant the overflow raises EVariantError, where constructing a Currency directly
  // raises EInvalidOp.
  EXPECT_THROW(Variant(1e300).AsCurrency(), EVariantError);
  // Elements that were never assigned already have the array's element type.
  Variant array = VarArrayCreate({{0, 1}}, varCurrency);
  EXPECT_EQ(array[0].VarType(), varCurrency);
}
