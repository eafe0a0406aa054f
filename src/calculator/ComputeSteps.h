#pragma once

#include <cstdint>
#include <span>

#include "model/Number.h"

namespace lightning {

// The formulas of a Compute Risks run, in the order the run computes them.
// A run takes one of three ways to its density (the thunder days are
// computed only from a typed density) and one of the two exposure areas.
enum class ComputeStep : std::uint8_t {
    DensityFromMeasurements, // Ng = Thunders/Year / Size of your area
    TypedDensity,            // Ng = the typed Lightning Density, stored
    ThunderDaysFromDensity,  // Td = (Ng / 0.04)^0.8
    DensityFromThunderDays,  // Ng = 0.04 · Td^1.25
    ExposureArea,            // Ae = L · W + 2 · L · H + 2 · W · H
    AbstractExposureArea,    // Ae = π · H^2 + L · W + 2 · L · H + 2 · W · H
    CaptureArea,             // Ac = Ae / 1000000
    YearlyStrikes,           // N = Ac · Ng
    FactorProduct,           // P = A · B · C · D · E
    Risk,                    // R = P · N
    InverseRisk,             // 1 / R
    ScaledInverseStrikes,    // (1 / N) · 10000
    InverseStrikes,          // 1 / N
};

// A value a step reads or gives, with the width it is held in: a figure
// stored as a double, or an extended one (a text as read, 1 / N). An
// extended value holds a double exactly, so one field serves both.
struct StepValue {
    StepValue(double figure) : value(figure), extended(false) {}
    StepValue(Number figure) : value(figure), extended(true) {}

    Number value;
    bool extended;
};

// Told each step of a Compute Risks run as it happens, for those who
// explain a run (the command line's breakdown, a sweep's figures). A step
// begins with its operands in the order of its formula (L, W, H for the
// areas; the five factors for P) and ends with its result. A step that
// fails does not end: the run's error propagates from it. An error outside
// the steps (a text that is no number, a list with no item) comes after
// the last step ended.
class ComputeRisksObserver {
public:
    virtual ~ComputeRisksObserver() = default;
    virtual void stepBegun(ComputeStep step, std::span<const StepValue> operands) = 0;
    virtual void stepEnded(StepValue result) = 0;

protected:
    ComputeRisksObserver() = default;
    ComputeRisksObserver(const ComputeRisksObserver&) = default;
    ComputeRisksObserver& operator=(const ComputeRisksObserver&) = default;
};

} // namespace lightning
