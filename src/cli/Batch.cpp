#include "cli/Batch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <span>
#include <vector>

#include "calculator/Commands.h"
#include "calculator/InputFields.h"
#include "cli/Options.h"
#include "cli/OrderedWork.h"
#include "calculator/OutputFields.h"
#include "cli/Quoted.h"
#include "platform/TerminalText.h"

namespace lightning::cli {

namespace {

// The input of each column, nullptr for a column passed through.
std::vector<const InputField*> ReadHeader(const CsvRecord& header, bool extraColumns)
{
    const std::string where = "line " + std::to_string(header.line) + ": ";
    if (!header.problem.empty())
        throw UsageError(where + "the header row " + header.problem);
    std::vector<const InputField*> columns;
    for (const std::string_view name : header.values()) {
        const InputField* field = FindInputField(name);
        if (field == nullptr && !extraColumns) {
            std::string known;
            for (const InputField& input : InputFields())
                known += (known.empty() ? "" : ", ") + std::string(input.name);
            throw UsageError(where + "unknown column " + Quoted(name) + " (the columns are " + known +
                             "; --extra-columns passes other columns through)");
        }
        for (const InputField* earlier : columns)
            if (field != nullptr && earlier == field)
                throw UsageError(where + "the column " + Quoted(name) + " appears twice");
        columns.push_back(field);
    }
    return columns;
}

// Puts a row's fields into the window; false when a tick value is none.
bool PutRow(CalculatorRecord& window, std::span<const InputField* const> columns, const CsvRecord& record,
            std::string& error)
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] != nullptr && !ApplyInput(window, *columns[i], record.fields[i])) {
            error = std::string(columns[i]->name) + ": " + Quoted(record.fields[i]) +
                    " is no tick value (yes, no, 1, 0, true, false, on, off)";
            return false;
        }
    }
    return true;
}

// Puts a window back to its start, all but the inputs that the row's
// columns set anyway: every row that runs has all its columns put in first,
// so what an earlier row left in them never shows. Copying the whole record
// took about a tenth of a row, most of it the list texts.
class WindowReset {
public:
    explicit WindowReset(std::span<const InputField* const> columns)
    {
        for (const InputField& field : InputFields()) {
            if (std::find(columns.begin(), columns.end(), &field) != columns.end())
                continue;
            // The texts apart: they are most of the inputs and simply copied.
            if (field.kind == InputKind::Text)
                unsetTexts_.push_back(static_cast<std::size_t>(field.text));
            else
                unsetOthers_.push_back(&field);
        }
    }

    // Before a row: the inputs only, every one of the input table that the
    // row leaves out. A run that succeeds writes every output, whatever
    // they held, so the outputs of the row before need not be put back; a
    // run that fails is run again after `whole`.
    void inputs(CalculatorRecord& window, const CalculatorRecord& start) const
    {
        for (const std::size_t text : unsetTexts_)
            window.texts[text] = start.texts[text];
        for (const InputField* field : unsetOthers_)
            CopyInput(window, start, *field);
    }

    // The window as it opens, with the row's columns put in again (rare:
    // only a failed row comes here, so the whole state is simply copied).
    void whole(CalculatorRecord& window, const CalculatorRecord& start, const CsvRecord& record,
               std::span<const InputField* const> columns) const
    {
        static_cast<CalculatorState&>(window) = start;
        std::string ignored;
        PutRow(window, columns, record, ignored);
    }

private:
    std::vector<std::size_t> unsetTexts_;
    std::vector<const InputField*> unsetOthers_;
};

// What every row of a batch shares, decided by its header: read by every
// thread, written by none.
struct BatchColumns {
    BatchColumns(const CsvRecord& header, bool extraColumns)
        : inputs(ReadHeader(header, extraColumns)), reset(inputs)
    {
    }

    std::vector<const InputField*> inputs; // the input of each column, nullptr for one passed through
    WindowReset reset;
};

