#include "platform/LocaleSymbols.h"

#include <string_view>
#include <windows.h>

#include "platform/windows/WideText.h"

namespace lightning {

namespace {

// One of a locale's texts, or nullopt where Windows gives none.
std::optional<std::string> Symbol(const wchar_t* locale, LCTYPE type)
{
    wchar_t text[16];
    const int length = GetLocaleInfoEx(locale, type, text, static_cast<int>(sizeof text / sizeof text[0]));
    if (length <= 0)
        return std::nullopt;
    // The length counts the closing NUL.
    return windows::Utf8(std::wstring_view(text, static_cast<std::size_t>(length - 1)));
}

// The Windows name of a locale named the POSIX way: "de_DE.UTF-8" and
// "de_DE@euro" are "de-DE".
std::wstring WindowsName(std::string_view name)
{
    name = name.substr(0, name.find_first_of(".@"));
    std::wstring windowsName = windows::Wide(name);
    for (wchar_t& c : windowsName)
        if (c == L'_')
            c = L'-';
    return windowsName;
}

} // namespace

std::optional<NumericSymbols> LocaleNumericSymbols(const char* localeName)
{
    const std::string_view name(localeName == nullptr ? "" : localeName);
    if (name.empty()) {
        // The user's own settings (Region in the control panel), which is
        // what Windows has in place of the environment's locale.
        return NumericSymbols{Symbol(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL),
                              Symbol(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND)};
    }
    if (name == "C" || name == "POSIX")
        return NumericSymbols{std::string("."), std::string()};
    const std::wstring windowsName = WindowsName(name);
    if (windowsName.empty() || !IsValidLocaleName(windowsName.c_str()))
        return std::nullopt;
    // A named locale is that locale as it comes, not as the user changed it.
    return NumericSymbols{Symbol(windowsName.c_str(), LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE),
                          Symbol(windowsName.c_str(), LOCALE_STHOUSAND | LOCALE_NOUSEROVERRIDE)};
}

} // namespace lightning
