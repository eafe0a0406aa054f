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

namespace detail {

// P(0) to P(31); the compiler rounds each literal to the nearest 80-bit value.
inline constexpr Number SmallPowersOfTen[32] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L,
    1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L,
    1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L,
};

Number ScaleByPowerOfTenInSteps(Number value, int n);

} // namespace detail

// Inline for 0 < |n| < 32, a single step, which is all that the numbers a
// person types or the model gives need; every number is written and read
// through here, and a call cost as much as the step.
inline Number ScaleByPowerOfTen(Number value, int n)
{
    if (n > 0 && n < 32)
        return value * detail::SmallPowersOfTen[n];
    if (n < 0 && n > -32)
        return value / detail::SmallPowersOfTen[-n];
    return detail::ScaleByPowerOfTenInSteps(value, n);
}

} // namespace lightning
