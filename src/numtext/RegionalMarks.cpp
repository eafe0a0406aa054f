#include "numtext/RegionalMarks.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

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

} // namespace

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
    // A locale object of our own leaves the process locale, and with it every
    // library that formats numbers, untouched.
    locale_t locale = newlocale(LC_NUMERIC_MASK, localeName, static_cast<locale_t>(nullptr));
    RegionalMarks marks;
    if (locale == static_cast<locale_t>(nullptr))
        return marks;
    marks.group = MarkFromSymbol(nl_langinfo_l(THOUSEP, locale), ",");
    marks.decimal = MarkFromSymbol(nl_langinfo_l(RADIXCHAR, locale), ".");
    freelocale(locale);
    return marks;
}

void LoadRegionalMarks()
{
    SetRegionalMarks(RegionalMarksOfLocale(""));
}

} // namespace lightning
