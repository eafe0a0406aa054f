// The examples in the headers' comments, checked against what the code
// gives, so that a header cannot go on showing figures the code no longer
// writes. Each example is looked for in the header's comment text, its
// lines joined, as the code writes it now.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "calculator/Breakdown.h"
#include "calculator/RunListing.h"
#include "model/FactorTables.h"
#include "model/RiskModel.h"

namespace lightning {
namespace {

// The comments of a header as one text: each "//" line without its
// slashes and first blank, joined by blanks.
std::string CommentsOf(const std::string& header)
{
    std::ifstream in(std::string(LIGHTNING_SOURCE_DIR) + "/src/" + header);
    EXPECT_TRUE(in) << header;
    std::string comments;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t slashes = line.find("//");
        if (slashes == std::string::npos)
            continue;
        std::string text = line.substr(slashes + 2);
        if (text.starts_with(' '))
            text.erase(0, 1);
        comments += text + ' ';
    }
    return comments;
}

// 15 significant digits, as the model's comments give its figures.
std::string Digits15(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

const BreakdownStep& StepOf(const Breakdown& breakdown, std::string_view figure)
{
    for (const BreakdownStep& step : breakdown.steps)
        if (step.figure == figure)
            return step;
    ADD_FAILURE() << "no step " << figure;
    static const BreakdownStep none;
    return none;
}

std::string LineOf(const BreakdownStep& step)
{
    Breakdown one;
    one.steps.push_back(step);
    return BreakdownLines(one).front();
}

TEST(HeaderExamples, the_breakdown_of_the_worked_building_is_the_one_the_run_writes)
{
    // The worked building of the headers: 30 thunder days, 10 x 10 x 5, the start lists.
    const RegionalMarks marks{".", ","};
    CalculatorRecord inputs = CalculatorRecord::AtStart(marks);
    inputs[TextField::ThunderDays] = "30";
    inputs[TextField::Length] = "10";
    inputs[TextField::Width] = "10";
    inputs[TextField::Height] = std::string("5");
    const ComputeResult run = RunComputeRisks(inputs, marks);
    ASSERT_FALSE(run.failed) << run.error;
    const BreakdownStep& n = StepOf(run.breakdown, "N");

    const struct {
        const char* header;
        std::string example;
    } cases[] = {
        {"calculator/Breakdown.h",
         "{\"N\", \"" + n.formula + "\", \"" + n.values + "\", \"" + n.result + "\"}"},
        {"calculator/Breakdown.h", LineOf(StepOf(run.breakdown, "Ng")) + ","},
        {"calculator/Breakdown.h", LineOf(StepOf(run.breakdown, "Ae")) + ","},
        {"calculator/RunListing.h", "\"" + LineOf(n) + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_NE(CommentsOf(c.header).find(c.example), std::string::npos) << "no example " << c.example;
    }
}

TEST(HeaderExamples, the_risk_models_figures_are_the_ones_it_computes)
{
    const std::string comments = CommentsOf("model/RiskModel.h");
    const auto start = [](int list) {
        const FactorTable& table = *FactorTables()[static_cast<std::size_t>(list)];
        return LookupFactor(table, table.startIndex);
    };
    const double startProduct = FactorProduct(start(0), start(1), start(2), start(3), start(4));
    const std::string examples[] = {
        "(12, 4) gives " + Digits15(DensityFromMeasurements(12, 4)),
        "30 gives " + Digits15(DensityFromThunderDays(30)),
        "2.5 gives " + Digits15(ThunderDaysFromDensity(2.5)),
        "(10, 10, 5, false) gives " + Digits15(ExposureArea(10, 10, 5, false)),
        "300 gives " + Digits15(CaptureArea(300)),
        "the start selections give " + Digits15(startProduct),
        "0.0000141544 gives \"" + std::string(RiskVerdict(0.0000141544).firstText) + "\"",
    };
    for (const std::string& example : examples)
        EXPECT_NE(comments.find(example), std::string::npos) << "no example " << example;
}

} // namespace
} // namespace lightning
