#include "report/ReportData.h"

#include <cmath>

#include "calculator/Commands.h"
#include "model/FactorTables.h"
#include "model/RiskModel.h"

namespace lightning {

namespace {

// Keeps what the pictures need of a run: the thunder days it read, the
// density it took, and R.
class PlacingObserver final : public ComputeRisksObserver {
public:
    void stepBegun(ComputeStep step, std::span<const StepValue> operands) override
    {
        current_ = step;
        if (step == ComputeStep::DensityFromThunderDays)
            thunderDaysRead = static_cast<double>(operands[0].value);
    }

    void stepEnded(StepValue result) override
    {
        const double stored = static_cast<double>(result.value);
        switch (current_) {
        case ComputeStep::DensityFromMeasurements:
        case ComputeStep::TypedDensity:
        case ComputeStep::DensityFromThunderDays:
            density = stored;
            break;
        case ComputeStep::ThunderDaysFromDensity:
            thunderDaysOfDensity = stored;
            break;
        case ComputeStep::Risk:
            risk = stored;
            break;
        default:
            break;
        }
    }

    std::optional<double> thunderDaysRead;
    std::optional<double> thunderDaysOfDensity;
    std::optional<double> density;
    std::optional<double> risk;

private:
    ComputeStep current_{};
};

// The thunder days that give the density the run took, for a density that
// was typed or measured: the run's own Td when it computed one.
std::optional<double> BuildingThunderDays(const PlacingObserver& run)
{
    if (run.thunderDaysRead)
        return run.thunderDaysRead;
    if (run.thunderDaysOfDensity)
        return run.thunderDaysOfDensity;
    if (!run.density || !(*run.density > 0))
        return std::nullopt;
    try {
        return ThunderDaysFromDensity(*run.density);
    } catch (const std::exception&) {
        return std::nullopt; // beyond what a double holds: no place on the axis
    }
}

} // namespace

std::vector<int> ActivityThunderDays(std::optional<double> buildingThunderDays)
{
    constexpr int Points = 300;
    int step = 1;
    // Up to a million thunder days the axis reaches the building; beyond,
    // the building is off the picture and says so.
    if (buildingThunderDays && *buildingThunderDays > Points && *buildingThunderDays <= 1e6)
        step = static_cast<int>(std::ceil(*buildingThunderDays / Points));
    std::vector<int> days;
    days.reserve(Points);
    for (int i = 1; i <= Points; ++i)
        days.push_back(i * step);
    return days;
}

ReportData BuildReportData(const CalculatorRecord& inputs, const RegionalMarks& marks,
                           const AssessmentDetails& details)
{
    ReportData data;
    data.marks = marks;
    data.inputs = inputs;
    data.details = details;

    // The run the report is about, as the window runs it.
    PlacingObserver placing;
    data.result = RunComputeRisks(inputs, marks, &placing);
    data.risk = placing.risk;
    if (placing.risk)
        data.thunderDays = BuildingThunderDays(placing);

    // The same building under other lightning: the thunder days typed, no
    // density, no measurements.
    CalculatorRecord activity = inputs;
    activity.measurements = false;
    activity.setText(TextField::Density, ZeroText(marks));
    for (const int days : ActivityThunderDays(data.thunderDays)) {
        CalculatorRecord run = activity;
        run.setText(TextField::ThunderDays, std::to_string(days));
        PlacingObserver placing;
        if (std::optional<std::string> error = TryComputeRisks(run, marks, &placing); error && !placing.risk) {
            if (data.activityError.empty())
                data.activityError = *error;
            continue;
        }
        if (placing.risk)
            data.activity.push_back({static_cast<double>(days), *placing.risk});
    }

    // Each list's items, the other inputs as they are.
    for (const InputField& field : InputFields()) {
        if (field.kind != InputKind::List)
            continue;
        const FactorTable& table = *FactorTables()[ListSlot(field.list)];
        ChoiceList list{&field, static_cast<char>('A' + ListSlot(field.list)), {}};
        for (int index = 0; index < table.size(); ++index) {
            CalculatorRecord run = inputs;
            run.selectItem(field.list, index);
            PlacingObserver placing;
            ChoiceBar bar{table.items[static_cast<std::size_t>(index)].text,
                          index,
                          table.items[static_cast<std::size_t>(index)].factor,
                          inputs.listIndex(field.list) == index,
                          {},
                          {},
                          {}};
            if (std::optional<std::string> error = TryComputeRisks(run, marks, &placing))
                bar.error = *error;
            bar.risk = placing.risk;
            bar.riskText = run[TextField::Risk];
            list.bars.push_back(std::move(bar));
        }
        data.choices.push_back(std::move(list));
    }
    return data;
}

} // namespace lightning
