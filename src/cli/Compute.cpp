#include "cli/Compute.h"

#include <cstdio>

#include "calculator/Commands.h"
#include "calculator/ControlTable.h"
#include "calculator/InputFields.h"
#include "cli/Json.h"
#include "calculator/OutputFields.h"
#include "cli/Utf8.h"
#include "model/FactorTables.h"

namespace lightning::cli {

namespace {

// A text in double quotes as it is, but with quotes, backslashes, control
// characters and bytes that are no UTF-8 shown as escapes, so that what is
// printed is what the window holds and nothing reaches the terminal as a
// command.
std::string ShownText(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string shown = "\"";
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text.front());
        const std::size_t length = ValidUtf8Length(text);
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

void AppendLine(std::string& out, std::string_view name, std::string_view value)
{
    out += "  ";
    out += name;
    out.append(name.size() < 21 ? 21 - name.size() : 1, ' ');
    out += value;
    out += '\n';
}

std::string ListShown(const CalculatorRecord& record, int list)
{
    const int index = record.lists[static_cast<std::size_t>(list)];
    const std::string text = ShownText(record.shownListText(list));
    return index == NoItem ? text + " (no item)" : text + " (item " + std::to_string(index) + ")";
}

std::string ExperimentalValuesText(int index)
{
    const auto item = static_cast<std::size_t>(index);
    return index >= 0 && item < ExperimentalValuesItems.size() ? std::string(ExperimentalValuesItems[item])
                                                                : std::to_string(index);
}

} // namespace

ComputeResult RunComputeRisks(const CalculatorRecord& inputs, const RegionalMarks& marks)
{
    ComputeResult result{inputs, false, {}, {}};
    BreakdownRecorder recorder(marks);
    if (std::optional<std::string> error = TryComputeRisks(result.window, marks, &recorder)) {
        result.failed = true;
        result.error = *error;
        recorder.runFailed(std::move(*error));
    }
    result.breakdown = recorder.take();
    return result;
}

void AppendReport(std::string& out, const ComputeResult& result)
{
    const CalculatorRecord& window = result.window;
    const auto& names = OutputNames();
    const auto values = OutputValues(window);

    out += "Window\n";
    for (std::size_t i = 0; i < 7; ++i)
        AppendLine(out, names[i], ShownText(values[i]));
    AppendLine(out, FindControl("CheckBox1")->caption, window.measurements ? "ticked" : "not ticked");
    AppendLine(out, FindControl("RadioGroup1")->caption, ExperimentalValuesText(window.experimentalValues));
    for (const InputField& field : InputFields())
        if (field.kind == InputKind::List)
            AppendLine(out, field.caption, ListShown(window, field.list));
    for (std::size_t i = 7; i < CalculatorRecord::TextFieldCount; ++i) {
        std::string shown = ShownText(values[i]);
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
    out += verdict.empty() ? "none" : verdict;
    out += '\n';

    out += "Breakdown\n";
    for (const BreakdownStep& step : result.breakdown.steps) {
        std::string line = step.figure;
        if (step.formula != step.figure)
            line += " = " + step.formula;
        if (step.values != step.formula)
            line += " = " + step.values;
        if (!step.error.empty())
            line += ": fails with " + ShownText(step.error);
        else if (step.result != step.values)
            line += " = " + step.result;
        out += "  " + line + "\n";
    }
    if (result.failed) {
        out += "Error: ";
        out += ShownText(result.error);
        out += '\n';
    }
}

void AppendJson(std::string& out, const CalculatorRecord& inputs, const ComputeResult& result,
                const RegionalMarks& marks)
{
    JsonWriter json(out);
    json.beginObject();

    json.key("marks");
    json.beginObject();
    json.member("decimal", marks.decimal);
    json.member("group", marks.group);
    json.endObject();

    json.key("inputs");
    json.beginObject();
    for (const InputField& field : InputFields()) {
        json.key(field.name);
        switch (field.kind) {
        case InputKind::Text:
            json.string(inputs[field.text]);
            break;
        case InputKind::Flag:
            json.boolean(field.flag == Flag::UseMeasurements ? inputs.measurements : inputs.experimentalValues == 1);
            break;
        case InputKind::List: {
            const int index = inputs.lists[static_cast<std::size_t>(field.list)];
            json.beginObject();
            json.key("index");
            if (index == NoItem)
                json.null();
            else
                json.integer(index);
            json.member("text", inputs.shownListText(field.list));
            json.endObject();
            break;
        }
        }
    }
    json.endObject();

    json.key("window");
    json.beginObject();
    const auto& names = OutputNames();
    const auto values = OutputValues(result.window);
    for (std::size_t i = 0; i < OutputCount; ++i) {
        json.member(names[i], values[i]);
        if (names[i] == "Risk colour") {
            json.key("Risk bold");
            json.boolean(result.window.riskBold);
        }
    }
    json.endObject();

    json.key("breakdown");
    json.beginArray();
    for (const BreakdownStep& step : result.breakdown.steps) {
        json.beginObject();
        json.member("figure", step.figure);
        json.member("formula", step.formula);
        json.member("values", step.values);
        json.key("result");
        if (step.error.empty())
            json.string(step.result);
        else
            json.null();
        json.key("error");
        if (step.error.empty())
            json.null();
        else
            json.string(step.error);
        json.endObject();
    }
    json.endArray();

    json.key("error");
    if (result.failed)
        json.string(result.error);
    else
        json.null();
    json.endObject();
}

} // namespace lightning::cli
