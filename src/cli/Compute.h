#pragma once

#include <string>

#include "calculator/CalculatorRecord.h"
#include "cli/Breakdown.h"
#include "numtext/RegionalMarks.h"

namespace lightning::cli {

// One Compute Risks run on a window that holds `inputs`: the window as the
// run leaves it, the dialog text of its error ("" when it ran through) and
// the formulas with their values.
struct ComputeResult {
    CalculatorRecord window;
    bool failed = false;
    std::string error;
    Breakdown breakdown;
};

// Runs ComputeRisks, the window's own command, once on a copy of `inputs`,
// its breakdown written as it goes; an error ends it where the window's run
// would end, with what it wrote kept.
ComputeResult RunComputeRisks(const CalculatorRecord& inputs, const RegionalMarks& marks);

// For people: every text the window shows, quoted so that trailing blanks
// can be seen ("0.000300 "), the colours, the verdict, the breakdown and
// the error, one per line.
void AppendReport(std::string& out, const ComputeResult& result);

// The same as one JSON object: "marks", "inputs" (as given), "window"
// (every text and colour by caption, as the batch's columns name them, with
// "Risk bold" too), "breakdown" (a list of {figure, formula, values,
// result, error}) and "error" (null when the run ran through).
void AppendJson(std::string& out, const CalculatorRecord& inputs, const ComputeResult& result,
                const RegionalMarks& marks);

} // namespace lightning::cli
