/*
 * Formats the system's local date as zero-padded year, month and day, such as "2024-03-07", so
 * such texts sort by date.
 */
#include "platform/LocalTime.h"

#include <cstdio>
#include <windows.h>

namespace lightning {

std::string TodayInLocalTime()
{
    SYSTEMTIME local{};
    GetLocalTime(&local);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u", static_cast<unsigned>(local.wYear),
                  static_cast<unsigned>(local.wMonth), static_cast<unsigned>(local.wDay));
    return buffer;
}

} // namespace lightning
