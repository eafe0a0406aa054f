#include "cli/Batch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "calculator/Commands.h"
#include "calculator/InputFields.h"
#include "cli/Options.h"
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

} // namespace

BatchCounts RunBatch(CsvReader& reader, ByteSink& out, ByteSink& errors, const BatchSettings& settings,
                     const std::function<void(long long rows)>& progress)
{
    CsvRecord record;
    if (!reader.next(record))
        throw UsageError("line 1: no header row (the first row names the columns)");
    const std::vector<const InputField*> columns = ReadHeader(record, settings.extraColumns);
    const std::size_t columnCount = columns.size();

    BufferedSink sink(out);
    {
        std::vector<std::string_view> names(record.values().begin(), record.values().end());
        for (const std::string_view name : OutputNames())
            names.push_back(name);
        names.push_back("error");
        std::string line;
        AppendCsvRecord(line, names);
        sink.write(line);
    }

    BatchCounts counts;
    const WindowReset reset(columns);
    CalculatorRecord window = settings.start;
    std::string error;
    std::string message;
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
        } else if (PutRow(window, columns, record, error)) {
            ran = true;
            if (TryComputeRisks(window, settings.marks)) {
                // What the failed run wrote stays and the rest shows as the
                // window opens; here the rest still holds the outputs of the
                // row before. The same run on a window put back whole fails
                // at the same step and leaves exactly that.
                reset.whole(window, settings.start, record, columns);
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
            message = "line " + std::to_string(record.line) + ": " + TerminalText(error) + "\n";
            errors.write(message);
        }
        if (progress && (counts.rows & 0x3FFF) == 0)
            progress(counts.rows);
    }
    sink.flush();
    if (progress)
        progress(counts.rows);
    return counts;
}

} // namespace lightning::cli
