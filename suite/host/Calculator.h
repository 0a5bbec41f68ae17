// The arithmetic of the look-up window's calculator: numbers with an optional decimal point, the four
// operations with the usual precedence, unary signs and parentheses. Anything else is refused.
#pragma once

#include "platform/rtl/Types.h"

namespace suite {

// The value of the expression; raises EConvertError naming the fault for a text that is not
// arithmetic, a division by zero or a result that is not a finite number.
double EvaluateArithmetic(const xkv::AnsiString& expression);

// The calculator's display of a value: at most ten decimals, trailing zeros dropped, the platform's
// decimal separator.
xkv::AnsiString FormatCalcResult(double value);

}  // namespace suite
