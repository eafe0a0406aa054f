#pragma once

// The worked building of the README: 30 thunder days, 10 x 10 x 5 m, every
// other input as the window opens. Compute Risks on it gives the risk
// 0.00001415 (green: protection optional). The tests type it from here, into
// a record, a window, an assessment file or the command line's options.

#include <string>
#include <vector>

#include "calculator/Assessment.h"
#include "calculator/CalculatorFace.h"
#include "calculator/CalculatorRecord.h"
#include "numtext/RegionalMarks.h"

namespace lightning::test {

struct WorkedInput {
    TextField field;
    const char* option; // the command line's name of the input
    const char* text;   // the same under every decimal mark: whole numbers
};

inline constexpr WorkedInput WorkedBuildingInputs[] = {
    {TextField::ThunderDays, "--thunder-days", "30"},
    {TextField::Length, "--length", "10"},
    {TextField::Width, "--width", "10"},
    {TextField::Height, "--height", "5"},
};

// Types the worked building's inputs into a face: a window's or a record.
inline void TypeWorkedBuilding(CalculatorFace& face)
{
    for (const WorkedInput& input : WorkedBuildingInputs)
        face.setText(input.field, input.text);
}

// The worked building on a record that starts as the window opens under `marks`.
inline CalculatorRecord WorkedBuilding(const RegionalMarks& marks)
{
    CalculatorRecord record = CalculatorRecord::AtStart(marks);
    TypeWorkedBuilding(record);
    return record;
}

// The worked building as an assessment file holds it, typed under `marks`.
inline Assessment WorkedAssessment(const RegionalMarks& marks = {".", ","})
{
    Assessment assessment;
    assessment.marks = marks;
    assessment.inputs = WorkedBuilding(marks);
    return assessment;
}

// `arguments` followed by the worked building's inputs as the command line's
// options: WorkedOptions({"compute"}) is
// {"compute", "--thunder-days", "30", "--length", "10", "--width", "10", "--height", "5"}.
inline std::vector<std::string> WorkedOptions(std::vector<std::string> arguments = {})
{
    for (const WorkedInput& input : WorkedBuildingInputs) {
        arguments.emplace_back(input.option);
        arguments.emplace_back(input.text);
    }
    return arguments;
}

} // namespace lightning::test
