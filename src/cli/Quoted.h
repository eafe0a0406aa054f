#pragma once

#include <string>
#include <string_view>

#include "platform/TerminalText.h"

namespace lightning::cli {

// `text` in double quotes, for messages that name a value: "5m" for 5m.
// Its control characters are escaped: a value is outside input, and the
// message may go to a terminal.
inline std::string Quoted(std::string_view text)
{
    const std::string shown = TerminalText(text);
    // Appended piece by piece: GCC 12 at -O2 and above warns falsely
    // (-Wrestrict) on a literal + std::string.
    std::string quoted;
    quoted.reserve(shown.size() + 2);
    quoted += '"';
    quoted += shown;
    quoted += '"';
    return quoted;
}

} // namespace lightning::cli
