#pragma once

#include <string>
#include <string_view>

namespace lightning::cli {

// `text` in double quotes, for messages that name a value: "5m" for 5m.
inline std::string Quoted(std::string_view text)
{
    // Appended piece by piece: GCC 12 at -O2 and above warns falsely
    // (-Wrestrict) on a literal + std::string.
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

} // namespace lightning::cli
