// Currency arithmetic on the scaled integer; products and quotients through 128 bits.
#include "platform/rtl/Currency.h"

#include <cmath>
#include <limits>

#include "platform/rtl/Exceptions.h"

namespace xkv {
namespace {

__extension__ typedef __int128 Wide;

// A value beyond the range of Currency is an invalid operation of the floating-point unit in the
// original, not an overflow.
[[noreturn]] void OutOfRange() { throw EInvalidOp("Invalid floating point operation"); }

Int64 Checked(Wide value) {
  if (value > std::numeric_limits<Int64>::max() || value < std::numeric_limits<Int64>::min()) OutOfRange();
  return static_cast<Int64>(value);
}

// numerator / denominator rounded to the nearest integer, half to even (denominator > 0).
Wide DivideHalfEven(Wide numerator, Wide denominator) {
  Wide quotient = numerator / denominator, remainder = numerator % denominator;
  if (remainder < 0) {
    remainder += denominator;
    --quotient;
  }
  if (2 * remainder > denominator || (2 * remainder == denominator && quotient % 2 != 0)) ++quotient;
  return quotient;
}

}  // namespace

// The product is taken in the extended precision of the original's floating-point unit, then rounded
// to the nearest integer with ties to even (the processor's default rounding).
Currency::Currency(double value) {
  long double scaled = std::nearbyint(static_cast<long double>(value) * kScale);
  if (!std::isfinite(scaled) || scaled >= 0x1p63L || scaled < -0x1p63L) OutOfRange();
  scaled_ = static_cast<Int64>(scaled);
}

double Currency::ToDouble() const { return static_cast<double>(scaled_) / kScale; }

Int64 Currency::Round() const { return static_cast<Int64>(DivideHalfEven(scaled_, kScale)); }

Currency Currency::operator-() const { return FromScaled(Checked(-Wide{scaled_})); }

Currency& Currency::operator+=(Currency other) {
  scaled_ = Checked(Wide{scaled_} + other.scaled_);
  return *this;
}

Currency& Currency::operator-=(Currency other) {
  scaled_ = Checked(Wide{scaled_} - other.scaled_);
  return *this;
}

Currency& Currency::operator*=(Currency other) {
  scaled_ = Checked(DivideHalfEven(Wide{scaled_} * other.scaled_, kScale));
  return *this;
}

Currency& Currency::operator/=(Currency other) {
  if (other.scaled_ == 0) throw EZeroDivide("Floating point division by zero");
  Wide numerator = Wide{scaled_} * kScale, denominator = other.scaled_;
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  scaled_ = Checked(DivideHalfEven(numerator, denominator));
  return *this;
}

}  // namespace xkv
