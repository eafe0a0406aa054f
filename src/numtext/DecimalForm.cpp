#include "numtext/DecimalForm.h"

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "numtext/PowersOfTen.h"

namespace lightning {

namespace {

constexpr std::uint64_t Ten9 = 1000000000;
constexpr std::uint64_t Ten17 = 100000000000000000;
constexpr std::uint64_t Ten18 = 1000000000000000000;
constexpr std::uint64_t TwoTo63 = std::uint64_t{1} << 63;

// y rounded to a whole number as nearbyint rounds it (the current rounding
// mode, to nearest with ties to even here), for 0 <= y < 2^62. Adding 2^63
// puts the units in the last place of the 64-bit significand, so the
// addition itself does the rounding, and the sum's significand is 2^63 plus
// the whole number. nearbyintl saves and restores the whole floating-point
// environment around FRNDINT, and converting a long double to an integer
// reloads the control word twice; together they took most of a write.
// Like every step here it relies on the x87 unit's full 64-bit precision,
// which the program's control word sets.
std::uint64_t RoundToWhole(Number y)
{
    const Number sum = y + static_cast<Number>(TwoTo63);
    std::uint64_t significand = 0;
    std::memcpy(&significand, &sum, sizeof significand);
    return significand - TwoTo63;
}

// e of |x| in [2^e, 2^(e+1)): read from the exponent field of a normal
// number; any other encoding goes to ilogb as before. Read from x, which
// the caller passed in memory, rather than from a copy just stored: an
// 80-bit store is not forwarded to the narrower loads that follow it.
int BinaryExponent(const Number& x)
{
    unsigned char bytes[sizeof(Number)];
    std::memcpy(bytes, &x, sizeof bytes);
    std::uint64_t significand = 0;
    std::memcpy(&significand, bytes, sizeof significand);
    const int biased = (bytes[8] | (bytes[9] << 8)) & 0x7FFF;
    if (biased != 0 && biased != 0x7FFF && (significand & TwoTo63) != 0)
        return biased - 16383;
    return std::ilogb(x);
}

// The magnitude as a whole number of 18 digits and the count of digits
// before its decimal point: 1234.5 gives 123450000000000000 and 4.
struct EighteenDigits {
    std::uint64_t digits;
    int exponent;
};

// r / 10 rounded to nearest, ties to even, for r < 2^62, as dividing on the
// x87 unit and RoundToWhole give it: the quotient's 64-bit significand
// holds it to within 2^-7, too close to move a tenth across the half, and
// only a remainder of 5 leaves the exact half. In integers it needs neither
// the unit's slow division nor a trip through memory, on about a third of
// the numbers written.
std::uint64_t DivideByTenRounded(std::uint64_t r)
{
    const std::uint64_t quotient = r / 10;
    const std::uint64_t remainder = r - quotient * 10;
    return quotient + (remainder > 5 || (remainder == 5 && (quotient & 1) != 0) ? 1 : 0);
}

// e is the binary exponent of the magnitude.
EighteenDigits ToEighteenDigits(Number magnitude, int e)
{
    // floor(e * log10(2)) + 1 by a fixed-point factor; the shift floors for
    // negative e as well.
    int d = ((e * 19728) >> 16) + 1;
    // The scaled magnitude stays below 2 * 10^18, well inside RoundToWhole's
    // range.
    std::uint64_t r = RoundToWhole(ScaleByPowerOfTen(magnitude, 18 - d));
    if (r < Ten17) {
        // The factor lies a hair below log10(2); far below 1 that can put
        // the estimate one digit too high.
        --d;
        r = RoundToWhole(ScaleByPowerOfTen(magnitude, 18 - d));
    }
    if (r >= Ten18) {
        r = DivideByTenRounded(r);
        ++d;
        if (r >= Ten18) { // a magnitude a hair below a power of ten
            r = Ten17;
            ++d;
        }
    }
    return {r, d};
}

// "00" to "99", two digits a step.
constexpr auto DigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// For each pair "00" to "99": bit 0 set when its first digit is not 0,
// bit 1 when its second is not.
constexpr auto NonZeroInPairs = [] {
    std::array<unsigned char, 100> bits{};
    for (int i = 0; i < 100; ++i)
        bits[static_cast<std::size_t>(i)] = static_cast<unsigned char>((i / 10 != 0 ? 1 : 0) | (i % 10 != 0 ? 2 : 0));
    return bits;
}();

// The two digits of value < 100 as they lie in memory, the first in the
// low byte.
std::uint64_t TwoDigits(std::uint32_t value)
{
    std::uint16_t pair = 0;
    std::memcpy(&pair, &DigitPairs[2 * value], 2);
    return pair;
}

// The nine digits of value < 10^9, leading zeros included, as bytes in
// memory order: the first eight in one word, the ninth in the low byte of
// another; and one bit a digit, bit 0 for the first, set for a digit other
// than 0. Put together in registers and stored whole, the digits can be
// read back without waiting on a store of each pair.
struct NineDigits {
    std::uint64_t firstEight;
    std::uint64_t ninth;
    unsigned nonZero;
};

// The digits come out of one fixed-point fraction, value / 10^8 with 57
// bits after the point: the whole part is the first digit, and each
// multiplication of what is left after the point by 100 brings the next two
// before it, a short chain of multiplications where dividing by 10^8, 10^4
// and 100 in turn made a long one (a rounding took about a twentieth less
// time). Exact for every value below 10^9, as a check of all of them
// showed: the factor is rounded up, and its excess, at most
// 10^9 / 2^57 < 7 * 10^-9 of a unit, grows a hundredfold a step to less
// than 0.7 by the last pair, which is a whole number, so it never reaches
// the next one.
NineDigits SplitNineDigits(std::uint32_t value)
{
    constexpr int Point = 57;
    constexpr std::uint64_t Fraction = (std::uint64_t{1} << Point) - 1;
    constexpr std::uint64_t Factor = 1441151881; // 2^57 / 10^8, rounded up
    std::uint64_t scaled = std::uint64_t{value} * Factor;
    const auto first = static_cast<std::uint32_t>(scaled >> Point);
    std::uint32_t pairs[4];
    for (std::uint32_t& pair : pairs) {
        scaled = (scaled & Fraction) * 100;
        pair = static_cast<std::uint32_t>(scaled >> Point);
    }
    const std::uint64_t lastEight = TwoDigits(pairs[0]) | TwoDigits(pairs[1]) << 16 | TwoDigits(pairs[2]) << 32 |
                                    TwoDigits(pairs[3]) << 48;
    return {('0' + first) | lastEight << 8, lastEight >> 56,
            (first != 0 ? 1u : 0u) | unsigned{NonZeroInPairs[pairs[0]]} << 1 | unsigned{NonZeroInPairs[pairs[1]]} << 3 |
                unsigned{NonZeroInPairs[pairs[2]]} << 5 | unsigned{NonZeroInPairs[pairs[3]]} << 7};
}

// value / 10^9, by the multiplication and shifts GCC itself uses for a
// division by a constant. Here it chose a 64-bit divide instruction
// instead, on which a sixth of the rounding's profile samples fell.
std::uint64_t DivideByTen9(std::uint64_t value)
{
    __extension__ using Wide = unsigned __int128;
    constexpr std::uint64_t Factor = 19342813113834067; // 2^75 / (10^9 / 2^9), rounded up
    return static_cast<std::uint64_t>((static_cast<Wide>(value >> 9) * Factor) >> 75);
}

// 5 * 10^(17 - cut): half a unit of the last of `cut` digits out of 18.
constexpr auto HalfUnits = [] {
    std::array<std::uint64_t, DecimalForm::MaxDigits> halves{};
    std::uint64_t half = 5;
    for (int cut = DecimalForm::MaxDigits - 1; cut >= 0; --cut) {
        halves[static_cast<std::size_t>(cut)] = half;
        half *= 10;
    }
    return halves;
}();

} // namespace

DecimalForm RoundToDecimalForm(Number x, int digitLimit, int decimals)
{
    DecimalForm form;
    const Number magnitude = std::fabs(x);
    if (magnitude < LDBL_MIN) // zero, either sign, and every subnormal
        return form;

    const EighteenDigits whole = ToEighteenDigits(magnitude, BinaryExponent(x));
    const int exponent = whole.exponent;

    const long long wanted = static_cast<long long>(exponent) + decimals;
    if (wanted < 0)
        return form;
    const int cut = wanted > digitLimit ? digitLimit : static_cast<int>(wanted);

    // Half away from zero at the wanted place: adding 5 just after it
    // carries into the digits kept exactly when that digit is 5 or more.
    // A carry out of the first digit leaves "1" one place higher.
    std::uint64_t rounded = whole.digits;
    if (cut < DecimalForm::MaxDigits)
        rounded += HalfUnits[cut];
    if (rounded >= Ten18) {
        form.digitBuffer[0] = '1';
        form.digitCount = 1;
        form.exponent = exponent + 1;
        form.negative = std::signbit(x);
        return form;
    }
    // Only the digits up to the cut are kept; the fixed and picture texts
    // keep nine or fewer for all but the largest numbers, and the lower nine
    // digits then need not be worked out at all.
    const std::uint64_t high = DivideByTen9(rounded);
    const NineDigits upper = SplitNineDigits(static_cast<std::uint32_t>(high));
    std::uint64_t words[3] = {upper.firstEight, upper.ninth, 0};
    unsigned nonZero = upper.nonZero;
    if (cut > 9) {
        const NineDigits lower = SplitNineDigits(static_cast<std::uint32_t>(rounded - high * Ten9));
        words[1] |= lower.firstEight << 8;
        words[2] = lower.firstEight >> 56 | lower.ninth << 8;
        nonZero |= lower.nonZero << 9;
    }
    // The zeros at the end of the digits kept are dropped: the last kept is
    // the highest digit other than 0 below the cut. A loop back over the
    // zeros took a mispredicted branch on almost every number.
    const int kept = static_cast<int>(std::bit_width(nonZero & ((1u << cut) - 1)));
    if (kept == 0)
        return form;

    for (std::size_t i = 0; i < 3; ++i)
        std::memcpy(form.digitBuffer + 8 * i, &words[i], 8);
    form.digitCount = kept;
    form.exponent = exponent;
    form.negative = std::signbit(x);
    return form;
}

} // namespace lightning
