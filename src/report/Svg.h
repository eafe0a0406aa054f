#pragma once

#include <string>
#include <string_view>

namespace lightning {

// Appends each part in turn: `a + b + c` on strings trips GCC 12's false
// -Wrestrict at -O2.
template <typename... Parts>
void Append(std::string& to, const Parts&... parts)
{
    (to.append(parts), ...);
}

// A text with what no page can show made visible: control characters other
// than tabs and line breaks, and bytes that are no UTF-8, as "\x01".
std::string VisibleText(std::string_view text);

// A text as XML character data or an attribute value: "&", "<", ">", the
// quotes escaped; control characters, which XML cannot carry, and bytes that
// are no UTF-8 shown as "\x01". Tabs and line breaks stay.
std::string XmlText(std::string_view text);

// A coordinate or length as SVG writes it: "12.5", "-3", at most three
// decimals, never an exponent.
std::string SvgNumber(double value);

// A value for a machine to read back exactly: the shortest text that reads
// as the same double, "1.4154420587251713e-05", whatever the locale.
std::string ExactNumber(double value);

} // namespace lightning
