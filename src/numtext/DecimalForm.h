#pragma once

#include <string_view>

#include "model/Number.h"

namespace lightning {

// A number rounded for writing: 0.d1d2d3... x 10^exponent.
// 1234.5678 rounded to 3 decimals is digits "1234568", exponent 4.
struct DecimalForm {
    static constexpr int MaxDigits = 18;

    // '0'..'9', the first not '0', no trailing '0'; the bytes after the
    // first digitCount are not the form's. RoundToDecimalForm stores the
    // digits as three whole 8-byte words, at 0, 8 and 16, and a reader that
    // loads them as such words gets them without waiting on the stores.
    alignas(8) char digitBuffer[24] = {};
    int digitCount = 0;               // 0 for zero
    int exponent = 0;                 // digits before the decimal point
    bool negative = false;            // never true for zero

    std::string_view digits() const { return {digitBuffer, static_cast<std::size_t>(digitCount)}; }
    bool isZero() const { return digitCount == 0; }
};

// No limit on the decimals kept.
inline constexpr int UnlimitedDecimals = 1 << 20;

// Rounds a finite number to at most `digitLimit` (1..18) significant digits
// and `decimals` places after the point: first to 18 significant digits,
// ties to even, then at the wanted place half away from zero. 0.125 to 2
// decimals gives "13" with exponent 0; 2.5 to 0 decimals gives "3", exponent 1.
DecimalForm RoundToDecimalForm(Number x, int digitLimit, int decimals);

} // namespace lightning
