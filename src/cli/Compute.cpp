/*
 * Writes one finished run as a single JSON object into the caller's string, leaving marks, inputs
 * and window to the calculator's writers and laying out the breakdown steps itself.
 */
#include "cli/Compute.h"

#include "calculator/InputsJson.h"
#include "calculator/JsonWriter.h"

namespace lightning::cli {

void AppendJson(std::string& out, const CalculatorRecord& inputs, const ComputeResult& result,
                const RegionalMarks& marks)
{
    JsonWriter json(out);
    json.beginObject();

    json.key("marks");
    WriteMarksJson(json, marks);
    json.key("inputs");
    WriteInputsJson(json, inputs);
    json.key("window");
    WriteResultsJson(json, result.window, RiskBoldAt::AfterRiskColour);

    json.key("breakdown");
    json.beginArray();
    for (const BreakdownStep& step : result.breakdown.steps) {
        json.beginObject();
        json.member("figure", step.figure);
        json.member("formula", step.formula);
        json.member("values", step.values);
        json.key("result");
        // An empty error marks a step that succeeded, so exactly one of "result" and "error" is
        // null.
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

    // The flag decides here, not the text: a failed run with an empty message still gives "", not
    // null.
    json.key("error");
    if (result.failed)
        json.string(result.error);
    else
        json.null();
    json.endObject();
}

} // namespace lightning::cli
