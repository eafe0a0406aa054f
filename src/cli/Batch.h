#pragma once

#include <functional>

#include "calculator/CalculatorRecord.h"
#include "cli/ByteStreams.h"
#include "cli/Csv.h"
#include "numtext/RegionalMarks.h"

namespace lightning::cli {

struct BatchSettings {
    CalculatorRecord start; // the window every row starts from
    RegionalMarks marks;
    bool extraColumns = false; // pass columns that name no input through
};

struct BatchCounts {
    long long rows = 0;
    long long failed = 0;
};

// Runs Compute Risks once for every row of a CSV text, each on a fresh
// window (`start`) with the row's values typed in, and writes one CSV row
// per input row: the input fields as they were, then the window's outputs
// (OutputNames) and an "error" column with the dialog text of the row's
// error. A failed run keeps what it wrote, as the window does. A row that
// cannot be read (a malformed field, too few or too many fields, a tick
// value that is none) has empty outputs and says why in "error". Each
// failed row is also reported to `errors` as "line N: <error>".
//
// The header names the columns by the input names ("thunder-days",
// "height", "occupancy", ...), in any order; inputs without a column keep
// their start value. A header that is missing, malformed, repeats a column
// or names an unknown one (unless extraColumns) throws UsageError naming
// line 1. `progress`, when set, is called now and then with the rows so far.
BatchCounts RunBatch(CsvReader& reader, ByteSink& out, ByteSink& errors, const BatchSettings& settings,
                     const std::function<void(long long rows)>& progress = {});

} // namespace lightning::cli
