#include "numtext/RegionalMarks.h"

#include <cstring>
#include <optional>

#include "numtext/Utf8.h"
#include "platform/LocaleSymbols.h"

namespace lightning {

namespace {

RegionalMarks& ProcessMarks()
{
    static RegionalMarks marks;
    return marks;
}

// The length of the UTF-8 sequence that starts with `lead`, 0 if it starts none.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool IsOneCharacter(std::string_view symbol)
{
    if (symbol.size() == 1)
        return true; // a single byte is one character in any 8-bit set too
    const std::size_t length = SequenceLength(static_cast<unsigned char>(symbol.front()));
    if (length == 0 || length != symbol.size())
        return false;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(symbol[i]) & 0xC0) != 0x80)
            return false;
    return true;
}

// The spaces of Unicode, the zero-width ones among them.
bool IsBlank(char32_t c)
{
    return c == U' ' || c == U'\u00A0' || c == U'\u1680' || (c >= U'\u2000' && c <= U'\u200D') ||
           c == U'\u2028' || c == U'\u2029' || c == U'\u202F' || c == U'\u205F' || c == U'\u2060' ||
           c == U'\u3000' || c == U'\uFEFF';
}

} // namespace

std::string_view MarkProblem(std::string_view mark, MarkRole role)
{
    if (mark.empty())
        return {};
    if (!IsOneCharacter(mark))
        return "is not one character";
    const char32_t c = Utf8CodePoint(mark); // one byte of an 8-bit set as Latin-1
    if (c >= U'0' && c <= U'9')
        return "is a digit";
    if (c == U'+' || c == U'-')
        return "is a sign";
    if (c == U'e' || c == U'E')
        return "is the exponent letter";
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return "is a control character";
    if (role == MarkRole::Decimal && IsBlank(c))
        return "is a blank";
    return {};
}

const RegionalMarks& CurrentRegionalMarks()
{
    return ProcessMarks();
}

const std::string& DecimalMark()
{
    return ProcessMarks().decimal;
}

const std::string& GroupMark()
{
    return ProcessMarks().group;
}

void SetRegionalMarks(RegionalMarks marks)
{
    ProcessMarks() = std::move(marks);
}

std::string MarkFromSymbol(const char* symbol, std::string_view fallback)
{
    if (symbol == nullptr)
        return std::string(fallback);
    const std::string_view text(symbol);
    if (text.empty())
        return {};
    if (IsOneCharacter(text))
        return std::string(text);
    return std::string(fallback);
}

RegionalMarks RegionalMarksOfLocale(const char* localeName)
{
    const std::optional<NumericSymbols> symbols = LocaleNumericSymbols(localeName);
    RegionalMarks marks;
    if (!symbols)
        return marks;
    const auto symbol = [](const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; };
    marks.group = MarkFromSymbol(symbol(symbols->group), ",");
    marks.decimal = MarkFromSymbol(symbol(symbols->decimal), ".");
    // Marks that cannot give readable numbers count as a failed query. (The
    // fallbacks are copied from a record, not assigned from literals, which
    // GCC 12 warns about falsely at -O2.)
    const RegionalMarks fallbacks;
    if (!MarkProblem(marks.decimal, MarkRole::Decimal).empty())
        marks.decimal = fallbacks.decimal;
    const auto clash = [&] { return !marks.group.empty() && marks.group == marks.decimal; };
    if (!MarkProblem(marks.group, MarkRole::Group).empty() || clash())
        marks.group = fallbacks.group;
    if (clash())
        marks = fallbacks;
    return marks;
}

void LoadRegionalMarks()
{
    SetRegionalMarks(RegionalMarksOfLocale(""));
}

} // namespace lightning
