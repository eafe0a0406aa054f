#pragma once

#include <optional>
#include <string>

namespace lightning {

// A locale's numeric symbols as its C library gives them, unchecked: the
// radix character and the thousands separator, each nullopt where the
// query gave nothing.
struct NumericSymbols {
    std::optional<std::string> decimal;
    std::optional<std::string> group;
};

// The numeric symbols of the locale named `localeName` ("" for the one the
// environment names for LC_NUMERIC: LC_ALL, then LC_NUMERIC, then LANG),
// read without changing the process locale; nullopt when that locale
// cannot be loaded. de_DE.UTF-8 gives "," and ".", C gives "." and "".
// On Windows "" is the user's regional settings, and a name such as
// de_DE.UTF-8 is the system's locale de-DE as it comes.
std::optional<NumericSymbols> LocaleNumericSymbols(const char* localeName);

} // namespace lightning
