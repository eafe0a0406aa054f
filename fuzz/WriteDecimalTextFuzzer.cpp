// Random 80-bit patterns through the two writers with formats and pictures
// from the data, malformed ones included. Layout of an input:
//   byte 0       which marks (decimal: bits 0-1, group: bits 2-3)
//   bytes 1-10   the number's 80 bits, little-endian (zeros where missing)
//   the rest     the format, and the same bytes as a picture
// A finite number is also written with 18 decimals and read back.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "model/Errors.h"
#include "numtext/ReadDecimalText.h"
#include "numtext/WriteDecimalText.h"

namespace {

using lightning::Number;

constexpr const char* DecimalMarks[] = {".", ",", "\u202F", ""};
constexpr const char* GroupMarks[] = {",", ".", "\u202F", ""};
constexpr std::size_t NumberBytes = 10;

// Written with 18 decimals (none without a decimal mark) and read back, a
// finite number comes back within the writing's rounding: half a unit of
// the last decimal written, twice over because the digits are first
// rounded to 18 significant ones, plus that 18-digit rounding itself
// (5e-18 relative) and the 80-bit steps of writing and reading (well under
// 1e-17 relative). Only numbers that round above the largest finite value
// may fail to read, as an overflow.
void CheckRoundTrip(Number x, const lightning::RegionalMarks& marks)
{
    const std::string text = lightning::WriteFixedText("%.18f", x, marks);
    const Number lastPlace = marks.decimal.empty() ? 1.0L : 1e-18L;
    Number back = 0;
    try {
        back = lightning::ReadDecimalText(text, marks.decimal);
    } catch (const lightning::EConvertError&) {
        if (std::fabs(x) < LDBL_MAX * (1 - 1e-17L))
            __builtin_trap();
        return;
    }
    if (!(std::fabs(back - x) <= lastPlace + std::fabs(x) * 2e-17L))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const lightning::RegionalMarks marks{DecimalMarks[data[0] & 3], GroupMarks[(data[0] >> 2) & 3]};

    unsigned char bits[sizeof(Number)] = {};
    const std::size_t taken = size - 1 < NumberBytes ? size - 1 : NumberBytes;
    std::memcpy(bits, data + 1, taken);
    Number x;
    std::memcpy(&x, bits, sizeof x);

    const std::string_view pattern(reinterpret_cast<const char*>(data + 1 + taken), size - 1 - taken);
    try {
        lightning::WriteFixedText(pattern, x, marks);
    } catch (const lightning::Exception&) {
        // A malformed format.
    }
    try {
        lightning::WritePictureText(pattern, x, marks);
    } catch (const lightning::Exception&) {
        // A picture with other characters.
    }
    if (std::isfinite(x))
        CheckRoundTrip(x, marks);
    return 0;
}
