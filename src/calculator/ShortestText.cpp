/*
 * Writes a floating-point number with the fewest digits that read back as the same value, using
 * the given decimal mark. Shortest handles NaN, infinities and zero itself, then splits the output
 * of std::to_chars into bare digits and a decimal exponent. Layout turns these into plain or
 * exponent notation.
 */
#include "calculator/ShortestText.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace lightning {

namespace {

// Lays out the digits d1 d2 ... dn of d1.d2...dn x 10^exponent.
std::string Layout(bool negative, std::string_view digits, int exponent, const std::string& mark)
{
    std::string text;
    if (negative)
        text += '-';
    const int count = static_cast<int>(digits.size());
    // Plain notation covers sizes from 0.000001 up to, but not including, 1e21.
    const bool plain = exponent > -7 && exponent < 21;
    if (plain && exponent >= count - 1) { // a whole number
        text += digits;
        // Digits "25" with exponent 3 need 3 - 1 = 2 zeros and give "2500".
        text.append(static_cast<std::size_t>(exponent - (count - 1)), '0');
        return text;
    }
    // With no mark to write, the digits become a whole number and the exponent shifts to match:
    // 0.25, digits "25" with exponent -1, gives "25e-2".
    if (mark.empty()) {
        text += digits;
        text += 'e';
        text += std::to_string(exponent - (count - 1));
        return text;
    }
    if (!plain) {
        text += digits.front();
        if (count > 1) {
            text += mark;
            text += digits.substr(1);
        }
        text += 'e';
        text += std::to_string(exponent);
        return text;
    }
    if (exponent >= 0) {
        // Digits "125" with exponent 1 split after two digits: "12", the mark, "5".
        text += digits.substr(0, static_cast<std::size_t>(exponent) + 1);
        text += mark;
        text += digits.substr(static_cast<std::size_t>(exponent) + 1);
    } else {
        text += '0';
        text += mark;
        // Digits "25" with exponent -4 take three zeros after the mark, as in 0.00025.
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text += digits;
    }
    return text;
}

// The type matters: a long double may need more digits than a double to be told from its
// neighbours, so it must not be narrowed first.
template <typename Float>
std::string Shortest(Float x, const RegionalMarks& marks)
{
    if (std::isnan(x))
        return "NAN";
    if (std::isinf(x))
        return x < 0 ? "-INF" : "INF";
    if (x == 0)
        return std::signbit(x) ? "-0" : "0";
    // "-d.ddde+XX": at most 21 digits for the 80-bit format, a sign, a
    // point and an exponent of up to five digits.
    char buffer[64];
    // The sign is dropped here and handed to Layout separately, so the buffer starts with a digit.
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific);
    if (result.ec != std::errc())
        return "NAN"; // cannot happen with this buffer; never half a number
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e))
        if (c != '.')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exponent = 0;
    // std::from_chars accepts a minus but no plus, so a "+" is skipped: "e+05" reads as 5, "e-07"
    // as -7.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    return Layout(std::signbit(x), digits, exponent, marks.decimal);
}

} // namespace

std::string ShortestText(double x, const RegionalMarks& marks)
{
    return Shortest(x, marks);
}

std::string ShortestText(long double x, const RegionalMarks& marks)
{
    return Shortest(x, marks);
}

} // namespace lightning
