// Currency: an amount kept as a 64-bit integer of ten-thousandths, as the class library keeps it, so
// that sums, comparisons and texts are exact. A double stored into it is rounded to four decimals,
// half to even; products and quotients are rounded the same way.
#pragma once

#include <compare>

#include "platform/rtl/Types.h"

namespace xkv {

class Currency {
public:
  static constexpr Int64 kScale = 10000;

  constexpr Currency() = default;
  constexpr Currency(int units) : scaled_(Int64{units} * kScale) {}
  // EInvalidOp when the value is not a number or beyond the range of Currency, as for a sum, product
  // or quotient beyond it.
  Currency(double value);
  static constexpr Currency FromScaled(Int64 scaled) {
    Currency c;
    c.scaled_ = scaled;
    return c;
  }

  constexpr Int64 Scaled() const { return scaled_; }
  double ToDouble() const;
  // The nearest whole number, half to even.
  Int64 Round() const;

  Currency operator-() const;
  Currency& operator+=(Currency other);
  Currency& operator-=(Currency other);
  Currency& operator*=(Currency other);
  Currency& operator/=(Currency other);  // EZeroDivide for a zero divisor
  friend Currency operator+(Currency a, Currency b) { return a += b; }
  friend Currency operator-(Currency a, Currency b) { return a -= b; }
  friend Currency operator*(Currency a, Currency b) { return a *= b; }
  friend Currency operator/(Currency a, Currency b) { return a /= b; }
  friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
  Int64 scaled_ = 0;
};

}  // namespace xkv
