#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ByteStreams.h"
#include "cli/Options.h"

namespace lightning::cli {

// FROM:TO:STEP as texts with the decimal mark, no exponent: every value
// from FROM up to TO (when reached exactly or passed) by STEP > 0, each
// written with as many decimals as the most precise of the three, so that
// the texts are exact: "1:2:0.25" gives "1.00", "1.25", "1.50", "1.75",
// "2.00"; "0:10:3" gives "0", "3", "6", "9". nullopt when `text` holds no
// ":"; a text with ":" that is no such range throws UsageError naming the
// option.
class Range {
public:
    static std::optional<Range> Parse(std::string_view option, std::string_view text, const std::string& mark);

    std::int64_t count() const { return count_; }
    std::string text(std::int64_t i) const;

private:
    std::int64_t from_ = 0;
    std::int64_t step_ = 1;
    std::int64_t count_ = 1;
    int decimals_ = 0;
    std::string mark_;
};

struct SweepCounts {
    long long rows = 0;
    long long failed = 0;
};

// Runs Compute Risks for every combination of the five lists that the
// options leave free (all 6 · 7 · 5 · 3 · 4 = 2,520 when none is given),
// and of every value of each text input given as a range, on the window
// with the other options' inputs. Writes CSV: a column for each ranged
// input (by its name), the five lists by item text, then "P" and "R" as
// the run holds them (ShortestText), "Risk" as the window shows it, "Risk
// colour", "verdict" and "error". Ranges run outermost, in the order of the
// inputs; the lists innermost, the last list fastest. Throws UsageError
// for a malformed range, and before writing anything for a sweep of more
// rows than options.maxRows. `progress` hears of the rows written and the
// rows in all now and then, and once at the end.
SweepCounts RunSweep(const Options& options, const RegionalMarks& marks, ByteSink& out,
                     const std::function<void(long long rows, long long total)>& progress = {});

} // namespace lightning::cli
