#include "numtext/ReadDecimalText.h"

#include <cmath>
#include <string>

#include "model/Errors.h"
#include "numtext/PowersOfTen.h"

namespace lightning {

namespace {

[[noreturn]] void NoNumber(std::string_view text)
{
    std::string message;
    message.reserve(text.size() + 40);
    message += '\'';
    message += text;
    message += "' is not a valid floating point value";
    throw EConvertError(std::move(message));
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

Number ReadDecimalText(std::string_view text, std::string_view decimalMark)
{
    // Every step below reads through `at`, which stops at the end of the text.
    std::size_t pos = 0;
    const std::size_t end = text.size();
    auto at = [&](std::size_t i) { return i < end ? text[i] : '\0'; };
    auto skipBlanks = [&] {
        while (pos < end && text[pos] == ' ')
            ++pos;
    };

    skipBlanks();

    bool negative = false;
    if (at(pos) == '+' || at(pos) == '-') {
        negative = at(pos) == '-';
        ++pos;
    }

    Number value = 0;
    bool consumed = false;
    while (pos < end && IsDigit(text[pos])) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        consumed = true;
    }

    long long fractionDigits = 0;
    if (!decimalMark.empty() && text.substr(pos, decimalMark.size()) == decimalMark) {
        pos += decimalMark.size();
        consumed = true;
        while (pos < end && IsDigit(text[pos])) {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++fractionDigits;
        }
    }
    if (!consumed)
        NoNumber(text);
    // Digits alone can overflow; scaling down afterwards must not hide it.
    bool overflowed = std::isinf(value);

    int exponent = 0;
    if (at(pos) == 'e' || at(pos) == 'E') {
        ++pos;
        bool negativeExponent = false;
        if (at(pos) == '+' || at(pos) == '-') {
            negativeExponent = at(pos) == '-';
            ++pos;
        }
        // Stopping at 500 bounds the exponent at 4999; a further digit is
        // left for the end check to reject.
        while (pos < end && IsDigit(text[pos]) && exponent < 500) {
            exponent = exponent * 10 + (text[pos] - '0');
            ++pos;
        }
        if (negativeExponent)
            exponent = -exponent;
    }

    skipBlanks();
    if (pos != end)
        NoNumber(text);

    // Far past the range, any further power would give 0 (or infinity) alike.
    const long long scale = exponent - fractionDigits;
    const int n = scale < -100000 ? -100000 : static_cast<int>(scale);
    value = ScaleByPowerOfTen(value, n);
    overflowed = overflowed || std::isinf(value);
    if (overflowed)
        NoNumber(text);
    return negative ? -value : value;
}

Number ReadDecimalText(std::string_view text)
{
    return ReadDecimalText(text, DecimalMark());
}

} // namespace lightning
