#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "calculator/CalculatorRecord.h"
#include "calculator/ComputeSteps.h"
#include "model/Number.h"
#include "numtext/RegionalMarks.h"

namespace lightning {

// One formula of a Compute Risks run with the run's values put in, as a
// person checks it by hand: {"N", "Ac · Ng", "0.0003 · 2.808416783184859",
// "0.0008425250349554576"}. Values are written by ShortestText, so each is
// the figure exactly as the run holds it.
struct BreakdownStep {
    std::string figure;
    std::string formula;
    std::string values;
    std::string result; // empty when the step failed
    std::string error;  // the dialog text of the step's error, else empty
};

// The steps of one Compute Risks run on these inputs, in the run's order,
// up to the step that fails. The figures are kept as well, so that tests
// can hold them against the texts the run wrote.
struct Breakdown {
    std::vector<BreakdownStep> steps;
    std::string error; // the dialog text of the run's error, else empty

    std::optional<double> density;
    std::optional<double> thunderDays; // only when computed from a typed density
    std::optional<double> ae;
    std::optional<double> ac;
    std::optional<double> n;
    std::optional<double> product;
    std::optional<double> risk;
    std::optional<double> inverseRisk;
    std::optional<double> scaledInverseStrikes;
    std::optional<Number> inverseStrikes;
};

// Writes each formula of a Compute Risks run as the run reports it, with
// the run's values put in: the worked inputs (30 thunder days, 10 x 10 x 5,
// the start lists) give
//   Ng = 0.04 · Td^1.25 = 0.04 · 30^1.25 = 2.808416783184859,
//   Ae = L · W + 2 · L · H + 2 · W · H = 10 · 10 + 2 · 10 · 5 + 2 · 10 · 5 = 300,
// and so on to (1 / N) · 10000 and 1 / N.
class BreakdownRecorder final : public ComputeRisksObserver {
public:
    explicit BreakdownRecorder(const RegionalMarks& marks) : marks_(marks) {}

    void stepBegun(ComputeStep step, std::span<const StepValue> operands) override;
    void stepEnded(StepValue result) override;

    // The run ended with this error (its dialog text): the step under way,
    // if any, is the one that failed.
    void runFailed(std::string error);

    Breakdown take() { return std::move(breakdown_); }

private:
    std::optional<ComputeStep> current_; // begun and not yet ended
    const RegionalMarks& marks_;
    Breakdown breakdown_;
};

} // namespace lightning
