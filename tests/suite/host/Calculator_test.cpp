// The calculator's arithmetic: precedence, signs, parentheses, and the refusal of everything else.
#include "suite/host/Calculator.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"

namespace {

// Feeds the evaluator arithmetic texts it has to accept and texts it has to refuse with
// EConvertError, then checks how a result is turned into text.
TEST(Calculator, EvaluatesTheFourOperationsWithTheirPrecedence) {
  struct Case {
    const char* text;
    double value;
  };
  // 8/2/2 is 2 and 8-2-2 is 4 only when operators of equal rank group from the left; from the
  // right both would give 8.
  const Case cases[] = {{"42", 42},          {" 1 + 2 * 3 ", 7},   {"(1+2)*3", 9},     {"8/2/2", 2},
                        {"8-2-2", 4},        {"-3*-2", 6},         {"+.5+1.", 1.5},    {"2*(3-(4-1))", 0},
                        {"1000000*1000000", 1e12}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(suite::EvaluateArithmetic(c.text), c.value) << c.text;
}

TEST(Calculator, RefusesWhatIsNotArithmetic) {
  const char* refused[] = {"",     "1+",       "(1",       "1)",        "1..2", "1/0",  "1/(2-2)",
                           "x",    "1e5",      "0x1F",     "2^3",       "1;2",  "sqrt(4)",
                           "1 2",  "1,5",      "9e999999", "1E308*10"};
  for (const char* text : refused) EXPECT_THROW(suite::EvaluateArithmetic(text), xkv::EConvertError) << text;
  // Balanced and valid in itself, so it is the depth of 100 that is refused.
  EXPECT_THROW(suite::EvaluateArithmetic(std::string(100, '(') + "1" + std::string(100, ')')), xkv::EConvertError);
  // Each factor has 400 digits, far beyond the largest double of about 1.8e308.
  EXPECT_THROW(suite::EvaluateArithmetic(std::string(400, '9') + "*" + std::string(400, '9')), xkv::EConvertError);
}

TEST(Calculator, ShowsAtMostTenDecimals) {
  EXPECT_EQ(suite::FormatCalcResult(2.5), "2.5");
  EXPECT_EQ(suite::FormatCalcResult(-7), "-7");
  EXPECT_EQ(suite::FormatCalcResult(2.0 / 3), "0.6666666667");
  EXPECT_EQ(suite::FormatCalcResult(-0.0), "0");
}

}  // namespace
