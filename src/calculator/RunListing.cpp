/*
 * Runs the risk computation on a copy of the inputs and lays out the outcome as plain text for
 * people. RunComputeRisks fills a ComputeResult with the window, the error and the recorded
 * breakdown; AppendReport then prints that result without computing anything again. Texts from the
 * window and error messages are quoted by ShownText before they are printed.
 */
#include "calculator/RunListing.h"

#include <optional>

#include "calculator/Commands.h"
#include "calculator/ControlTable.h"
#include "calculator/InputFields.h"
#include "calculator/OutputFields.h"
#include "calculator/Utf8.h"
#include "model/FactorTables.h"

namespace lightning {

std::string ShownText(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string shown = "\"";
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text.front());
        const std::size_t length = ValidUtf8Length(text);
        // Only a valid sequence of several bytes is copied whole. A length of 0 marks an invalid
        // byte, which falls through to the escapes below and is consumed alone: 0xFF is shown as
        // \xff.
        if (length > 1) {
            shown.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
        if (c == '"' || c == '\\') {
            shown += '\\';
            shown += static_cast<char>(c);
        } else if (length == 0 || c < 0x20 || c == 0x7F) {
            shown += "\\x";
            shown += Hex[c >> 4];
            shown += Hex[c & 0xF];
        } else {
            shown += static_cast<char>(c);
        }
        text.remove_prefix(1);
    }
    shown += '"';
    return shown;
}

namespace {

void AppendLine(std::string& out, std::string_view name, std::string_view value)
{
    out += "  ";
    out += name;
    // Pads names to 21 bytes so that the values line up: "Risk" gets 17 blanks. A name of 21 bytes
    // or more still gets one blank, and the test also keeps the unsigned subtraction from wrapping
    // round.
    out.append(name.size() < 21 ? 21 - name.size() : 1, ' ');
    out += value;
    out += '\n';
}

std::string ListShown(const CalculatorRecord& record, ListField list)
{
    const int index = record.listIndex(list);
    const std::string text = ShownText(record.shownListText(list));
    return index == NoItem ? text + " (no item)" : text + " (item " + std::to_string(index) + ")";
}

std::string ExperimentalValuesText(int index)
{
    // A negative index becomes a huge unsigned number here, so the sign is tested on the original.
    // An index outside the items is shown as its number instead of being looked up.
    const auto item = static_cast<std::size_t>(index);
    return index >= 0 && item < ExperimentalValuesItems.size() ? std::string(ExperimentalValuesItems[item])
                                                                : std::to_string(index);
}

} // namespace

// Each part is compared with the one before it and left out when equal, so a step whose formula
// and values both repeat its figure shrinks to "figure = result". A failed step prints its error
// in place of a result.
std::vector<std::string> BreakdownLines(const Breakdown& breakdown)
{
    std::vector<std::string> lines;
    for (const BreakdownStep& step : breakdown.steps) {
        std::string line = step.figure;
        if (step.formula != step.figure)
            line += " = " + step.formula;
        if (step.values != step.formula)
            line += " = " + step.values;
        if (!step.error.empty())
            line += ": fails with " + ShownText(step.error);
        else if (step.result != step.values)
            line += " = " + step.result;
        lines.push_back(std::move(line));
    }
    return lines;
}

namespace {

// Tells two observers each step.
class BothObservers final : public ComputeRisksObserver {
public:
    // Keeps references only, so both observers must outlive this object. The first hears each
    // event before the second.
    BothObservers(ComputeRisksObserver& first, ComputeRisksObserver& second) : first_(first), second_(second) {}
    void stepBegun(ComputeStep step, std::span<const StepValue> operands) override
    {
        first_.stepBegun(step, operands);
        second_.stepBegun(step, operands);
    }
    void stepEnded(StepValue result) override
    {
        first_.stepEnded(result);
        second_.stepEnded(result);
    }

private:
    ComputeRisksObserver& first_;
    ComputeRisksObserver& second_;
};

} // namespace

ComputeResult RunComputeRisks(const CalculatorRecord& inputs, const RegionalMarks& marks, ComputeRisksObserver* also)
{
    // The run works on this copy, so the caller's inputs stay as they were and whatever was
    // written before an error remains in the window.
    ComputeResult result{inputs, false, {}, {}};
    BreakdownRecorder recorder(marks);
    // Declared out here because the observer pointer may refer to it until the run is over; it
    // stays empty when there is no second observer.
    std::optional<BothObservers> both;
    ComputeRisksObserver* observer = &recorder;
    if (also != nullptr)
        observer = &both.emplace(recorder, *also);
    if (std::optional<std::string> error = TryComputeRisks(result.window, marks, observer)) {
        result.failed = true;
        // Copied before the next line moves the text into the recorder; the other way round, the
        // result could lose its message.
        result.error = *error;
        recorder.runFailed(std::move(*error));
    }
    // Taken only after a failure has been passed to the recorder, so that the breakdown can
    // include it.
    result.breakdown = recorder.take();
    return result;
}

void AppendReport(std::string& out, const ComputeResult& result)
{
    const CalculatorRecord& window = result.window;
    const auto& names = OutputNames();
    // These are views into the window inside the result, so nothing may change that window while
    // the report is being written.
    const auto values = OutputValues(window);

    out += "Window\n";
    // The first seven texts, thunder days to height, are inputs. The ticks and lists follow them,
    // and the second loop resumes at index 7 with Ae, so both bounds must change together if the
    // order of the text fields does.
    for (std::size_t i = 0; i < 7; ++i)
        AppendLine(out, names[i], ShownText(values[i]));
    AppendLine(out, Control(Field::UseMeasurements).caption, window.measurements ? "ticked" : "not ticked");
    AppendLine(out, Control(Field::ExperimentalValues).caption, ExperimentalValuesText(window.experimentalValues));
    for (const InputField& field : InputFields())
        if (field.kind == InputKind::List)
            AppendLine(out, field.caption, ListShown(window, field.list));
    for (std::size_t i = 7; i < CalculatorRecord::TextFieldCount; ++i) {
        std::string shown = ShownText(values[i]);
        // The colour and weight of the risk have no line of their own here; they are added after
        // its quoted text.
        if (names[i] == "Risk") {
            shown += "  ";
            shown += ColourName(window.riskColour);
            if (window.riskBold)
                shown += ", bold";
        }
        AppendLine(out, names[i], shown);
    }
    AppendLine(out, "status colour", ColourName(window.statusColour));
    AppendLine(out, "panel 0", ShownText(window.panels[0]));
    AppendLine(out, "panel 1", ShownText(window.panels[1]));

    const std::string_view verdict = VerdictName(window);
    out += "Verdict: ";
    // The name is empty when panel 0 holds none of the verdict texts, for instance when a run
    // stopped before reaching one.
    out += verdict.empty() ? "none" : verdict;
    out += '\n';

    out += "Breakdown\n";
    for (const std::string& line : BreakdownLines(result.breakdown)) {
        out += "  ";
        out += line;
        out += '\n';
    }
    if (result.failed) {
        out += "Error: ";
        out += ShownText(result.error);
        out += '\n';
    }
}

} // namespace lightning
