/*
 * Turns a calculator record and the regional marks into JSON values through a JsonWriter. Inputs
 * are walked in InputFields order and shaped by their kind, while results pair OutputNames with
 * OutputValues by index. Nothing is kept between calls, and commas and indentation are left to the
 * writer.
 */
#include "calculator/InputsJson.h"

#include "calculator/InputFields.h"
#include "calculator/OutputFields.h"

namespace lightning {

void WriteMarksJson(JsonWriter& json, const RegionalMarks& marks)
{
    json.beginObject();
    json.member("decimal", marks.decimal);
    json.member("group", marks.group);
    json.endObject();
}

void WriteInputsJson(JsonWriter& json, const CalculatorRecord& inputs)
{
    json.beginObject();
    for (const InputField& field : InputFields()) {
        json.key(field.name);
        switch (field.kind) {
        case InputKind::Text:
            json.string(inputs[field.text]);
            break;
        case InputKind::Flag:
            // The radio group is stored as an item index, so only 1 gives true; 0 and every other
            // index give false.
            json.boolean(field.flag == Flag::UseMeasurements ? inputs.measurements : inputs.experimentalValues == 1);
            break;
        case InputKind::List: {
            const int index = inputs.listIndex(field.list);
            json.beginObject();
            json.key("index");
            // A negative index means no item is selected; null keeps that apart from item 0, and
            // the text below still holds what was typed.
            if (index < 0)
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
}

void WriteResultsJson(JsonWriter& json, const CalculatorRecord& window, RiskBoldAt riskBold)
{
    // Shared by the two places the flag can stand, so that its key and value are the same in both.
    const auto writeRiskBold = [&] {
        json.key("Risk bold");
        json.boolean(window.riskBold);
    };
    json.beginObject();
    const auto& names = OutputNames();
    const auto values = OutputValues(window);
    for (std::size_t i = 0; i < OutputCount; ++i) {
        json.member(names[i], values[i]);
        if (riskBold == RiskBoldAt::AfterRiskColour && names[i] == "Risk colour")
            writeRiskBold();
    }
    if (riskBold == RiskBoldAt::End)
        writeRiskBold();
    json.endObject();
}

} // namespace lightning
