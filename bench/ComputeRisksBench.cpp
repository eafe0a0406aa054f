// One whole Compute Risks run, from the input texts to the output texts,
// on the plain record of the calculator that the command line uses.
#include <benchmark/benchmark.h>

#include "calculator/CalculatorRecord.h"
#include "calculator/Commands.h"
#include "model/FloatingPoint.h"

namespace {

using lightning::CalculatorRecord;
using lightning::Colour;
using lightning::TextField;

// The worked run: 30 thunder days, no typed density, a 10 x 10 x 5 building,
// everything else as the window starts.
CalculatorRecord WorkedInputs(const lightning::RegionalMarks& marks)
{
    CalculatorRecord record = CalculatorRecord::AtStart(marks);
    record.setText(TextField::ThunderDays, "30");
    record.setText(TextField::Density, "0");
    record.setText(TextField::Length, "10");
    record.setText(TextField::Width, "10");
    record.setText(TextField::Height, "5");
    return record;
}

bool ShowsWorkedResults(const CalculatorRecord& record)
{
    return record[TextField::Density] == "2.808" && record[TextField::Ae] == "300.000" &&
           record[TextField::Ac] == "0.000300 " && record[TextField::N] == "0.00084  " &&
           record[TextField::Risk] == "0.00001415" && record[TextField::InverseStrikes] == "1186.91" &&
           record[TextField::InverseRisk] == "70,649" && record[TextField::ScaledInverseStrikes] == "11,869,084" &&
           record.riskColour == Colour::Green &&
           record.panels[0] == "Lightning Rod or Dissipator unneeded, but optional!";
}

void BM_ComputeRisks(benchmark::State& state)
{
    lightning::ResetFloatingPoint();
    const lightning::RegionalMarks marks{".", ","};
    CalculatorRecord face = WorkedInputs(marks);
    lightning::ComputeRisks(face, marks);
    if (!ShowsWorkedResults(face)) {
        state.SkipWithError("the worked run gave other texts");
        return;
    }
    for (auto _ : state) {
        // The run writes the density back; without this the next run would
        // take the typed-density way instead.
        face.setText(TextField::Density, "0");
        lightning::ComputeRisks(face, marks);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComputeRisks);

} // namespace
