#pragma once

#include <string_view>

#include "model/Number.h"
#include "numtext/RegionalMarks.h"

namespace lightning {

// Reads a number text as the window reads it: blanks (the space only), an
// optional sign, digits, the decimal mark and fraction digits, an optional
// exponent ("e" or "E", a sign, digits), blanks. No group marks.
//
// With decimal mark ',':  " 12,5 " reads as 12.5, "1,5e-3" as 0.0015,
// "," as 0, "-," as negative zero, "1e" as 1, "1e-4999" as 0.
// " 12.5x", "", "1e4933" (overflow) and "1e5000" raise EConvertError with the
// message "' 12.5x' is not a valid floating point value", the whole text
// inside the quotes. The text is never read past its end.
Number ReadDecimalText(std::string_view text, std::string_view decimalMark);

// The same with the current DecimalMark.
Number ReadDecimalText(std::string_view text);

} // namespace lightning
