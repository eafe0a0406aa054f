// The report of one assessment: its 1 + 300 + 25 runs of Compute Risks, the
// two pictures and the HTML around them.

#include <benchmark/benchmark.h>

#include "report/Charts.h"
#include "report/ReportData.h"
#include "report/ReportWriters.h"

namespace {

using namespace lightning;

// Sets four inputs and leaves the rest, the density included, as AtStart gives them; both
// benchmarks below start from this record.
CalculatorRecord Worked(const RegionalMarks& marks)
{
    CalculatorRecord record = CalculatorRecord::AtStart(marks);
    record[TextField::ThunderDays] = "30";
    record[TextField::Length] = "10";
    record[TextField::Width] = "10";
    record[TextField::Height] = std::string("5");
    return record;
}

void ReportRuns(benchmark::State& state)
{
    const RegionalMarks marks{".", ","};
    // Built once outside the timed loop; being const, it needs no reset between iterations.
    const CalculatorRecord inputs = Worked(marks);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildReportData(inputs, marks, {}));
}
BENCHMARK(ReportRuns)->Unit(benchmark::kMillisecond);

// Rebuilds the data in each iteration, so its time includes the work ReportRuns measures; the
// difference between the two is roughly composing the document and writing the HTML.
void ReportHtml(benchmark::State& state)
{
    const RegionalMarks marks{".", ","};
    const CalculatorRecord inputs = Worked(marks);
    for (auto _ : state) {
        const ReportData data = BuildReportData(inputs, marks, {"Warehouse 3", "", "", "", ""});
        benchmark::DoNotOptimize(WriteReportHtml(ComposeReport(data, {"2026-12-16", "1.0.0"})));
    }
}
BENCHMARK(ReportHtml)->Unit(benchmark::kMillisecond);

} // namespace
