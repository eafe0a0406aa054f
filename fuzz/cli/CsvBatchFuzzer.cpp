// Random bytes as a batch's CSV input, run through the reader and the whole
// batch: every row computed by the window's command with extra columns
// passed through. Layout of an input:
//   byte 0     the reader's buffer size (4 to 67) and the marks (bits 6-7)
//   the rest   the CSV text
// Whatever comes in, the batch must not crash, and what it writes must read
// back as well-formed CSV with one record per input row, each as wide as
// the header.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/Batch.h"
#include "cli/ByteStreams.h"
#include "cli/Csv.h"
#include "cli/Options.h"
#include "cli/OutputFields.h"

namespace {

using namespace lightning;
using namespace lightning::cli;

const RegionalMarks Marks[] = {{".", ","}, {",", "."}, {"", "\u202F"}, {"\"", "\n"}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t bufferSize = 4 + (data[0] & 0x3F);
    const RegionalMarks& marks = Marks[data[0] >> 6];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    StringSource source(text, 1 + (size % 7));
    CsvReader reader(source, bufferSize);
    StringSink out, errors;
    const BatchSettings settings{CalculatorRecord::AtStart(marks), marks, true};
    BatchCounts counts;
    try {
        counts = RunBatch(reader, out, errors, settings);
    } catch (const UsageError&) {
        if (!out.text.empty()) // a bad header stops the batch before it writes
            __builtin_trap();
        return 0;
    }
    if (counts.failed > counts.rows)
        __builtin_trap();

    StringSource written(out.text);
    CsvReader check(written);
    CsvRecord record;
    if (!check.next(record) || !record.problem.empty())
        __builtin_trap();
    const std::size_t width = record.count;
    if (width <= OutputCount + 1)
        __builtin_trap();
    long long rows = 0;
    while (check.next(record)) {
        ++rows;
        if (!record.problem.empty() || record.count != width)
            __builtin_trap();
    }
    // An input row whose fields are all empty would write an empty line,
    // which a reader skips; a row always has its output columns, so none is.
    if (rows != counts.rows)
        __builtin_trap();
    return 0;
}