// The rows of a batch after its header, from `reader` to `sink`. Each
// failed row goes to `failed(line, error)`; `rowDone(counts)` follows
// every row. `window` and `error` keep their memory from row to row.
template <class Sink, class Failed, class RowDone>
void RunRows(CsvReader& reader, Sink& sink, const BatchSettings& settings, const BatchColumns& columns,
             CalculatorRecord& window, BatchCounts& counts, Failed&& failed, RowDone&& rowDone)
{
    const std::size_t columnCount = columns.inputs.size();
    const WindowReset& reset = columns.reset;
    CsvRecord record;
    std::string error;
    while (reader.next(record)) {
        ++counts.rows;
        reset.inputs(window, settings.start);
        error.clear();
        bool ran = false;

        if (!record.problem.empty()) {
            error = "the row " + record.problem;
        } else if (record.count != columnCount) {
            error = std::to_string(record.count) + (record.count == 1 ? " field" : " fields") +
                    " where the header has " + std::to_string(columnCount);
        } else if (PutRow(window, columns.inputs, record, error)) {
            ran = true;
            if (TryComputeRisks(window, settings.marks)) {
                // What the failed run wrote stays and the rest shows as the
                // window opens; here the rest still holds the outputs of the
                // row before. The same run on a window put back whole fails
                // at the same step and leaves exactly that.
                reset.whole(window, settings.start, record, columns.inputs);
                error = TryComputeRisks(window, settings.marks).value_or(std::string());
            }
        }

        // The row is written in place: a bound first, then the fields.
        const std::size_t shown = std::min(record.count, columnCount);
        // Made in place, not filled in after being cleared: the two block
        // moves of the array cost more than the views.
        const std::array<std::string_view, OutputCount> outputs =
            ran ? OutputValues(window) : std::array<std::string_view, OutputCount>{};
        std::size_t bound = columnCount + OutputCount + 2 + CsvFieldBound(error);
        for (std::size_t i = 0; i < shown; ++i)
            bound += CsvFieldBound(record.fields[i]);
        for (const std::string_view value : outputs)
            bound += CsvFieldBound(value);
        char* at = sink.room(bound);
        if (!record.plainText.empty() && record.count == columnCount) {
            // Fields without quotes, separators or line breaks are written
            // as they are read: the input line itself.
            std::memcpy(at, record.plainText.data(), record.plainText.size());
            at += record.plainText.size();
        } else {
            for (std::size_t i = 0; i < columnCount; ++i) {
                if (i > 0)
                    *at++ = ',';
                if (i < shown)
                    at = WriteCsvField(at, record.fields[i]);
            }
        }
        at = WriteCsvFieldsAfterCommas(at, outputs);
        *at++ = ',';
        at = WriteCsvField(at, error);
        *at++ = '\n';
        sink.advance(at);

        if (!error.empty()) {
            ++counts.failed;
            failed(record.line, error);
        }
        rowDone(counts);
    }
}

// The header row: refused, or written out with the output columns after it.
void WriteHeader(const CsvRecord& header, ByteSink& out)
{
    std::vector<std::string_view> names(header.values().begin(), header.values().end());
    for (const std::string_view name : OutputNames())
        names.push_back(name);
    names.push_back("error");
    std::string line;
    AppendCsvRecord(line, names);
    out.write(line);
}

// A block's rows, written in place and kept whole until the block's turn:
// as BufferedSink's room and advance, but growing instead of passing on.
class GrowingText {
public:
    explicit GrowingText(std::size_t capacity)
        : capacity_(std::max<std::size_t>(capacity, 64)), data_(new char[capacity_])
    {
    }

    // Empty again, with room for at least `capacity` bytes: a block's
    // buffer is kept for the next block rather than freed and made again.
    // Grown in steps of 256 KiB, so that blocks a few bytes longer than any
    // before do not make every buffer anew, each time leaving a hole in
    // the heap.
    void reuse(std::size_t capacity)
    {
        size_ = 0;
        if (capacity > capacity_) {
            constexpr std::size_t Step = std::size_t{1} << 18;
            capacity_ = (capacity + Step - 1) / Step * Step;
            data_.reset(new char[capacity_]);
        }
    }

