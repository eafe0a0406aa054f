/*
 * Turns the reports of a running computation into lines a person can check by hand, and keeps the
 * bare figures beside them. A step arrives in two halves: stepBegun() appends its formula and
 * operands, and stepEnded() fills in the result of that same last entry. current_ is set only
 * between the two, which is how runFailed() knows whether a step or just the run gets the error.
 * The marks are held by reference, so they must outlive the recorder.
 */
#include "calculator/Breakdown.h"

#include <utility>

#include "calculator/ShortestText.h"

namespace lightning {

namespace {

constexpr std::string_view Dot = " \u00B7 ";

template <typename... Parts>
std::string Cat(const Parts&... parts)
{
    std::string joined;
    (joined.append(parts), ...);
    return joined;
}

// A value not flagged extended is narrowed to double before it is written, so the digits are the
// shortest for the double and not for the wider Number.
std::string Written(StepValue x, const RegionalMarks& marks)
{
    return x.extended ? ShortestText(x.value, marks) : ShortestText(static_cast<double>(x.value), marks);
}

// A value as an operand: in brackets when negative, so that "(-1)^1.25"
// does not read as -(1^1.25).
std::string Operand(StepValue x, const RegionalMarks& marks)
{
    std::string written = Written(x, marks);
    // front() needs at least one character, so this relies on ShortestText never returning an
    // empty text.
    return written.front() == '-' ? "(" + written + ")" : written;
}

// The step's figure, its formula, and the formula with the operands put in.
BreakdownStep Written(ComputeStep step, std::span<const StepValue> operands, const RegionalMarks& marks)
{
    // Operands are taken by position, so each case below depends on the order and number in which
    // the run passes them; the index is not checked.
    const auto operand = [&](std::size_t i) { return Operand(operands[i], marks); };
    const auto constant = [&](Number x) { return ShortestText(x, marks); };
    switch (step) {
    case ComputeStep::DensityFromMeasurements:
        return {"Ng", "Thunders/Year / Size of your area", Cat(operand(0), " / ", operand(1)), {}, {}};
    case ComputeStep::TypedDensity:
        return {"Ng", "Lightning Density", operand(0), {}, {}};
    case ComputeStep::ThunderDaysFromDensity:
        return {"Td", "(Ng / 0.04)^0.8", Cat("(", operand(0), " / ", constant(0.04L), ")^", constant(0.8L)), {}, {}};
    case ComputeStep::DensityFromThunderDays:
        // The constants go through ShortestText too, so that they carry the same decimal mark as
        // the operands beside them.
        return {"Ng", Cat(constant(0.04L), Dot, "Td^", constant(1.25L)),
                Cat(constant(0.04L), Dot, operand(0), "^", constant(1.25L)), {}, {}};
    case ComputeStep::ExposureArea:
    case ComputeStep::AbstractExposureArea: {
        const std::string l = operand(0), w = operand(1), h = operand(2);
        std::string formula = Cat("L", Dot, "W + 2", Dot, "L", Dot, "H + 2", Dot, "W", Dot, "H");
        std::string values = Cat(l, Dot, w, " + 2", Dot, l, Dot, h, " + 2", Dot, w, Dot, h);
        // The abstract area only puts one more term in front: for 10, 10 and 5 the values become
        // "π · 5^2 + 10 · 10 + 2 · 10 · 5 + 2 · 10 · 5".
        if (step == ComputeStep::AbstractExposureArea) {
            formula = Cat("\u03C0", Dot, "H^2 + ", formula);
            values = Cat("\u03C0", Dot, h, "^2 + ", values);
        }
        return {"Ae", std::move(formula), std::move(values), {}, {}};
    }
    case ComputeStep::CaptureArea:
        return {"Ac", "Ae / 1000000", Cat(operand(0), " / 1000000"), {}, {}};
    case ComputeStep::YearlyStrikes:
        return {"N", Cat("Ac", Dot, "Ng"), Cat(operand(0), Dot, operand(1)), {}, {}};
    case ComputeStep::FactorProduct: {
        std::string values;
        // The separator goes before each operand except the first, so 2, 1 and 0.5 give "2 · 1 ·
        // 0.5", and no operands give an empty text.
        for (std::size_t i = 0; i < operands.size(); ++i)
            values += (i == 0 ? "" : std::string(Dot)) + operand(i);
        return {"P", Cat("A", Dot, "B", Dot, "C", Dot, "D", Dot, "E"), std::move(values), {}, {}};
    }
    case ComputeStep::Risk:
        return {"R", Cat("P", Dot, "N"), Cat(operand(0), Dot, operand(1)), {}, {}};
    case ComputeStep::InverseRisk:
        return {"1 / R", "1 / R", "1 / " + operand(0), {}, {}};
    case ComputeStep::ScaledInverseStrikes: {
        const std::string scaled = Cat("(1 / N)", Dot, "10000");
        return {scaled, scaled, Cat("(1 / ", operand(0), ")", Dot, "10000"), {}, {}};
    }
    case ComputeStep::InverseStrikes:
        return {"1 / N", "1 / N", "1 / " + operand(0), {}, {}};
    }
    return {};
}

} // namespace

void BreakdownRecorder::stepBegun(ComputeStep step, std::span<const StepValue> operands)
{
    current_ = step;
    // Appended before the result is known, so a step that fails still shows its formula and
    // values, with the result left empty.
    breakdown_.steps.push_back(Written(step, operands, marks_));
}

void BreakdownRecorder::stepEnded(StepValue result)
{
    breakdown_.steps.back().result = Written(result, marks_);
    const double stored = static_cast<double>(result.value);
    // Needs a stepBegun() before it: without one, current_ is empty and must not be dereferenced.
    switch (*current_) {
    case ComputeStep::DensityFromMeasurements:
    case ComputeStep::TypedDensity:
    case ComputeStep::DensityFromThunderDays:
        // Three steps share this figure; if more than one runs, the last to end is kept.
        breakdown_.density = stored;
        break;
    case ComputeStep::ThunderDaysFromDensity:
        breakdown_.thunderDays = stored;
        break;
    case ComputeStep::ExposureArea:
    case ComputeStep::AbstractExposureArea:
        breakdown_.ae = stored;
        break;
    case ComputeStep::CaptureArea:
        breakdown_.ac = stored;
        break;
    case ComputeStep::YearlyStrikes:
        breakdown_.n = stored;
        break;
    case ComputeStep::FactorProduct:
        breakdown_.product = stored;
        break;
    case ComputeStep::Risk:
        breakdown_.risk = stored;
        break;
    case ComputeStep::InverseRisk:
        breakdown_.inverseRisk = stored;
        break;
    case ComputeStep::ScaledInverseStrikes:
        breakdown_.scaledInverseStrikes = stored;
        break;
    case ComputeStep::InverseStrikes:
        // Kept as a Number, unlike the other figures, which are stored narrowed to double.
        breakdown_.inverseStrikes = result.value;
        break;
    }
    // Cleared so that an error raised between two steps is not pinned on the one that already
    // finished.
    current_.reset();
}

void BreakdownRecorder::runFailed(std::string error)
{
    if (current_)
        breakdown_.steps.back().error = error;
    current_.reset();
    breakdown_.error = std::move(error);
}

} // namespace lightning
