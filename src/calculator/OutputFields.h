#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "calculator/CalculatorRecord.h"
#include "model/RiskModel.h"

namespace lightning {

// What the window shows after a run, one name and one text each, in the
// same order in the batch's columns, the JSON object and the plain report:
// the fourteen texts by caption ("Thunder Days" ... "Ae", "Ac", "N",
// "Risk", "Prob 1 /", "1 /", "Prob using LDS 1 /"), then "Risk colour",
// "status colour", "panel 0", "panel 1" and "verdict".
inline constexpr std::size_t OutputCount = CalculatorRecord::TextFieldCount + 5;

const std::array<std::string_view, OutputCount>& OutputNames();

// Views into the record (or into constant names), valid while it lives.
std::array<std::string_view, OutputCount> OutputValues(const CalculatorRecord& record);

// Colour::Green gives "clGreen", as the window's colour is named.
std::string_view ColourName(Colour colour);

// The verdict that panel 0 shows: "needed", "optional", "not-needed", or
// "" when no run has reached the verdict.
std::string_view VerdictName(const CalculatorRecord& record);

} // namespace lightning
