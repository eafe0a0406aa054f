/*
 * Checks the step-by-step breakdown of a risk run, both against written-out formulas and against
 * the texts the command puts in the window. A test takes the worked building, in most tests lets a
 * case alter the record, and passes it to RunComputeRisks. The last test also runs TryComputeRisks
 * on a copy of the record, which fills in the window's texts, and ShowsFigure reads those back as
 * numbers, so the comparison doesn't lean on the command's own formatting.
 */
#include "calculator/Breakdown.h"
#include "cli/Compute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <string>

#include "WorkedBuilding.h"
#include "calculator/Commands.h"
#include "model/Errors.h"

namespace lightning::cli {
namespace {

using F = TextField;

// The decimal mark comes first, then the group mark. Swapped, ShowsFigure would drop the decimal
// mark as grouping and read 2.808 as 2808.
const RegionalMarks Point{".", ","};
const RegionalMarks Comma{",", "."};

// The worked building, its density typed as a plain 0.
CalculatorRecord Worked(const RegionalMarks& marks)
{
    CalculatorRecord record = lightning::test::WorkedBuilding(marks);
    // With a density of 0 the run derives Ng from the thunder days, 0.04 · 30^1.25; a typed 2.5 is
    // taken as it stands and Td is worked out from it. The expected steps below rest on this zero.
    record.setText(F::Density, "0");
    return record;
}

// Whether `text`, a figure as the window shows it, is `figure` rounded to the
// text's own last digit: the blanks around it and the group marks left out,
// read with its decimal mark. It knows nothing of the formats the command
// writes with, only how a person reads the figure.
::testing::AssertionResult ShowsFigure(const std::string& text, double figure, const RegionalMarks& marks)
{
    std::string plain;
    int decimals = -1; // digits after the decimal mark; -1 before it
    for (std::size_t i = 0; i < text.size();) {
        // An empty mark matches at any position and has size 0, so without the check for empty the
        // index would stand still and the loop wouldn't end.
        if (!marks.group.empty() && text.compare(i, marks.group.size(), marks.group) == 0) {
            i += marks.group.size();
        } else if (!marks.decimal.empty() && text.compare(i, marks.decimal.size(), marks.decimal) == 0) {
            plain += '.';
            decimals = 0;
            i += marks.decimal.size();
        } else {
            if (text[i] >= '0' && text[i] <= '9' && decimals >= 0)
                ++decimals;
            if (text[i] != ' ')
                plain += text[i];
            ++i;
        }
    }
    // from_chars stops at the first character it can't use, so the end is compared too: "12abc"
    // would otherwise pass as 12. A blank text leaves nothing to parse and fails as well.
    double shown = 0.0;
    const auto [end, failure] = std::from_chars(plain.data(), plain.data() + plain.size(), shown);
    if (failure != std::errc{} || end != plain.data() + plain.size())
        return ::testing::AssertionFailure() << "\"" << text << "\" is no figure";
    // Half a unit of the last digit is the widest gap rounding can leave. "2.808" allows 0.0005,
    // and 2.808417 is 0.000417 away; "70,649" has no decimals, so the -1 counts as 0 and the
    // allowance is 0.5. The small factor below admits an exact half that binary arithmetic puts a
    // hair beyond.
    const double halfLastDigit = 0.5 * std::pow(10.0, -std::max(decimals, 0));
    if (std::fabs(shown - figure) <= halfLastDigit * (1 + 1e-9))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" does not show " << figure;
}

TEST(Breakdown, puts_the_worked_run_values_into_each_formula)
{
    const Breakdown breakdown = RunComputeRisks(Worked(Point), Point).breakdown;
    // The steps stand in the order of the run: Ae = 100 + 100 + 100 = 300, Ac = 0.0003, and R is
    // the product of P = 0.0168 and N. Results are compared as full text, so a change in the
    // digits written shows up here.
    const BreakdownStep expected[] = {
        {"Ng", "0.04 · Td^1.25", "0.04 · 30^1.25", "2.808416783184859", ""},
        {"Ae", "L · W + 2 · L · H + 2 · W · H", "10 · 10 + 2 · 10 · 5 + 2 · 10 · 5", "300", ""},
        {"Ac", "Ae / 1000000", "300 / 1000000", "0.0003", ""},
        {"N", "Ac · Ng", "0.0003 · 2.808416783184859", "0.0008425250349554576", ""},
        {"P", "A · B · C · D · E", "0.7 · 0.2 · 1 · 0.4 · 0.3", "0.0168", ""},
        {"R", "P · N", "0.0168 · 0.0008425250349554576", "0.000014154420587251687", ""},
        {"1 / R", "1 / R", "1 / 0.000014154420587251687", "70649.30661313396", ""},
        {"(1 / N) · 10000", "(1 / N) · 10000", "(1 / 0.0008425250349554576) · 10000", "11869083.511006504", ""},
        {"1 / N", "1 / N", "1 / 0.0008425250349554576", "1186.908351100650399", ""},
    };
    // Stops the test on a wrong count, since the loop would read past the end of a shorter vector.
    ASSERT_EQ(breakdown.steps.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].figure);
        EXPECT_EQ(breakdown.steps[i].figure, expected[i].figure);
        EXPECT_EQ(breakdown.steps[i].formula, expected[i].formula);
        EXPECT_EQ(breakdown.steps[i].values, expected[i].values);
        EXPECT_EQ(breakdown.steps[i].result, expected[i].result);
        EXPECT_EQ(breakdown.steps[i].error, "");
    }
    EXPECT_EQ(breakdown.error, "");
}

