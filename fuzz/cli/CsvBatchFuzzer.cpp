// Random bytes as a batch's CSV input, run through the reader and the whole
// batch: every row computed by the window's command with extra columns
// passed through. Layout of an input:
//   byte 0     the reader's buffer size (4 to 67) and the marks (bits 6-7)
//   the rest   the CSV text
// Whatever comes in, the batch must not crash, and what it writes must read
// back as well-formed CSV with one record per input row, each as wide as
// the header and starting with that row's fields as they were read. The reader must also read the text the same in one piece,
// where it takes whole lines in place, as in small pieces through a small
// buffer, where it copies them byte by byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/Batch.h"
#include "cli/ByteStreams.h"
#include "cli/Csv.h"
#include "cli/Options.h"
#include "calculator/OutputFields.h"

namespace {

using namespace lightning;
using namespace lightning::cli;

const RegionalMarks Marks[] = {{".", ","}, {",", "."}, {"", "\u202F"}, {"\"", "\n"}};

bool SameRecord(const CsvRecord& a, const CsvRecord& b)
{
    if (a.count != b.count || a.line != b.line || a.problem != b.problem)
        return false;
    for (std::size_t i = 0; i < a.count; ++i)
        if (a.fields[i] != b.fields[i])
            return false;
    return true;
}

// Reads `text` whole and in pieces side by side; traps where they differ.
void ReadBothWays(const std::string& text, std::size_t pieceSize, std::size_t bufferSize)
{
    StringSource whole(text, text.size() + 1);
    StringSource pieces(text, pieceSize);
    CsvReader inPlace(whole, text.size() + 4);
    CsvReader copied(pieces, bufferSize);
    CsvRecord a, b;
    while (true) {
        const bool more = inPlace.next(a);
        if (more != copied.next(b) || (more && !SameRecord(a, b)))
            __builtin_trap();
        if (!more)
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t bufferSize = 4 + (data[0] & 0x3F);
    const RegionalMarks& marks = Marks[data[0] >> 6];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    // A byte order mark cut by a first piece shorter than itself is read as
    // text, as documented; that corner is left out of the comparison.
    if (text.rfind("\xEF\xBB\xBF", 0) != 0 || 1 + (size % 7) >= 3)
        ReadBothWays(text, 1 + (size % 7), bufferSize);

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

    // The output read back beside the input read again: each written row
    // starts with its input row's fields as they were read, field by field
    // (a short row's missing fields empty, a long row's extra ones dropped).
    StringSource written(out.text), again(text, 1 + (size % 7));
    CsvReader check(written), input(again, bufferSize);
    CsvRecord record, read;
    if (!check.next(record) || !record.problem.empty() || !input.next(read))
        __builtin_trap();
    const std::size_t width = record.count;
    const std::size_t columns = read.count;
    if (width <= OutputCount + 1 || width != columns + OutputCount + 1)
        __builtin_trap();
    // A header that starts with the bytes of a byte order mark (one cut by
    // the first piece, read as text) loses them when the output is read
    // back, which skips a byte order mark there: that corner is left out.
    for (std::size_t i = 0; i < columns; ++i)
        if (record.fields[i] != read.fields[i] && !(i == 0 && read.fields[0].starts_with("\xEF\xBB\xBF")))
            __builtin_trap();
    long long rows = 0;
    while (check.next(record)) {
        ++rows;
        if (!record.problem.empty() || record.count != width || !input.next(read))
            __builtin_trap();
        for (std::size_t i = 0; i < columns; ++i)
            if (record.fields[i] != (i < read.count ? read.fields[i] : std::string()))
                __builtin_trap();
    }
    // An input row whose fields are all empty would write an empty line,
    // which a reader skips; a row always has its output columns, so none is.
    if (rows != counts.rows)
        __builtin_trap();
    return 0;
}
