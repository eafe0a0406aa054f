// Random bytes as a number text. The first byte picks the decimal mark; the
// rest is the text, handed over as a view that ends exactly where libFuzzer's
// buffer ends, so AddressSanitizer sees any read past the end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/Errors.h"
#include "numtext/ReadDecimalText.h"

namespace {

constexpr std::string_view DecimalMarks[] = {".", ",", "\u202F", ""};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view mark = DecimalMarks[data[0] % 4];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const lightning::Number value = lightning::ReadDecimalText(text, mark);
        // Digits, powers of ten and a sign make no NaN, and an infinite
        // value is an overflow, which must have been raised as an error.
        if (!std::isfinite(value))
            __builtin_trap();
    } catch (const lightning::EConvertError&) {
        // A text that is no number: the expected answer to most inputs.
    }
    return 0;
}
