#pragma once

#include <string>

namespace lightning {

// Today's date in the local time zone as year-month-day: "2026-12-16".
std::string TodayInLocalTime();

} // namespace lightning
