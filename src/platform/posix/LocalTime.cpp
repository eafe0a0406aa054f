/*
 * Formats the current local date as year-month-day; "2024-03-07" takes 11 of the buffer's 16 bytes
 * with its terminator.
 */
#include "platform/LocalTime.h"

#include <ctime>

namespace lightning {

std::string TodayInLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
    return buffer;
}

} // namespace lightning
