#include "numtext/WriteDecimalText.h"

#include <algorithm>
#include <cmath>

#include "model/Errors.h"
#include "numtext/DecimalForm.h"

namespace lightning {

namespace {

struct FixedFormat {
    bool leftAligned = false;
    int width = 0;
    int precision = 2;
};

[[noreturn]] void BadFormat(std::string_view format)
{
    throw Exception("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "%-05.3f": left-aligned, width 5, precision 3.
FixedFormat ParseFixedFormat(std::string_view format)
{
    FixedFormat parsed;
    std::size_t pos = 0;
    auto at = [&](std::size_t i) { return i < format.size() ? format[i] : '\0'; };
    if (at(pos++) != '%')
        BadFormat(format);
    if (at(pos) == '-') {
        parsed.leftAligned = true;
        ++pos;
    }
    auto number = [&](int limit) {
        int value = 0;
        bool any = false;
        while (IsDigit(at(pos))) {
            if (value <= limit)
                value = value * 10 + (at(pos) - '0');
            ++pos;
            any = true;
        }
        return any ? value : -1;
    };
    parsed.width = std::max(number(100000), 0);
    if (at(pos++) != '.')
        BadFormat(format);
    const int precision = number(1000);
    parsed.precision = precision < 0 || precision > 18 ? 2 : precision;
    if ((at(pos) != 'f' && at(pos) != 'F') || pos + 1 != format.size())
        BadFormat(format);
    return parsed;
}

std::size_t CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

void AppendDecimal(std::string& out, int value, int minimumDigits)
{
    char buffer[12];
    int length = 0;
    do {
        buffer[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = length; i < minimumDigits; ++i)
        out += '0';
    while (length > 0)
        out += buffer[--length];
}

// "1,5E20" for 1.5e20; with no decimal mark the digits form a whole
// mantissa instead, "15E19", which reads back as the same number.
void AppendExponentText(std::string& out, const DecimalForm& form, int minimumExponentDigits,
                        const RegionalMarks& marks)
{
    const std::string_view digits = form.digits();
    if (form.negative)
        out += '-';
    int exponent = form.exponent - 1;
    if (marks.decimal.empty()) {
        out += digits;
        exponent -= static_cast<int>(digits.size()) - 1;
    } else {
        out += digits.front();
        if (digits.size() > 1) {
            out += marks.decimal;
            out += digits.substr(1);
        }
    }
    out += 'E';
    AppendDecimal(out, exponent, minimumExponentDigits);
}

bool AppendNonFinite(std::string& out, Number x)
{
    if (std::isnan(x)) {
        out += "NAN";
        return true;
    }
    if (std::isinf(x)) {
        out += x < 0 ? "-INF" : "INF";
        return true;
    }
    return false;
}

void Pad(std::string& text, const FixedFormat& format)
{
    const std::size_t length = CharacterCount(text);
    const auto width = static_cast<std::size_t>(format.width);
    if (length >= width)
        return;
    if (format.leftAligned)
        text.append(width - length, ' ');
    else
        text.insert(0, width - length, ' ');
}

} // namespace

std::string WriteFixedText(std::string_view format, Number x, const RegionalMarks& marks)
{
    const FixedFormat parsed = ParseFixedFormat(format);
    std::string text;
    text.reserve(32);
    if (!AppendNonFinite(text, x)) {
        // Without a decimal mark no fraction can be written, so the number
        // is rounded to a whole one.
        const int precision = marks.decimal.empty() ? 0 : parsed.precision;
        const DecimalForm form = RoundToDecimalForm(x, DecimalForm::MaxDigits, precision);
        if (form.exponent > DecimalForm::MaxDigits) {
            AppendExponentText(text, form, parsed.precision <= 4 ? parsed.precision : 0, marks);
        } else {
            const std::string_view digits = form.digits();
            const int count = static_cast<int>(digits.size());
            if (form.negative)
                text += '-';
            int next = 0;
            if (form.exponent <= 0) {
                text += '0';
            } else {
                for (; next < form.exponent; ++next)
                    text += next < count ? digits[static_cast<std::size_t>(next)] : '0';
            }
            if (precision > 0) {
                text += marks.decimal;
                int written = 0;
                for (; written < precision && written < -form.exponent; ++written)
                    text += '0';
                for (; written < precision && next < count; ++written, ++next)
                    text += digits[static_cast<std::size_t>(next)];
                for (; written < precision; ++written)
                    text += '0';
            }
        }
    }
    Pad(text, parsed);
    return text;
}

std::string WriteFixedText(std::string_view format, Number x)
{
    return WriteFixedText(format, x, CurrentRegionalMarks());
}

std::string WritePictureText(std::string_view picture, Number x, const RegionalMarks& marks)
{
    int minimumDigits = 0;
    bool grouped = false;
    bool zeroSeen = false;
    for (const char c : picture) {
        if (c == ',') {
            grouped = true;
        } else if (c == '0' || c == '#') {
            zeroSeen = zeroSeen || c == '0';
            if (zeroSeen)
                ++minimumDigits;
        } else {
            throw Exception("Picture '" + std::string(picture) + "' holds a character other than #, 0 and ,");
        }
    }

    std::string text;
    text.reserve(40);
    if (AppendNonFinite(text, x))
        return text;
    const DecimalForm form = RoundToDecimalForm(x, DecimalForm::MaxDigits, 0);
    if (form.exponent > DecimalForm::MaxDigits) {
        AppendExponentText(text, RoundToDecimalForm(x, 15, UnlimitedDecimals), 0, marks);
        return text;
    }

    const std::string_view digits = form.digits();
    const int count = form.isZero() ? 0 : form.exponent;
    const int total = count > minimumDigits ? count : minimumDigits;
    const bool withGroups = grouped && !marks.group.empty();
    if (form.negative)
        text += '-';
    for (int place = total; place >= 1; --place) {
        const int index = count - place; // into the digit string; negative for a leading "0"
        if (index < 0)
            text += '0';
        else
            text += index < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(index)] : '0';
        if (withGroups && place > 1 && (place - 1) % 3 == 0)
            text += marks.group;
    }
    return text;
}

std::string WritePictureText(std::string_view picture, Number x)
{
    return WritePictureText(picture, x, CurrentRegionalMarks());
}

} // namespace lightning
