#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calculator/Assessment.h"
#include "calculator/InputFields.h"
#include "calculator/RunListing.h"
#include "numtext/RegionalMarks.h"

namespace lightning {

// One point of the risk over the year's thunder days: the building as it
// is, with only the lightning activity changed.
struct ActivityPoint {
    double thunderDays;
    double risk;
};

// One item of a list with every other input unchanged, and what Compute
// Risks gives with it.
struct ChoiceBar {
    std::string_view item; // the list's text of the item
    int index;
    double factor;
    bool chosen;                 // the item the assessment has
    std::optional<double> risk;  // R as the run holds it, when the run got that far
    std::string riskText;        // Risk as the window shows it after the run
    std::string error;           // the error dialog's text of a run that failed
};

struct ChoiceList {
    const InputField* field; // "occupancy" ... "topography"
    char letter;             // 'A' ... 'E': its place in the factor product
    std::vector<ChoiceBar> bars;
};

// Everything a report shows of one assessment, each figure made by the
// window's own Compute Risks: the run on its inputs, a run for each of the
// thunder days 1 to 300 (further when the building's lie beyond), and a
// run for each item of each list.
struct ReportData {
    RegionalMarks marks{".", ","};
    CalculatorRecord inputs = CalculatorRecord::AtStart(RegionalMarks{".", ","});
    AssessmentDetails details;
    ComputeResult result;

    // Where the building sits on the first picture: its thunder days (as
    // typed, or those of its density when the density was typed or
    // measured) and its risk. Absent when the run did not get there.
    std::optional<double> thunderDays;
    std::optional<double> risk;

    std::vector<ActivityPoint> activity; // runs that reached R, in order of thunder days
    std::string activityError;           // the error of the first run that did not
    std::vector<ChoiceList> choices;
};

// The thunder days the first picture runs through, one run each: 1 to 300,
// or in equal whole steps to past the building's own.
std::vector<int> ActivityThunderDays(std::optional<double> buildingThunderDays);

// Runs the report's Compute Risks: on `inputs` under `marks` as they stand,
// over the thunder days and over the lists' items.
ReportData BuildReportData(const CalculatorRecord& inputs, const RegionalMarks& marks,
                           const AssessmentDetails& details);

} // namespace lightning
