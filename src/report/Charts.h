#pragma once

#include <string>

#include "report/Drawing.h"
#include "report/ReportData.h"

namespace lightning {

// The decades of R that both pictures span: every risk they draw and the
// verdict thresholds 0.00001 and 0.001, with room below and above.
struct RiskDecades {
    int low;  // 10^low at the axis's start
    int high; // 10^high at its end
    int step; // decades between two ticks
};

RiskDecades ReportRiskDecades(const ReportData& data);

// "10⁻⁶": a power of ten with its exponent in superscript digits.
std::string PowerOfTenText(int exponent);

// Risk against lightning activity: R of this building over the thunder days,
// R on a log scale, the verdict bands shaded, the thresholds labelled and
// the building's point marked.
Drawing ActivityChart(const ReportData& data);

// What each choice weighs: for each list, R with each of its items and the
// other inputs unchanged, as horizontal bars on the same log scale, with
// the thresholds.
Drawing ChoicesChart(const ReportData& data);

// The two as SVG text.
std::string ActivityChartSvg(const ReportData& data);
std::string ChoicesChartSvg(const ReportData& data);

} // namespace lightning
