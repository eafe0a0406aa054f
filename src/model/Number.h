#pragma once

#include <cfloat>

namespace lightning {

// Every computation runs in the x87 80-bit extended format: a 64-bit
// significand, rounded to nearest with ties to even. Named figures are
// rounded to double where they are stored.
using Number = long double;

static_assert(LDBL_MANT_DIG == 64,
              "lightning-risk needs long double to be the x87 80-bit extended format");

} // namespace lightning
