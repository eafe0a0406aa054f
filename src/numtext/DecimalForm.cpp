#include "numtext/DecimalForm.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "numtext/PowersOfTen.h"

namespace lightning {

namespace {

constexpr Number Ten17 = 1e17L;
constexpr Number Ten18 = 1e18L;

// The magnitude as a whole number of 18 digits and the count of digits
// before its decimal point: 1234.5 gives 123450000000000000 and 4.
struct EighteenDigits {
    std::uint64_t digits;
    int exponent;
};

EighteenDigits ToEighteenDigits(Number magnitude)
{
    const int e = std::ilogb(magnitude);
    // floor(e * log10(2)) + 1 by a fixed-point factor; the shift floors for
    // negative e as well.
    int d = ((e * 19728) >> 16) + 1;
    Number r = std::nearbyint(ScaleByPowerOfTen(magnitude, 18 - d));
    if (r < Ten17) {
        // The factor lies a hair below log10(2); far below 1 that can put
        // the estimate one digit too high.
        --d;
        r = std::nearbyint(ScaleByPowerOfTen(magnitude, 18 - d));
    }
    if (r >= Ten18) {
        r = std::nearbyint(r / 10);
        ++d;
        if (r >= Ten18) { // a magnitude a hair below a power of ten
            r = Ten17;
            ++d;
        }
    }
    return {static_cast<std::uint64_t>(r), d};
}

} // namespace

DecimalForm RoundToDecimalForm(Number x, int digitLimit, int decimals)
{
    DecimalForm form;
    const Number magnitude = std::fabs(x);
    if (magnitude < LDBL_MIN) // zero, either sign, and every subnormal
        return form;

    const EighteenDigits whole = ToEighteenDigits(magnitude);
    char candidate[DecimalForm::MaxDigits];
    std::uint64_t rest = whole.digits;
    for (int i = DecimalForm::MaxDigits - 1; i >= 0; --i) {
        candidate[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    int exponent = whole.exponent;

    const long long wanted = static_cast<long long>(exponent) + decimals;
    if (wanted < 0)
        return form;
    const int cut = wanted > digitLimit ? digitLimit : static_cast<int>(wanted);

    int kept = cut;
    if (cut < DecimalForm::MaxDigits && candidate[cut] >= '5') {
        // Half away from zero at the wanted place; a carry out of the first
        // digit leaves "1" one place higher.
        int i = cut - 1;
        while (i >= 0 && candidate[i] == '9')
            --i;
        if (i < 0) {
            candidate[0] = '1';
            kept = 1;
            ++exponent;
        } else {
            ++candidate[i];
            kept = i + 1;
        }
    }
    while (kept > 0 && candidate[kept - 1] == '0')
        --kept;
    if (kept == 0)
        return form;

    for (int i = 0; i < kept; ++i)
        form.digitBuffer[i] = candidate[i];
    form.digitCount = kept;
    form.exponent = exponent;
    form.negative = std::signbit(x);
    return form;
}

} // namespace lightning
