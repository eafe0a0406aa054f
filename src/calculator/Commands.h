#pragma once

#include <optional>
#include <string>

#include "calculator/CalculatorFace.h"
#include "calculator/ComputeSteps.h"
#include "numtext/RegionalMarks.h"

namespace lightning {

// "Compute Risks": reads the inputs, writes each figure as soon as it has it,
// colours the risk and puts the verdict into the status bar. An error ends
// the command at its step and leaves what was written; it propagates. An
// observer, when given, is told each formula with its operands and result.
// The overload without marks uses the process-wide ones, as the window does.
void ComputeRisks(CalculatorFace& face, const RegionalMarks& marks, ComputeRisksObserver* observer = nullptr);
void ComputeRisks(CalculatorFace& face);

// ComputeRisks for callers that show its failure rather than pass it on:
// nullopt when it ran through, else the error dialog's text of its error
// ("Floating point division by zero."). What the run wrote stays, as in
// the window.
std::optional<std::string> TryComputeRisks(CalculatorFace& face, const RegionalMarks& marks,
                                           ComputeRisksObserver* observer = nullptr);

// "Reset Values": the four lightning inputs become the zero text and
// "Use this" is cleared. Never fails.
void ResetValues(CalculatorFace& face, const RegionalMarks& marks);
void ResetValues(CalculatorFace& face);

// The program's own zero text under a decimal mark: "0,0" under ",",
// "0.0" under ".", "0" with no mark, so that it always reads back as 0.
std::string ZeroText(const RegionalMarks& marks);

} // namespace lightning
