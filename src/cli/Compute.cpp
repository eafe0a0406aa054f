#include "cli/Compute.h"

#include "calculator/InputFields.h"
#include "calculator/OutputFields.h"
#include "cli/Json.h"

namespace lightning::cli {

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