    char* room(std::size_t size)
    {
        if (size_ + size > capacity_) {
            // By half, not double: a buffer kept for the next blocks keeps
            // what it grew to, and one block a little over its estimate
            // should not leave it twice the size every block needs.
            const std::size_t capacity = std::max(size_ + size, capacity_ + capacity_ / 2);
            std::unique_ptr<char[]> data(new char[capacity]);
            std::memcpy(data.get(), data_.get(), size_);
            data_ = std::move(data);
            capacity_ = capacity;
        }
        return data_.get() + size_;
    }
    void advance(char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    std::string_view text() const { return {data_.get(), size_}; }

private:
    std::size_t capacity_;
    std::size_t size_ = 0;
    std::unique_ptr<char[]> data_;
};

// What was read ahead, then the rest of the source.
class ChainSource final : public ByteSource {
public:
    ChainSource(std::string first, ByteSource& rest) : first_(std::move(first)), rest_(rest) {}
    std::size_t read(char* buffer, std::size_t size) override
    {
        if (position_ < first_.size()) {
            const std::size_t count = std::min(size, first_.size() - position_);
            std::memcpy(buffer, first_.data() + position_, count);
            position_ += count;
            return count;
        }
        return rest_.read(buffer, size);
    }

private:
    std::string first_;
    std::size_t position_ = 0;
    ByteSource& rest_;
};

// A block of whole records, and what its rows wrote. Its two buffers go
// from block to block: made afresh for each, megabytes at a time on many
// threads, they left the allocator's heaps more scattered with every block,
// so that memory grew with the file (at 64 jobs, 140 MB for a million rows
// and 460 MB for ten million).
struct RowBlock {
    std::string text;
    std::unique_ptr<GrowingText> out;
    std::vector<std::pair<long long, std::string>> errors; // the line in the block, and the error for a terminal
    long long lines = 0;                                    // the line ends the block holds
    BatchCounts counts;
};

// The texts of blocks whose rows are computed, for the blocks still to be
// read: given back by the threads as they finish a block, taken by the
// reading thread.
class SpareTexts {
public:
    void put(std::string text)
    {
        text.clear();
        std::lock_guard lock(mutex_);
        texts_.push_back(std::move(text));
    }

