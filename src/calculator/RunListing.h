#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calculator/Breakdown.h"
#include "calculator/CalculatorRecord.h"
#include "numtext/RegionalMarks.h"

namespace lightning {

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
// would end, with what it wrote kept. `also`, when given, hears each step
// too (after the breakdown).
ComputeResult RunComputeRisks(const CalculatorRecord& inputs, const RegionalMarks& marks,
                              ComputeRisksObserver* also = nullptr);

// For people: every text the window shows, quoted so that trailing blanks
// can be seen ("0.000300 "), the colours, the verdict, the breakdown and
// the error, one per line.
void AppendReport(std::string& out, const ComputeResult& result);

// The breakdown, one formula a line as the plain report prints it:
// "N = Ac · Ng = 0.0003 · 2.808416783184859 = 0.0008425250349554576"; a
// failing step ends in ": fails with \"Floating point division by zero.\"".
std::vector<std::string> BreakdownLines(const Breakdown& breakdown);

// A text in double quotes, with quotes, backslashes, control characters
// and bytes that are no UTF-8 escaped: "0.000300 " stays visible with its
// blank, and nothing in it reaches a terminal as a command.
std::string ShownText(std::string_view text);

} // namespace lightning
