#include "platform/LocaleSymbols.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace lightning {

namespace {

std::optional<std::string> Symbol(const char* symbol)
{
    if (symbol == nullptr)
        return std::nullopt;
    return std::string(symbol);
}

} // namespace

std::optional<NumericSymbols> LocaleNumericSymbols(const char* localeName)
{
    // A locale object of our own leaves the process locale, and with it every
    // library that formats numbers, untouched.
    locale_t locale = newlocale(LC_NUMERIC_MASK, localeName, static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return std::nullopt;
    NumericSymbols symbols{Symbol(nl_langinfo_l(RADIXCHAR, locale)), Symbol(nl_langinfo_l(THOUSEP, locale))};
    freelocale(locale);
    return symbols;
}

} // namespace lightning
