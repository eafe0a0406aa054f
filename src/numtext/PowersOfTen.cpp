/*
 * Scales by powers of ten up to 10^5119 in at most three multiplications or divisions, by
 * splitting the exponent into an index for each of three tables. PowerOfTen looks up single
 * entries of the same tables.
 */
#include "numtext/PowersOfTen.h"

#include <cmath>
#include <limits>

namespace lightning {

namespace {

const auto& Units = detail::SmallPowersOfTen;

constexpr Number Thirtytwos[16] = {
    1e0L,   1e32L,  1e64L,  1e96L,  1e128L, 1e160L, 1e192L, 1e224L,
    1e256L, 1e288L, 1e320L, 1e352L, 1e384L, 1e416L, 1e448L, 1e480L,
};

constexpr Number FiveTwelves[10] = {
    1e0L,    1e512L,  1e1024L, 1e1536L, 1e2048L,
    1e2560L, 1e3072L, 1e3584L, 1e4096L, 1e4608L,
};

// 10 * 512: the first exponent whose n / 512 would index past FiveTwelves.
constexpr int Limit = 5120;

} // namespace

Number PowerOfTen(int k)
{
    if (k >= 0 && k < 32)
        return Units[k];
    if (k > 0 && k < 512 && k % 32 == 0)
        return Thirtytwos[k / 32];
    if (k > 0 && k < Limit && k % 512 == 0)
        return FiveTwelves[k / 512];
    // An exponent that is no single table entry, such as 33 or -1, gives NaN.
    return std::numeric_limits<Number>::quiet_NaN();
}

Number detail::ScaleByPowerOfTenInSteps(Number value, int n)
{
    if (n == 0)
        return value;
    if (n > 0) {
        // Zero is returned as it is, since zero times infinity would be NaN.
        if (n >= Limit) // beyond every power held: the product overflows for any non-zero value
            return value == 0 ? value : std::copysign(std::numeric_limits<Number>::infinity(), value);
        // 1000 splits into 8 + 15 * 32 + 1 * 512.
        value *= Units[n % 32];
        if (const int j = (n / 32) % 16; j != 0)
            value *= Thirtytwos[j];
        if (const int j = n / 512; j != 0)
            value *= FiveTwelves[j];
        return value;
    }
    if (n <= -Limit)
        return std::copysign(Number{0}, value);
    // Cannot overflow: n is above -5120 here.
    const int m = -n;
    value /= Units[m % 32];
    if (const int j = (m / 32) % 16; j != 0)
        value /= Thirtytwos[j];
    if (const int j = m / 512; j != 0)
        value /= FiveTwelves[j];
    return value;
}

} // namespace lightning
