// The calculator's expression evaluator: a recursive descent over expression := term {(+|-) term},
// term := factor {(*|/) factor}, factor := (+|-) factor | number | "(" expression ")".
#include "suite/host/Calculator.h"

#include <cmath>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace suite {

namespace {

// Deeper nesting than this is refused rather than recursed into.
constexpr int kMaxNesting = 64;

// Each grammar rule is a method that reads from pos_ and leaves it behind what it consumed, so the
// nesting of the calls gives the precedence. For 2-3*4, Expression reads 2 and takes the minus,
// then Term returns 12 and the subtraction gives -10.
class TParser {
public:
  explicit TParser(const xkv::AnsiString& text) : text_(text) {}

  double Run() {
    double value = Expression(0);
    Skip();
    // Expression stops at the first character it cannot use, so leftover text is refused here: "1
    // 2" fails at position 3, counted from 1.
    if (pos_ < text_.size()) Fail("unexpected \"" + text_.substr(pos_, 1) + "\"");
    // Number does not check its value, so a lone literal too large for a double is caught only
    // here.
    return Finite(value);
  }

private:
  [[noreturn]] void Fail(const xkv::AnsiString& what) const {
    throw xkv::EConvertError("\"" + text_ + "\" is no arithmetic: " + what + " at position " +
                             xkv::IntToStr(static_cast<int>(pos_) + 1));
  }

  double Finite(double value) const {
    if (!std::isfinite(value)) Fail("the result is out of range");
    return value;
  }

  void Skip() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  bool Take(char c) {
    Skip();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  double Expression(int depth) {
    double value = Term(depth);
    // Looping instead of recursing groups from the left: 8-4-2 is (8-4)-2 = 2.
    for (;;) {
      if (Take('+')) value = Finite(value + Term(depth));
      else if (Take('-')) value = Finite(value - Term(depth));
      else return value;
    }
  }

  double Term(int depth) {
    double value = Factor(depth);
    for (;;) {
      if (Take('*')) {
        value = Finite(value * Factor(depth));
      } else if (Take('/')) {
        double divisor = Factor(depth);
        if (divisor == 0) Fail("division by zero");
        value = Finite(value / divisor);
      } else {
        return value;
      }
    }
  }

  double Factor(int depth) {
    // Signs and parentheses each add a level: 64 nested parentheses pass, the 65th is refused.
    if (depth > kMaxNesting) Fail("too deeply nested");
    if (Take('-')) return -Factor(depth + 1);
    if (Take('+')) return Factor(depth + 1);
    if (Take('(')) {
      double value = Expression(depth + 1);
      if (!Take(')')) Fail("\")\" expected");
      return value;
    }
    return Number();
  }

  double Number() {
    Skip();
    size_t start = pos_;
    bool point = false;
    while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) {
      if (text_[pos_] == '.') {
        if (point) Fail("a second decimal point");
        point = true;
      }
      ++pos_;
    }
    xkv::AnsiString digits = text_.substr(start, pos_ - start);
    // "5." and ".5" are numbers, a lone point is not. Exponents are not read: in 1e5 the number
    // ends after 1 and Run refuses the e.
    if (digits.empty() || digits == ".") Fail(pos_ < text_.size() ? "a number expected" : "the expression ends early");
    return std::strtod(digits.c_str(), nullptr);
  }

  // Held by reference, so the text must outlive the parser.
  const xkv::AnsiString& text_;
  size_t pos_ = 0;
};

}  // namespace

double EvaluateArithmetic(const xkv::AnsiString& expression) { return TParser(expression).Run(); }

xkv::AnsiString FormatCalcResult(double value) {
  // A negative zero, the value of "-0", equals 0 and is replaced by a plain one, so the formatter
  // gets no sign.
  return xkv::FormatFloat("0.##########", value == 0 ? 0 : value);
}

}  // namespace suite
