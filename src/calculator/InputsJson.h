#pragma once

#include "calculator/CalculatorRecord.h"
#include "calculator/JsonWriter.h"
#include "numtext/RegionalMarks.h"

namespace lightning {

// The one shape of the marks, the inputs and the results in JSON, shared by
// `compute --json` and the assessment file, so that a tool reads either
// alike. Each writes a value; the caller writes its key before it.

// {"decimal": ".", "group": ","}
void WriteMarksJson(JsonWriter& json, const RegionalMarks& marks);

// The inputs exactly as typed, by their InputFields names in the window's
// order: a text as a string, a tick or radio item as true or false, a list
// as {"index": 2, "text": "Hills"}, or {"index": null, "text": ...} for a
// text typed instead of an item.
void WriteInputsJson(JsonWriter& json, const CalculatorRecord& inputs);

// Where "Risk bold" stands among the results: `compute --json` puts it
// beside "Risk colour", the assessment file after all the others.
enum class RiskBoldAt { AfterRiskColour, End };

// What the window shows after a run, by OutputNames, every value a string
// as OutputValues gives it, and "Risk bold" as true or false.
void WriteResultsJson(JsonWriter& json, const CalculatorRecord& window, RiskBoldAt riskBold);

} // namespace lightning
