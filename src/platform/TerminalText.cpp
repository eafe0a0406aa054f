/*
 * Copies the text byte by byte and swaps control characters for printable escapes.
 */
#include "platform/TerminalText.h"

namespace lightning {

namespace {

constexpr char HexDigits[] = "0123456789abcdef";

// The shift and the mask split the byte into two indexes from 0 to 15: 0x1b gives 1 and 11,
// written "1b".
void AppendEscape(std::string& out, std::string_view prefix, unsigned char byte)
{
    out += prefix;
    out += HexDigits[byte >> 4];
    out += HexDigits[byte & 0xF];
}

} // namespace

std::string TerminalText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative, pass the test below 0x20 and
        // be escaped, breaking ordinary UTF-8 text.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            AppendEscape(out, "\\x", byte);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: terminals that read UTF-8 may act on them.
            AppendEscape(out, "\\u00", static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

} // namespace lightning
