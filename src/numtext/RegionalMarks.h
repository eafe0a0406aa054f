#pragma once

#include <string>
#include <string_view>

namespace lightning {

// The decimal and grouping marks of the user's regional settings. Each is
// one character, held as its UTF-8 bytes ("," or "\u202F"), or empty for
// "no mark".
//
// With no decimal mark, a number text has no fraction part: reading accepts
// only digits (with an optional exponent, "15e-1" reads as 1.5), and writing
// gives whole numbers ("%-05.3f" writes 2.808 as "3") and exponent texts
// with an integral mantissa ("15E19" for 1.5e20), so every written text reads
// back within its rounding.
struct RegionalMarks {
    std::string decimal = ".";
    std::string group = ",";

    friend bool operator==(const RegionalMarks&, const RegionalMarks&) = default;
};

// The process-wide marks that the window's commands read and write with.
// They change only through LoadRegionalMarks or SetRegionalMarks.
const RegionalMarks& CurrentRegionalMarks();
const std::string& DecimalMark();
const std::string& GroupMark();
void SetRegionalMarks(RegionalMarks marks);

enum class MarkRole { Decimal, Group };

// Why `mark` cannot serve as that mark, or "" when it can. A digit, "+",
// "-", "e" or "E" would be read as part of a number ("0.0" with the decimal
// mark "1" is written "010" and read back as 10), a control character
// cannot be shown, and a blank decimal mark would make "2 5" a number.
// A blank group mark is fine ("70 649"), and so is no mark at all:
// ("1", Decimal) gives "is a digit", ("\u202F", Group) gives "".
std::string_view MarkProblem(std::string_view mark, MarkRole role);

// Reads the marks of the locale that the environment names for LC_NUMERIC
// (LC_ALL, then LC_NUMERIC, then LANG), without changing the process locale,
// and makes them current. de_DE.UTF-8 gives "," and "."; C gives "." and
// no group mark; an unknown locale gives the fallbacks "." and ",".
void LoadRegionalMarks();

// The same for a named locale; "" means the environment's. A locale that
// cannot be loaded counts as a failed query and gives the fallbacks. So
// does a symbol with a MarkProblem, and a group symbol that is the decimal
// mark as well; should the fallback "," then still be the decimal mark,
// both marks are the fallbacks.
RegionalMarks RegionalMarksOfLocale(const char* localeName);

// How a regional symbol becomes a mark: exactly one Unicode character is the
// mark, an empty symbol means no mark, and a longer symbol or a failed query
// (nullptr) gives the fallback: ("\u202F", ",") gives "\u202F", ("", ",")
// gives "", (",,", ".") gives ".".
std::string MarkFromSymbol(const char* symbol, std::string_view fallback);

} // namespace lightning
