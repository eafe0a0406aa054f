#include "report/Svg.h"

#include <cmath>
#include <charconv>

#include "calculator/Utf8.h"

namespace lightning {

namespace {

// Both texts below: what XML cannot carry, shown; with `markup`, the
// characters XML reads as markup escaped.
std::string Shown(std::string_view text, bool markup)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = ValidUtf8Length(text);
        // U+FFFE and U+FFFF are UTF-8 but no XML characters.
        if (length == 3 && text.substr(0, 2) == "\xEF\xBF" && static_cast<unsigned char>(text[2]) >= 0xBE) {
            shown += text[2] == '\xBE' ? "\\uFFFE" : "\\uFFFF";
            text.remove_prefix(3);
            continue;
        }
        if (length > 1) {
            shown.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text.front());
        text.remove_prefix(1);
        if (markup) {
            switch (c) {
            case '&': shown += "&amp;"; continue;
            case '<': shown += "&lt;"; continue;
            case '>': shown += "&gt;"; continue;
            case '"': shown += "&quot;"; continue;
            case '\'': shown += "&#39;"; continue;
            default: break;
            }
        }
        if (length == 0 || (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
            shown += "\\x";
            shown += Hex[c >> 4];
            shown += Hex[c & 0xF];
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

} // namespace

std::string VisibleText(std::string_view text)
{
    return Shown(text, false);
}

std::string XmlText(std::string_view text)
{
    return Shown(text, true);
}

std::string SvgNumber(double value)
{
    if (!std::isfinite(value))
        value = 0;
    // to_chars: the C library's printf would write the decimal comma of a
    // locale the window runs under.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3).ptr;
    std::string number(buffer, end);
    while (number.back() == '0')
        number.pop_back();
    if (number.back() == '.')
        number.pop_back();
    if (number == "-0")
        number = "0";
    return number;
}

std::string ExactNumber(double value)
{
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

} // namespace lightning
