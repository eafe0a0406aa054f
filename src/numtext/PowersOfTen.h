#pragma once

#include "model/Number.h"

namespace lightning {

// P(k), the 80-bit value nearest to 10^k, for k = 0..31, 32*j (j = 1..15) and
// 512*j (j = 1..9). P(0) to P(27) are exact.
Number PowerOfTen(int k);

// value * 10^n, smallest power first, each step rounded to 80 bits:
// n > 0 multiplies by P(n mod 32), P(32 * ((n div 32) mod 16)), P(512 * (n div 512));
// n < 0 divides by the same powers of -n, and gives 0 from -5120 on.
// ScaleByPowerOfTen(125, -1) is 12.5. No error is raised: an overflow gives
// infinity for the caller to judge.
Number ScaleByPowerOfTen(Number value, int n);

} // namespace lightning
