#include "numtext/WriteDecimalText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/Errors.h"
#include "numtext/DecimalForm.h"

namespace lightning {

namespace {

[[noreturn]] void BadFormat(std::string_view format)
{
    throw Exception("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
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

// Pads what was appended to `out` from `start` on to the format's width.
void Pad(std::string& out, std::size_t start, const FixedFormat& format)
{
    const std::size_t length = CharacterCount(std::string_view(out).substr(start));
    const auto width = static_cast<std::size_t>(format.width);
    if (length >= width)
        return;
    if (format.leftAligned)
        out.append(width - length, ' ');
    else
        out.insert(start, width - length, ' ');
}

// A text of a known length is put together in a buffer and appended to
// `out` at once. Runs of zeros, blanks and digits are copied a fixed Spare
// bytes at a time, which the compiler does in two moves, where a call to
// memset or memcpy for each run of a few bytes, and filling `out` with NULs
// first to write over them, cost more than the bytes themselves. A copy may
// write up to Spare bytes past the end of its run; what follows overwrites
// them, and the buffer has Spare bytes of room after the text.
constexpr std::size_t Spare = 32;

class TextBuffer {
public:
    explicit TextBuffer(std::size_t length)
    {
        if (length + Spare > sizeof local_) {
            large_.resize(length + Spare);
            begin_ = large_.data();
        }
    }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    char* begin() { return begin_; }

private:
    char local_[64 + Spare];
    std::string large_; // a text longer than the usual, never one of the program's own
    char* begin_ = local_;
};

constexpr auto RunOf(char c)
{
    std::array<char, Spare> run{};
    run.fill(c);
    return run;
}
constexpr std::array<char, Spare> Zeros = RunOf('0');
constexpr std::array<char, Spare> Blanks = RunOf(' ');

char* Fill(char* at, const std::array<char, Spare>& run, int count)
{
    for (int done = 0; done < count; done += static_cast<int>(Spare))
        std::memcpy(at + done, run.data(), Spare);
    return at + std::max(count, 0);
}

// The digits of a form, loaded as the three words RoundToDecimalForm stored
// them: a load of another width or place than the store before it can
// wait until that store is done, a dozen cycles or more.
class DigitWords {
public:
    explicit DigitWords(const DecimalForm& form)
    {
        for (std::size_t i = 0; i < 3; ++i)
            std::memcpy(&words_[i], form.digitBuffer + 8 * i, 8);
    }

    // Writes digits [first, first + count); first + count <= MaxDigits.
    // Shifted together in registers, eight at a time.
    char* copy(char* at, int first, int count) const
    {
        const int shift = 8 * (first % 8);
        auto index = static_cast<std::size_t>(first / 8);
        for (int done = 0; done < count; done += 8, ++index) {
            // Shifted in two steps, so that a shift of 0 takes nothing from
            // the next word without a branch; with a branch GCC turns the
            // loop into a call to memcpy for that case.
            const std::uint64_t word = words_[index] >> shift | words_[index + 1] << (63 - shift) << 1;
            std::memcpy(at + done, &word, 8);
        }
        return at + std::max(count, 0);
    }

private:
    std::uint64_t words_[4] = {}; // the last stays 0, for the shift from beyond the digits
};

char* CopyMark(char* at, std::string_view mark)
{
    if (mark.size() == 1)
        *at = mark.front();
    else if (!mark.empty())
        std::memcpy(at, mark.data(), mark.size());
    return at + mark.size();
}

std::size_t ContinuationBytes(std::string_view text)
{
    // Nearly every mark is one byte: counted without the loop, which cost
    // a tenth of a fixed text.
    if (text.size() == 1)
        return (static_cast<unsigned char>(text.front()) & 0xC0) == 0x80 ? 1 : 0;
    return text.size() - CharacterCount(text);
}

// The digits of a form with at most MaxDigits before the point: the whole
// part ("0" when there is none), then, with a precision, the mark and the
// fraction, padded with zeros; and the blanks of the width.
void AppendPlainFixed(std::string& out, const DecimalForm& form, int precision, std::string_view mark,
                      const FixedFormat& format)
{
    const int count = form.digitCount;
    const int whole = form.exponent > 0 ? form.exponent : 1;
    std::size_t length = (form.negative ? 1 : 0) + static_cast<std::size_t>(whole);
    std::size_t characters = length;
    if (precision > 0) {
        length += mark.size() + static_cast<std::size_t>(precision);
        characters = length - ContinuationBytes(mark);
    }
    const auto width = static_cast<std::size_t>(format.width);
    const int blanks = width > characters ? static_cast<int>(width - characters) : 0;
    const std::size_t total = length + static_cast<std::size_t>(blanks);

    TextBuffer buffer(total);
    const DigitWords digits(form);
    char* at = buffer.begin();
    if (!format.leftAligned)
        at = Fill(at, Blanks, blanks);
    if (form.negative)
        *at++ = '-';
    int next = 0; // the next digit to write
    if (form.exponent <= 0) {
        *at++ = '0';
    } else {
        const int shown = std::min(count, form.exponent);
        at = digits.copy(at, 0, shown);
        at = Fill(at, Zeros, form.exponent - shown);
        next = form.exponent;
    }
    if (precision > 0) {
        at = CopyMark(at, mark);
        const int leadingZeros = std::min(precision, std::max(-form.exponent, 0));
        at = Fill(at, Zeros, leadingZeros);
        const int fraction = std::max(std::min(precision - leadingZeros, count - next), 0);
        at = digits.copy(at, std::min(next, count), fraction);
        at = Fill(at, Zeros, precision - leadingZeros - fraction);
    }
    if (format.leftAligned)
        Fill(at, Blanks, blanks);
    out.append(buffer.begin(), total);
}

} // namespace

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

void AppendFixedText(std::string& out, const FixedFormat& format, Number x, const RegionalMarks& marks)
{
    const std::size_t start = out.size();
    if (!AppendNonFinite(out, x)) {
        // Without a decimal mark no fraction can be written, so the number
        // is rounded to a whole one.
        const int precision = marks.decimal.empty() ? 0 : format.precision;
        const DecimalForm form = RoundToDecimalForm(x, DecimalForm::MaxDigits, precision);
        if (form.exponent <= DecimalForm::MaxDigits) {
            AppendPlainFixed(out, form, precision, marks.decimal, format);
            return;
        }
        AppendExponentText(out, form, format.precision <= 4 ? format.precision : 0, marks);
    }
    Pad(out, start, format);
}

std::string WriteFixedText(std::string_view format, Number x, const RegionalMarks& marks)
{
    const FixedFormat parsed = ParseFixedFormat(format);
    std::string text;
    AppendFixedText(text, parsed, x, marks);
    return text;
}

std::string WriteFixedText(std::string_view format, Number x)
{
    return WriteFixedText(format, x, CurrentRegionalMarks());
}

PictureFormat ParsePictureFormat(std::string_view picture)
{
    PictureFormat parsed;
    bool zeroSeen = false;
    for (const char c : picture) {
        if (c == ',') {
            parsed.grouped = true;
        } else if (c == '0' || c == '#') {
            zeroSeen = zeroSeen || c == '0';
            if (zeroSeen)
                ++parsed.minimumDigits;
        } else {
            throw Exception("Picture '" + std::string(picture) + "' holds a character other than #, 0 and ,");
        }
    }
    return parsed;
}

void AppendPictureText(std::string& out, const PictureFormat& picture, Number x, const RegionalMarks& marks)
{
    if (AppendNonFinite(out, x))
        return;
    const DecimalForm form = RoundToDecimalForm(x, DecimalForm::MaxDigits, 0);
    if (form.exponent > DecimalForm::MaxDigits) {
        AppendExponentText(out, RoundToDecimalForm(x, 15, UnlimitedDecimals), 0, marks);
        return;
    }

    const int count = form.isZero() ? 0 : form.exponent;
    const int total = std::max(count, picture.minimumDigits);
    const std::string_view group = picture.grouped ? std::string_view(marks.group) : std::string_view();
    // A mark before every third place from the right, none before the first.
    const std::size_t groups = group.empty() ? 0 : static_cast<std::size_t>((total - 1) / 3);
    const std::size_t length = (form.negative ? 1 : 0) + static_cast<std::size_t>(total) + groups * group.size();

    TextBuffer buffer(length);
    char* at = buffer.begin();
    if (form.negative)
        *at++ = '-';
    if (group.empty()) {
        // Without marks the text is the picture's leading zeros, the digits
        // and the zeros after them up to the point: three runs, copied as
        // the fixed texts copy theirs rather than a digit at a time.
        const DigitWords digits(form);
        const int whole = std::max(count, 0);
        const int shown = std::min(whole, form.digitCount);
        at = Fill(at, Zeros, total - whole);
        at = digits.copy(at, 0, shown);
        Fill(at, Zeros, whole - shown);
        out.append(buffer.begin(), length);
        return;
    }
    for (int place = total; place >= 1; --place) {
        const int index = count - place; // into the digits; negative for a leading "0"
        *at++ = index >= 0 && index < form.digitCount ? form.digitBuffer[static_cast<std::size_t>(index)] : '0';
        if (!group.empty() && place > 1 && (place - 1) % 3 == 0)
            at = CopyMark(at, group);
    }
    out.append(buffer.begin(), length);
}

std::string WritePictureText(std::string_view picture, Number x, const RegionalMarks& marks)
{
    const PictureFormat parsed = ParsePictureFormat(picture);
    std::string text;
    AppendPictureText(text, parsed, x, marks);
    return text;
}

std::string WritePictureText(std::string_view picture, Number x)
{
    return WritePictureText(picture, x, CurrentRegionalMarks());
}

} // namespace lightning
