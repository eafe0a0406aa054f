#pragma once

#include "calculator/CalculatorFace.h"
#include "numtext/RegionalMarks.h"

namespace lightning {

// "Compute Risks": reads the inputs, writes each figure as soon as it has it,
// colours the risk and puts the verdict into the status bar. An error ends
// the command at its step and leaves what was written; it propagates.
void BitBtn1Click(CalculatorFace& face, const RegionalMarks& marks);
void BitBtn1Click(CalculatorFace& face);

// "Reset Values": the four lightning inputs become the zero text and
// "Use this" is cleared. Never fails.
void Button1Click(CalculatorFace& face, const RegionalMarks& marks);
void Button1Click(CalculatorFace& face);

// The program's own zero text under a decimal mark: "0,0" under ",",
// "0.0" under ".", "0" with no mark, so that it always reads back as 0.
std::string ZeroText(const RegionalMarks& marks);

} // namespace lightning
