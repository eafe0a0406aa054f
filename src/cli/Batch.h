#pragma once

#include <cstddef>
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
    int jobs = 1;              // threads that compute rows; 1: this thread, row by row as read
    std::size_t blockBytes = std::size_t{1} << 18; // with more jobs: about how much text each block holds
};

struct BatchCounts {
    long long rows = 0;
    long long failed = 0;
    // With more jobs: the blocks' buffers made, each used again once its
    // block is written, so no more than the blocks ever in flight at once
    // (2 jobs + 2) and the one being handed out, however long the file.
    long long buffersMade = 0;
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

// The same from the text of `source`, on settings.jobs threads: the text is
// read in blocks of about settings.blockBytes cut where a record ends
// (CsvRecordEnds), each block computed on a thread of its own, and the
// blocks written in the order read, with no more than a few in flight.
// Every byte written, and every error line with its line number, is what
// one thread writes; `progress` is called after each block. A record that
// holds no end within megabytes (a quote never closed) is read from its
// start on by this thread alone, in constant memory.
BatchCounts RunBatch(ByteSource& source, ByteSink& out, ByteSink& errors, const BatchSettings& settings,
                     const std::function<void(long long rows)>& progress = {});

} // namespace lightning::cli
