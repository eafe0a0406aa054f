#pragma once

#include <string>

#include "numtext/RegionalMarks.h"

namespace lightning {

// The fewest digits that identify a double (or an 80-bit number) exactly,
// for showing a figure as it is held rather than as a format rounds it.
// Written with the decimal mark and no group marks, in plain positions from
// 1e-7 up to 1e21 and with an exponent outside: with marks "." and ",",
// 0.1 gives "0.1", 300.0 gives "300", 1.4154420587251699e-05 gives
// "0.000014154420587251699", 1e-7 gives "1e-7", 1.5e21 gives "1.5e21".
// With no decimal mark the mantissa is whole: 2.5 gives "25e-1".
std::string ShortestText(double x, const RegionalMarks& marks);
std::string ShortestText(long double x, const RegionalMarks& marks);

} // namespace lightning
