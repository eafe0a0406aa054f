#include "cli/Batch.h"

#include <algorithm>
#include <array>
#include <vector>

#include "cli/InputFields.h"
#include "cli/Options.h"
#include "cli/OutputFields.h"
#include "cli/Quoted.h"
#include "model/Errors.h"
#include "ui/Commands.h"
#include "ui/ErrorDialogText.h"

namespace lightning::cli {

namespace {

// The input of each column, nullptr for a column passed through.
std::vector<const InputField*> ReadHeader(const CsvRecord& header, bool extraColumns)
{
    const std::string where = "line " + std::to_string(header.line) + ": ";
    if (!header.problem.empty())
        throw UsageError(where + "the header row has " + header.problem);
    std::vector<const InputField*> columns;
    for (const std::string& name : header.values()) {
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
    CalculatorRecord window = settings.start;
    std::string error;
    std::string message;
    while (reader.next(record)) {
        ++counts.rows;
        window = settings.start;
        error.clear();
        bool ran = false;

        if (!record.problem.empty()) {
            error = "the row has " + record.problem;
        } else if (record.count != columnCount) {
            error = std::to_string(record.count) + (record.count == 1 ? " field" : " fields") +
                    " where the header has " + std::to_string(columnCount);
        } else {
            for (std::size_t i = 0; i < columnCount && error.empty(); ++i)
                if (columns[i] != nullptr && !ApplyInput(window, *columns[i], record.fields[i]))
                    error = std::string(columns[i]->name) + ": " + Quoted(record.fields[i]) +
                            " is no tick value (yes, no, 1, 0, true, false, on, off)";
            if (error.empty()) {
                ran = true;
                try {
                    BitBtn1Click(window, settings.marks);
                } catch (const Exception& failure) {
                    // The window's dialog text; an error could in principle
                    // have an empty message, so the text alone cannot mark
                    // the failure.
                    error = ErrorDialogText(failure.message());
                    if (error.empty())
                        error = "(an error with no message)";
                } catch (const std::exception& failure) {
                    error = failure.what();
                }
            }
        }

        // The row is written in place: a bound first, then the fields.
        const std::size_t shown = std::min(record.count, columnCount);
        std::array<std::string_view, OutputCount> outputs{};
        if (ran)
            outputs = OutputValues(window);
        std::size_t bound = columnCount + OutputCount + 2 + CsvFieldBound(error);
        for (std::size_t i = 0; i < shown; ++i)
            bound += CsvFieldBound(record.fields[i]);
        for (const std::string_view value : outputs)
            bound += CsvFieldBound(value);
        char* at = sink.room(bound);
        for (std::size_t i = 0; i < columnCount; ++i) {
            if (i > 0)
                *at++ = ',';
            if (i < shown)
                at = WriteCsvField(at, record.fields[i]);
        }
        for (const std::string_view value : outputs) {
            *at++ = ',';
            at = WriteCsvField(at, value);
        }
        *at++ = ',';
        at = WriteCsvField(at, error);
        *at++ = '\n';
        sink.advance(at);

        if (!error.empty()) {
            ++counts.failed;
            message = "line " + std::to_string(record.line) + ": " + error + "\n";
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