TEST(Breakdown, writes_values_with_the_marks_and_names_the_other_sources_of_the_density)
{
    struct Case {
        const char* name;
        RegionalMarks marks;
        std::function<void(CalculatorRecord&)> arrange;
        std::vector<std::pair<const char*, const char*>> figureAndValues; // a selection of the steps
    };
    // The cases differ in where a value comes from or how it is written. A typed density turns the
    // first formula round, Td = (Ng / 0.04)^0.8 with 0.8 = 1 / 1.25; measurements give Ng as
    // thunders per year over area, 12 / 4; abstract values add π · H^2 to the area.
    const Case cases[] = {
        {"marks ','", Comma, [](CalculatorRecord&) {},
         {{"Ng", "0,04 · 30^1,25"}, {"N", "0,0003 · 2,808416783184859"}}},
        {"typed density", Point, [](CalculatorRecord& r) { r.setText(F::Density, "2.5"); },
         {{"Ng", "2.5"}, {"Td", "(2.5 / 0.04)^0.8"}}},
        {"direct measurements", Point,
         [](CalculatorRecord& r) {
             r.measurements = true;
             r.setText(F::ThundersPerYear, "12");
             r.setText(F::AreaSize, "4");
         },
         {{"Ng", "12 / 4"}}},
        {"abstract values", Point, [](CalculatorRecord& r) { r.experimentalValues = 1; },
         {{"Ae", "π · 5^2 + 10 · 10 + 2 · 10 · 5 + 2 · 10 · 5"}}},
        {"negative length in brackets", Point, [](CalculatorRecord& r) { r.setText(F::Length, "-10"); },
         {{"Ae", "(-10) · 10 + 2 · (-10) · 5 + 2 · 10 · 5"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalculatorRecord inputs = Worked(c.marks);
        c.arrange(inputs);
        const Breakdown breakdown = RunComputeRisks(inputs, c.marks).breakdown;
        for (const auto& [figure, values] : c.figureAndValues) {
            // Without the flag an absent or renamed step would go unnoticed, as the comparison in
            // the loop wouldn't run.
            bool found = false;
            for (const BreakdownStep& step : breakdown.steps)
                if (step.figure == figure) {
                    EXPECT_EQ(step.values, values);
                    found = true;
                }
            EXPECT_TRUE(found) << figure;
        }
    }
}

// The figures of the breakdown are the ones the command shows, each to the
// last digit of its text; and both stop at the same step with the same
// error, the dialog's text.
TEST(Breakdown, holds_the_very_figures_the_command_writes_and_fails_where_it_fails)
{
    struct Case {
        const char* name;
        RegionalMarks marks;
        std::function<void(CalculatorRecord&)> arrange;
        const char* lastFigure; // the last step, "" for none
        const char* error;
        bool stepFails = false; // the error comes from the last step's formula, not from a read
    };
    // The last figure shows how far a run got. "1 / N" is the final step and marks a complete run.
    // A failed read leaves the step before it as the last: width "ten" stops after Ng, because the
    // density is settled before the width is read.
    const Case cases[] = {
        {"worked", Point, [](CalculatorRecord&) {}, "1 / N", ""},
        {"worked, marks ','", Comma, [](CalculatorRecord&) {}, "1 / N", ""},
        {"typed density", Point, [](CalculatorRecord& r) { r.setText(F::Density, "2.5"); }, "1 / N", ""},
        {"measurements", Point,
         [](CalculatorRecord& r) {
             r.measurements = true;
             r.setText(F::ThundersPerYear, "12");
             r.setText(F::AreaSize, "4");
         },
         "1 / N", ""},
        {"abstract, large", Point,
         [](CalculatorRecord& r) {
             r.experimentalValues = 1;
             r.setText(F::Height, "120");
             r.setText(F::ThunderDays, "140");
         },
         "1 / N", ""},
        {"lists at their last items", Point,
         [](CalculatorRecord& r) {
             for (const auto& [list, index] : {std::pair{0, 5}, {1, 6}, {2, 4}, {3, 2}, {4, 3}})
                 r.selectItem(ListAt(list), index);
         },
         "1 / N", ""},
        {"every dimension 0", Point,
         [](CalculatorRecord& r) {
             // The area is 0, so Ac, N and R come out as 0 without an error, and 1 / R is the
             // first division to fail.
             r.setText(F::Length, "0");
             r.setText(F::Width, "0");
             r.setText(F::Height, "0");
         },
         "1 / R", "Floating point division by zero.", true},
        {"thunder days negative", Point, [](CalculatorRecord& r) { r.setText(F::ThunderDays, "-30"); }, "Ng",
         "Invalid floating point operation.", true},
        {"area zero", Point,
         [](CalculatorRecord& r) {
             r.measurements = true;
             r.setText(F::ThundersPerYear, "12");
             r.setText(F::AreaSize, "0");
         },
         "Ng", "Floating point division by zero.", true},
        {"width no number", Point, [](CalculatorRecord& r) { r.setText(F::Width, "ten"); }, "Ng",
         "'ten' is not a valid floating point value."},
        {"empty length, filled with the zero text", Comma, [](CalculatorRecord& r) { r.setText(F::Length, ""); }, "1 / N",
         ""},
        {"density no number", Point, [](CalculatorRecord& r) { r.setText(F::Density, "0,0"); }, "",
         "'0,0' is not a valid floating point value."},
        {"a list with no item", Point, [](CalculatorRecord& r) { r.selectItem(Field::TopographyList, -1, "q"); }, "N",
         "The text \"q\" is no item of the list \"Topografia\""},
        {"an area beyond the double range", Point,
         [](CalculatorRecord& r) {
             // Either length reads well as a double, but their product, 1e400, is above the double
             // maximum of about 1.8e308, so the error belongs to the Ae formula and not to a read.
             r.setText(F::Length, "1e200");
             r.setText(F::Width, "1e200");
         },
         "Ae", "Floating point overflow.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalculatorRecord inputs = Worked(c.marks);
        c.arrange(inputs);
        const Breakdown breakdown = RunComputeRisks(inputs, c.marks).breakdown;

        // TryComputeRisks writes its results into the record it is given, so it gets a copy and
        // the inputs stay as the case arranged them.
        CalculatorRecord window = inputs;
        const std::string error = TryComputeRisks(window, c.marks).value_or("");
        EXPECT_EQ(breakdown.error, error);
        EXPECT_EQ(breakdown.error, c.error);
        if (std::string(c.lastFigure).empty()) {
            EXPECT_TRUE(breakdown.steps.empty());
        } else {
            ASSERT_FALSE(breakdown.steps.empty());
        }
        if (!breakdown.steps.empty()) {
            EXPECT_EQ(breakdown.steps.back().figure, c.lastFigure);
            // A formula that fails is kept as the last step, with the error and an empty result.
            // An input that fails to read belongs to no step, so there the last step is a finished
            // one and carries no error.
            EXPECT_EQ(breakdown.steps.back().error, c.stepFails ? error : "");
            EXPECT_EQ(breakdown.steps.back().result.empty(), c.stepFails);
        }

        // A figure the run didn't reach is unset and is skipped, as there is no value to hold the
        // text against.
        const auto expectShown = [&](const auto& figure, F field) {
            if (figure) {
                EXPECT_TRUE(ShowsFigure(window[field], static_cast<double>(*figure), c.marks));
            }
        };
        // The command writes Ae, Ac and N once it has all three, and R only
        // after both reciprocals.
        expectShown(breakdown.density, F::Density);
        expectShown(breakdown.thunderDays, F::ThunderDays);
        if (breakdown.n) {
            expectShown(breakdown.ae, F::Ae);
            expectShown(breakdown.ac, F::Ac);
            expectShown(breakdown.n, F::N);
        }
        // With every dimension 0 the breakdown has R = 0, yet 1 / R fails before the command
        // writes the risk. Checking on R alone would compare it with a text this run didn't write.
        if (breakdown.scaledInverseStrikes) {
            expectShown(breakdown.risk, F::Risk);
        }
        expectShown(breakdown.inverseStrikes, F::InverseStrikes);
        expectShown(breakdown.inverseRisk, F::InverseRisk);
        expectShown(breakdown.scaledInverseStrikes, F::ScaledInverseStrikes);
        // expectShown skips unset figures, so a breakdown with none filled in would otherwise
        // pass. 1 / N comes from the last step and so stands for the whole run.
        if (error.empty()) {
            EXPECT_TRUE(breakdown.inverseStrikes.has_value()) << "a run that ran through has every figure";
        }
    }
}

} // namespace
} // namespace lightning::cli