    std::string take()
    {
        std::lock_guard lock(mutex_);
        if (texts_.empty())
            return {};
        std::string text = std::move(texts_.back());
        texts_.pop_back();
        return text;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> texts_;
};

// The most a block grows while it holds no record's end: a record longer
// than this is read by one thread from there on, in constant memory.
std::size_t LongestBlock(std::size_t blockBytes)
{
    return blockBytes + 2 * CsvReader::MaxRecordBytes;
}

} // namespace

BatchCounts RunBatch(CsvReader& reader, ByteSink& out, ByteSink& errors, const BatchSettings& settings,
                     const std::function<void(long long rows)>& progress)
{
    CsvRecord header;
    if (!reader.next(header))
        throw UsageError("line 1: no header row (the first row names the columns)");
    const BatchColumns columns(header, settings.extraColumns);
    BufferedSink sink(out);
    WriteHeader(header, sink);

    BatchCounts counts;
    CalculatorRecord window = settings.start;
    std::string message;
    RunRows(
        reader, sink, settings, columns, window, counts,
        [&](long long line, const std::string& error) {
            message = "line " + std::to_string(line) + ": " + TerminalText(error) + "\n";
            errors.write(message);
        },
        [&](const BatchCounts& so) {
            if (progress && (so.rows & 0x3FFF) == 0)
                progress(so.rows);
        });
    sink.flush();
    if (progress)
        progress(counts.rows);
    return counts;
}

BatchCounts RunBatch(ByteSource& source, ByteSink& out, ByteSink& errors, const BatchSettings& settings,
                     const std::function<void(long long rows)>& progress)
{
    if (settings.jobs <= 1) {
        CsvReader reader(source, std::size_t{1} << 20);
        return RunBatch(reader, out, errors, settings, progress);
    }

    // The text is read in blocks cut where a record ends, the blocks
    // computed on `jobs` threads and written in the order read.
    const std::size_t blockBytes = std::max<std::size_t>(settings.blockBytes, 1);
    std::string pending; // read, not yet handed out
    bool atEnd = false;
    const auto readMore = [&] {
        const std::size_t had = pending.size();
        pending.resize(had + blockBytes);
        const std::size_t got = source.read(pending.data() + had, blockBytes);
        pending.resize(had + got);
        atEnd = got == 0;
    };

    // The header first, in a block of its own; without a whole one within
    // reach (none at all, or a record of megabytes), the batch is read as
    // one text on this thread.
    CsvRecordEnds ends(true);
    while (!atEnd && pending.size() < 3)
        readMore();
    ends.scan(pending, atEnd);
    while (ends.firstRecordEnd() == CsvRecordEnds::None && !atEnd && pending.size() <= LongestBlock(blockBytes)) {
        readMore();
        ends.scan(pending, atEnd);
    }
    if (ends.firstRecordEnd() == CsvRecordEnds::None) {
        ChainSource whole(std::move(pending), source);
        CsvReader reader(whole, std::size_t{1} << 20);
        return RunBatch(reader, out, errors, settings, progress);
    }
    const std::size_t headerEnd = ends.firstRecordEnd();
    CsvReader headerReader(std::string_view(pending).substr(0, headerEnd));
    CsvRecord header;
    if (!headerReader.next(header)) // cannot be: a record ends there
        throw UsageError("line 1: no header row (the first row names the columns)");
    const BatchColumns columns(header, settings.extraColumns);
    WriteHeader(header, out);
    long long linesBefore = headerReader.line() - 1; // the line ends written so far
    pending.erase(0, headerEnd);
    ends.dropFront(headerEnd);

    BatchCounts counts;
    // The output buffers of blocks written, and the texts of blocks
    // computed, for the blocks still to be read: no more than are ever in
    // flight at once. Each buffer is sized here, on the reading thread, so
    // that they all come from one heap rather than one per thread.
    std::vector<std::unique_ptr<GrowingText>> spareOuts;
    SpareTexts spareTexts;
    const auto written = [&](RowBlock& block) {
        out.write(block.out->text());
        std::string message;
        for (const auto& [line, error] : block.errors) {
            message = "line " + std::to_string(linesBefore + line) + ": " + error + "\n";
            errors.write(message);
        }
        linesBefore += block.lines;
        counts.rows += block.counts.rows;
        counts.failed += block.counts.failed;
        spareOuts.push_back(std::move(block.out));
        if (progress)
            progress(counts.rows);
    };

    bool wholeBlocks = true; // false when a record too long for a block was met
    {
        OrderedWork<RowBlock> work(settings.jobs, 2 * static_cast<std::size_t>(settings.jobs) + 2,
                                   [&]() -> OrderedWork<RowBlock>::Worker {
            auto window = std::make_shared<CalculatorRecord>(settings.start);
            return [&settings, &columns, &spareTexts, window](RowBlock& block) {
                CsvReader reader(block.text, false);
                RunRows(
                    reader, *block.out, settings, columns, *window, block.counts,
                    [&](long long line, const std::string& error) { block.errors.emplace_back(line, TerminalText(error)); },
                    [](const BatchCounts&) {});
                block.lines = reader.line() - 1;
                spareTexts.put(std::move(block.text));
            };
        });
        const auto handOut = [&](std::size_t size) {
            auto block = std::make_unique<RowBlock>();
            if (spareOuts.empty()) {
                block->out = std::make_unique<GrowingText>(0);
                ++counts.buffersMade;
            } else {
                block->out = std::move(spareOuts.back());
                spareOuts.pop_back();
            }
            // About what a row of figures writes for what it reads.
            block->out->reuse(size * 8 + 4096);
            // The block takes the text read, and the little after its last
            // record goes back, into a spare text's memory: a copy of that,
            // not of the block.
            block->text = std::move(pending);
            pending = spareTexts.take();
            // Room for the tail and a block read after it from the start:
            // a text that grew a little at every block would move as often.
            pending.reserve(std::max(pending.capacity(), 2 * blockBytes));
            pending.assign(block->text, size);
            block->text.resize(size);
            ends.dropFront(size);
            work.add(std::move(block), written);
        };
        while (true) {
            if (ends.lastEnd() != CsvRecordEnds::None && pending.size() >= blockBytes)
                handOut(ends.lastEnd());
            if (atEnd) {
                if (!pending.empty())
                    handOut(pending.size());
                break;
            }
            if (ends.lastEnd() == CsvRecordEnds::None && pending.size() > LongestBlock(blockBytes)) {
                wholeBlocks = false;
                break;
            }
            readMore();
            ends.scan(pending, atEnd);
        }
        work.finish(written);
    }
    if (!wholeBlocks) {
        // A record longer than a block: from its start on, one reader on
        // this thread, which keeps at most MaxRecordBytes of it.
        ChainSource rest(std::move(pending), source);
        CsvReader reader(rest, std::size_t{1} << 20, false);
        BufferedSink sink(out);
        CalculatorRecord window = settings.start;
        std::string message;
        RunRows(
            reader, sink, settings, columns, window, counts,
            [&](long long line, const std::string& error) {
                message = "line " + std::to_string(linesBefore + line) + ": " + TerminalText(error) + "\n";
                errors.write(message);
            },
            [&](const BatchCounts& so) {
                if (progress && (so.rows & 0x3FFF) == 0)
                    progress(so.rows);
            });
        sink.flush();
    }
    if (progress) // once more at the end, also after a header alone
        progress(counts.rows);
    return counts;
}

} // namespace lightning::cli
