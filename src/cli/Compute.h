#pragma once

#include <string>

#include "calculator/CalculatorRecord.h"
#include "calculator/RunListing.h"
#include "numtext/RegionalMarks.h"

namespace lightning::cli {

// A Compute Risks run (RunComputeRisks) as one JSON object: "marks", "inputs" (as given), "window"
// (every text and colour by caption, as the batch's columns name them, with
// "Risk bold" too), "breakdown" (a list of {figure, formula, values,
// result, error}) and "error" (null when the run ran through).
void AppendJson(std::string& out, const CalculatorRecord& inputs, const ComputeResult& result,
                const RegionalMarks& marks);

} // namespace lightning::cli
