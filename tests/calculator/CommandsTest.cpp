/*
 * Runs ComputeRisks on records of typed inputs and checks the texts, colours and panels it writes
 * back, under both the point and the comma as decimal mark. The run goes step by step over one
 * record: density, area, strikes, list factors, risk and inverses. A failure stops it midway, and
 * the tests pin down which writes remain. The density is an input and an output at once, so a
 * record that is run again has to have it set back to "0" unless the earlier figure is meant to be
 * used. An observer records the order and operands of the formulas, and ResetValues is checked for
 * which inputs it clears.
 */
#include "calculator/Commands.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "WorkedBuilding.h"
#include "calculator/CalculatorRecord.h"
#include "model/Errors.h"

namespace lightning {
namespace {

// Decimal mark first, group mark second.
const RegionalMarks PointMarks{".", ","};
const RegionalMarks CommaMarks{",", "."};

using F = TextField;

// The worked building, its density typed as a plain 0.
CalculatorRecord WorkedInputs(const RegionalMarks& marks)
{
    CalculatorRecord record = test::WorkedBuilding(marks);
    // A density of 0 counts as not typed, so the run derives it from the thunder days: 30 days
    // give 2.808. The text "0" needs no decimal mark and reads the same under both pairs.
    record[F::Density] = "0";
    return record;
}

// What a finished run is expected to leave in the record. The texts are compared exactly, trailing
// spaces included.
struct Outputs {
    const char* thunderDays;
    const char* density;
    const char* ae;
    const char* ac;
    const char* n;
    const char* risk;
    const char* inverseStrikes;
    const char* inverseRisk;
    const char* scaledInverseStrikes;
    Colour riskColour;
    Colour statusColour;
    const char* panel0;
    const char* panel1;
};

void ExpectOutputs(const CalculatorRecord& r, const Outputs& o)
{
    EXPECT_EQ(r[F::ThunderDays], o.thunderDays);
    EXPECT_EQ(r[F::Density], o.density);
    EXPECT_EQ(r[F::Ae], o.ae);
    EXPECT_EQ(r[F::Ac], o.ac);
    EXPECT_EQ(r[F::N], o.n);
    EXPECT_EQ(r[F::Risk], o.risk);
    EXPECT_EQ(r[F::InverseStrikes], o.inverseStrikes);
    EXPECT_EQ(r[F::InverseRisk], o.inverseRisk);
    EXPECT_EQ(r[F::ScaledInverseStrikes], o.scaledInverseStrikes);
    EXPECT_EQ(r.riskColour, o.riskColour);
    // Bold does not depend on the verdict: it is expected after each finished run checked here,
    // green or red.
    EXPECT_TRUE(r.riskBold);
    EXPECT_EQ(r.statusColour, o.statusColour);
    EXPECT_EQ(r.statusSimpleText, "");
    EXPECT_EQ(r.panels[0], o.panel0);
    EXPECT_EQ(r.panels[1], o.panel1);
}

// The first three are verdicts for the first panel. The last goes into the second panel beside
// Optional and Needed, while the NotNeeded run below leaves that panel empty.
constexpr const char* Optional = "Lightning Rod or Dissipator unneeded, but optional!";
constexpr const char* Needed = "Lightning Rod or Dissipator NEEDED!";
constexpr const char* NotNeeded = "Lightning Rod NOT needed!";
constexpr const char* Inexpensive = "Lightning Dissipators are inexpensives";

TEST(ComputeRisks, fills_every_figure_of_the_worked_run_under_both_marks)
{
    // The figures follow from one another. The area of 300 becomes 0.000300, times the density
    // 2.80842 gives 0.00084 strikes, and times the factor product 0.0168 gives the risk
    // 0.00001415. The inverses use the unrounded values: 1 / 0.00084 would be about 1190, not
    // 1186.91. Short figures are filled up with spaces to nine characters.
    const struct {
        const char* name;
        const RegionalMarks& marks;
        Outputs outputs;
    } cases[] = {
        {"mark '.'", PointMarks,
         {"30", "2.808", "300.000", "0.000300 ", "0.00084  ", "0.00001415", "1186.91", "70,649", "11,869,084",
          Colour::Green, Colour::BtnText, Optional, Inexpensive}},
        {"mark ','", CommaMarks,
         {"30", "2,808", "300,000", "0,000300 ", "0,00084  ", "0,00001415", "1186,91", "70.649", "11.869.084",
          Colour::Green, Colour::BtnText, Optional, Inexpensive}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CalculatorRecord record = WorkedInputs(c.marks);
        ComputeRisks(record, c.marks);
        ExpectOutputs(record, c.outputs);
    }
}

TEST(ComputeRisks, takes_the_density_from_each_of_its_three_sources)
{
    // A typed density gives the thunder days and comes back formatted.
    CalculatorRecord typed = WorkedInputs(PointMarks);
    // The direction is reversed here: the typed 2.5 gives 27.3341 thunder days, shown as "27 ",
    // and replaces the 30 that was in the record.
    typed[F::Density] = "2.5";
    ComputeRisks(typed, PointMarks);
    EXPECT_EQ(typed[F::ThunderDays], "27 ");
    EXPECT_EQ(typed[F::Density], "2.500");

    // Direct measurements leave the thunder days as they were.
    CalculatorRecord measured = WorkedInputs(PointMarks);
    // With measurements on, the density is strikes over area, 12 / 4 = 3. The two texts that are
    // no numbers would stop the run if it read them.
    measured.measurements = true;
    measured[F::ThundersPerYear] = "12";
    measured[F::AreaSize] = "4";
    measured[F::ThunderDays] = "not read";
    measured[F::Density] = "not read either";
    ComputeRisks(measured, PointMarks);
    EXPECT_EQ(measured[F::Density], "3.000");
    EXPECT_EQ(measured[F::ThunderDays], "not read");
}

TEST(ComputeRisks, marks_the_double_nearest_a_thousandth_as_needed)
{
    // The inputs are chosen to land on the limit. The sides give 20 × 15 + 2 × 20 × 10 + 2 × 15 ×
    // 10 = 1000, so a density of 1 gives 0.001 strikes, and the chosen items multiply to 1. The
    // risk is then the double nearest 0.001, which has to count as needed, so the limit itself
    // belongs to the red range.
    CalculatorRecord record = CalculatorRecord::AtStart(PointMarks);
    record[F::Density] = "1";
    record[F::Length] = "20";
    record[F::Width] = "15";
    record[F::Height] = "10";
    for (const auto& [list, index] : {std::pair{0, 2}, {1, 3}, {2, 2}, {3, 1}, {4, 1}})
        record.selectItem(ListAt(list), index);
    ComputeRisks(record, PointMarks);
    ExpectOutputs(record, {"13 ", "1.000", "1000.000", "0.001000 ", "0.00100  ", "0.00100000", "1000.00", "1,000",
                           "10,000,000", Colour::Red, Colour::Red, Needed, Inexpensive});
}

TEST(ComputeRisks, shows_a_green_risk_with_not_needed_between_a_millionth_and_a_hundred_thousandth)
{
    // A 5 by 5 by 5 building has an area of 25 + 50 + 50 = 125, which gives a risk of 0.0168 ×
    // 0.000125 × 2.80842, about 0.0000059. The colour is green as in the optional case, so only
    // the panels tell the two apart.
    CalculatorRecord record = WorkedInputs(PointMarks);
    record[F::Length] = "5";
    record[F::Width] = "5";
    ComputeRisks(record, PointMarks);
    EXPECT_EQ(record[F::Risk], "0.00000590");
    EXPECT_EQ(record.riskColour, Colour::Green);
    EXPECT_EQ(record.panels[0], NotNeeded);
    EXPECT_EQ(record.panels[1], "");
}

TEST(ComputeRisks, turns_the_status_colour_back_after_a_needed_run)
{
    CalculatorRecord record = WorkedInputs(PointMarks);
    for (const auto& [list, index] : {std::pair{0, 5}, {1, 6}, {2, 4}, {3, 2}, {4, 3}})
        record.selectItem(ListAt(list), index);
    record[F::ThunderDays] = "40";
    ComputeRisks(record, PointMarks);
    EXPECT_EQ(record.statusColour, Colour::Red);
    EXPECT_EQ(record[F::Risk], "0.02372264");
    EXPECT_EQ(record.riskColour, Colour::Red);

    // The same record is used again, so the red status of the first run is still there to be
    // turned back. The density that run wrote is there too and is taken as typed, so the 40
    // thunder days are not read a second time.
    for (const ListField list : ListFields)
        record.selectItem(list, 0);
    ComputeRisks(record, PointMarks);
    EXPECT_EQ(record.statusColour, Colour::BtnText);
    EXPECT_EQ(record[F::Risk], "0.00000261");
    EXPECT_EQ(record.riskColour, Colour::Green);
    EXPECT_EQ(record.panels[0], NotNeeded);
}

// What a failing run leaves: each row starts from a finished worked run, so
// that "kept" can be told from "never written".
struct FailureCase {
    const char* name;
    // Spoils the inputs after the finished run and before the failing one.
    std::function<void(CalculatorRecord&)> arrange;
    const char* message;
    // Gets a copy of the record as it was before the failing run and applies the writes expected
    // before the stop. Whatever it leaves alone has to stay unchanged.
    std::function<void(const CalculatorRecord& before, CalculatorRecord& expected)> changed;
};

// For rows that fail while the density is being worked out, before the first write.
void NothingChanged(const CalculatorRecord&, CalculatorRecord&) {}

TEST(ComputeRisks, stops_at_the_failing_step_and_keeps_what_it_wrote)
{
    const auto& marks = PointMarks;
    // The rows follow the order of the run. Anything over zero is a division by zero, but 0 / 0 is
    // an invalid operation. A typed density is written back before the dimensions are read, so it
    // survives a bad height. An empty length is filled with "0.0" before the width is read, while
    // a blank one is not filled. Two sides of 1e200 multiply to 1e400, past the largest double of
    // about 1.8e308.
    const FailureCase cases[] = {
        {"thunders per year no number",
         [](CalculatorRecord& r) { r.measurements = true; r[F::ThundersPerYear] = "x"; r[F::AreaSize] = "4"; },
         "'x' is not a valid floating point value", NothingChanged},
        {"area no number",
         [](CalculatorRecord& r) { r.measurements = true; r[F::ThundersPerYear] = "12"; r[F::AreaSize] = "4 km"; },
         "'4 km' is not a valid floating point value", NothingChanged},
        {"area zero",
         [](CalculatorRecord& r) { r.measurements = true; r[F::ThundersPerYear] = "12"; r[F::AreaSize] = "0"; },
         "Floating point division by zero", NothingChanged},
        {"area and strikes zero",
         [](CalculatorRecord& r) { r.measurements = true; r[F::ThundersPerYear] = "0"; r[F::AreaSize] = "0"; },
         "Invalid floating point operation", NothingChanged},
        {"density no number", [](CalculatorRecord& r) { r[F::Density] = "0,0"; },
         "'0,0' is not a valid floating point value", NothingChanged},
        {"thunder days no number", [](CalculatorRecord& r) { r[F::ThunderDays] = "thirty"; },
         "'thirty' is not a valid floating point value", NothingChanged},
        {"thunder days negative", [](CalculatorRecord& r) { r[F::ThunderDays] = "-30"; },
         "Invalid floating point operation", NothingChanged},
        {"height no number after a typed density",
         [](CalculatorRecord& r) { r[F::Density] = "2.5"; r[F::Height] = "5m"; },
         "'5m' is not a valid floating point value",
         [](const CalculatorRecord&, CalculatorRecord& e) { e[F::ThunderDays] = "27 "; e[F::Density] = "2.500"; }},
        {"width no number, length filled in",
         [](CalculatorRecord& r) { r[F::Length] = ""; r[F::Width] = "ten"; },
         "'ten' is not a valid floating point value",
         [](const CalculatorRecord&, CalculatorRecord& e) { e[F::Density] = "2.808"; e[F::Length] = "0.0"; }},
        {"blank length is not filled",
         [](CalculatorRecord& r) { r[F::Length] = " "; },
         "' ' is not a valid floating point value",
         [](const CalculatorRecord&, CalculatorRecord& e) { e[F::Density] = "2.808"; }},
        {"every dimension 0",
         [](CalculatorRecord& r) { r[F::Length] = "0"; r[F::Width] = "0"; r[F::Height] = "0"; },
         "Floating point division by zero",
         [](const CalculatorRecord&, CalculatorRecord& e) {
             // The risk itself comes out as 0 and its colour is set to navy, but the next step, 1
             // / risk, fails. The risk text is not among the changes because it is written later.
             e[F::Density] = "2.808";
             e[F::Ae] = "0.000";
             e[F::Ac] = "0.000000 ";
             e[F::N] = "0.00000  ";
             e.riskColour = Colour::Navy;
             e.statusColour = Colour::BtnText;
         }},
        {"a risk that underflows to 0",
         [](CalculatorRecord& r) { r[F::ThunderDays] = "1e-300"; },
         "Floating point division by zero",
         [](const CalculatorRecord&, CalculatorRecord& e) {
             // The density has already vanished here, while the area does not depend on it and
             // keeps its normal figures.
             e[F::Density] = "0.000";
             e[F::Ae] = "300.000";
             e[F::Ac] = "0.000300 ";
             e[F::N] = "0.00000  ";
             e.riskColour = Colour::Navy;
             e.statusColour = Colour::BtnText;
         }},
        {"an area beyond the double range",
         [](CalculatorRecord& r) { r[F::Length] = "1e200"; r[F::Width] = "1e200"; },
         "Floating point overflow",
         [](const CalculatorRecord&, CalculatorRecord& e) { e[F::Density] = "2.808"; }},
        {"a list with no item chosen",
         [](CalculatorRecord& r) { r.selectItem(Field::TopographyList, -1, "q"); },
         "The text \"q\" is no item of the list \"Topografia\"",
         [](const CalculatorRecord&, CalculatorRecord& e) {
             // The strikes are finished, but the factors cannot be read. The risk colour therefore
             // stays red from the earlier run, although the status colour has already been turned
             // back.
             e[F::Density] = "2.808";
             e[F::Ae] = "300.000";
             e[F::Ac] = "0.000300 ";
             e[F::N] = "0.00084  ";
             e.statusColour = Colour::BtnText; // reset before the lists are read
         }},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A finished Needed run first: red status, red risk, its figures.
        CalculatorRecord record = WorkedInputs(marks);
        record[F::ThunderDays] = "4000";
        ComputeRisks(record, marks);
        // Ends the test at once: unless the earlier run was red, the rows could not tell a colour
        // that was reset from one that was left alone.
        ASSERT_EQ(record.statusColour, Colour::Red);
        // Through the setter: GCC 12 at -O2 warns falsely (-Wrestrict) on
        // these two literal assignments inlined here.
        record.setText(F::ThunderDays, "30");
        // The first run wrote its density into the record. Left there it would be read as typed,
        // and the thunder days of 30 would be ignored.
        record.setText(F::Density, "0");

        c.arrange(record);
        // The copy is taken after arrange, so the spoiled inputs belong to the starting point and
        // do not count as changes of the run.
        const CalculatorRecord before = record;
        CalculatorRecord expected = before;
        c.changed(before, expected);
        try {
            ComputeRisks(record, marks);
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_EQ(error.message(), c.message);
        }
        EXPECT_EQ(record[F::ThunderDays], expected[F::ThunderDays]);
        EXPECT_EQ(record[F::Density], expected[F::Density]);
        EXPECT_EQ(record[F::Length], expected[F::Length]);
        EXPECT_EQ(record[F::Ae], expected[F::Ae]);
        EXPECT_EQ(record[F::Ac], expected[F::Ac]);
        EXPECT_EQ(record[F::N], expected[F::N]);
        EXPECT_EQ(record.riskColour, expected.riskColour);
        // Compares the whole record. The single comparisons above repeat part of it so that a
        // failure names the field.
        EXPECT_TRUE(record == expected) << "something else changed";
        // The figures of the earlier run stay where the run stopped before them.
        EXPECT_EQ(record[F::Risk], before[F::Risk]);
        EXPECT_EQ(record[F::InverseRisk], before[F::InverseRisk]);
        EXPECT_EQ(record.panels, before.panels);
    }
}

TEST(ComputeRisks, computes_normally_after_a_division_by_zero)
{
    CalculatorRecord record = WorkedInputs(PointMarks);
    record[F::Length] = "0";
    record[F::Width] = "0";
    record[F::Height] = "0";
    EXPECT_THROW(ComputeRisks(record, PointMarks), EZeroDivide);
    // The failed run got far enough to write its density, which is why the next run needs it
    // cleared first.
    EXPECT_EQ(record[F::Density], "2.808");
    record[F::Density] = "0"; // else the rounded density would be read back
    test::TypeWorkedBuilding(record);
    ComputeRisks(record, PointMarks);
    EXPECT_EQ(record[F::Risk], "0.00001415");
    EXPECT_EQ(record[F::InverseRisk], "70,649");
}

TEST(ComputeRisks, fills_empty_dimensions_with_a_zero_that_reads_back_under_every_mark)
{
    // A zero is filled in with the decimal mark of the region, so that the same run can read it
    // back as a number. Without a mark the fill is a plain "0".
    const struct {
        const char* name;
        RegionalMarks marks;
        const char* fill;
    } cases[] = {
        {"mark '.'", PointMarks, "0.0"},
        {"mark ','", CommaMarks, "0,0"},
        {"no mark", RegionalMarks{"", ","}, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CalculatorRecord record = WorkedInputs(c.marks);
        record[F::Height] = "";
        ComputeRisks(record, c.marks); // the fill reads as 0: no error
        EXPECT_EQ(record[F::Height], c.fill);
        // With a height of 0 the area is only 10 × 10 = 100. It shows as "100.000" or "100,000"
        // and, where there is no mark to write decimals with, as "100" and two spaces.
        EXPECT_EQ(record[F::Ae], std::string("100") + c.marks.decimal + (c.marks.decimal.empty() ? "  " : "000"));
    }
}

TEST(ComputeRisks, runs_from_the_start_values_to_the_risk_step_under_both_marks)
{
    for (const RegionalMarks& marks : {PointMarks, CommaMarks}) {
        SCOPED_TRACE(marks.decimal);
        CalculatorRecord record = CalculatorRecord::AtStart(marks);
        // The start values can be read, so the run does not stop at an input. It gets as far as a
        // risk of 0 and fails on its inverse, which leaves the density written, the colour navy
        // and the risk text still empty.
        EXPECT_THROW(ComputeRisks(record, marks), EZeroDivide);
        EXPECT_EQ(record[F::Density], "0" + marks.decimal + "000");
        EXPECT_EQ(record.riskColour, Colour::Navy);
        EXPECT_TRUE(record.riskBold);
        EXPECT_EQ(record[F::Risk], "");
    }
}

// Writes down what the observer is told: "Risk(0.0168 0.00084) = 1.4e-05";
// a step that has begun and not ended shows as "... = ?".
class StepLog final : public ComputeRisksObserver {
public:
    void stepBegun(ComputeStep step, std::span<const StepValue> operands) override
    {
        std::ostringstream line;
        // The step's number is the index into Names, so that table has to keep the order of
        // ComputeStep.
        line << Names[static_cast<int>(step)] << '(';
        for (std::size_t i = 0; i < operands.size(); ++i)
            line << (i == 0 ? "" : " ") << static_cast<double>(operands[i].value) << (operands[i].extended ? "L" : "");
        line << ')';
        // The question mark has to be the last character: stepEnded replaces exactly that one.
        steps.push_back(line.str() + " = ?");
    }
    void stepEnded(StepValue result) override
    {
        // A stream prints six significant digits by default, which is why the expected logs read
        // 2.80842 and 1.41544e-05. The "L" marks a value held in extended precision.
        std::ostringstream value;
        value << static_cast<double>(result.value) << (result.extended ? "L" : "");
        std::string& last = steps.back();
        // Turns "Ng(30L) = ?" into "Ng(30L) = 2.80842". It needs an earlier stepBegun, since
        // back() on an empty vector is undefined.
        last.replace(last.size() - 1, 1, value.str());
    }

    std::vector<std::string> steps;

private:
    static constexpr const char* Names[] = {"MeasuredNg", "TypedNg", "Td", "Ng",  "Ae",      "AbstractAe", "Ac",
                                            "N",          "P",       "R",  "1/R", "10000/N", "1/N"};
};

// The observer hears each formula once, in the run's order, with the
// operands as the run read them (a text as read is extended, a stored
// figure is a double), and the failing step begins but never ends.
TEST(ComputeRisks, tells_an_observer_each_step_with_its_operands_and_result)
{
    struct Case {
        const char* name;
        std::function<void(CalculatorRecord&)> arrange;
        std::vector<std::string> steps;
    };
    // Operands are read before a step is announced. A bad height therefore leaves no trace of the
    // area step, and a list with no item ends the log before P. A zero measured area can be read,
    // so that step begins and fails inside the formula, leaving its question mark. The abstract
    // area adds 78.54 to the plain 300, which is π × 5² for the height of 5.
    const Case cases[] = {
        {"worked", [](CalculatorRecord&) {},
         {"Ng(30L) = 2.80842", "Ae(10 10 5) = 300", "Ac(300) = 0.0003", "N(0.0003 2.80842) = 0.000842525",
          "P(0.7 0.2 1 0.4 0.3) = 0.0168", "R(0.0168 0.000842525) = 1.41544e-05", "1/R(1.41544e-05) = 70649.3",
          "10000/N(0.000842525) = 1.18691e+07", "1/N(0.000842525) = 1186.91L"}},
        {"typed density, abstract", [](CalculatorRecord& r) { r[F::Density] = "2.5"; r.experimentalValues = 1; },
         {"TypedNg(2.5L) = 2.5", "Td(2.5) = 27.3341", "AbstractAe(10 10 5) = 378.54", "Ac(378.54) = 0.00037854",
          "N(0.00037854 2.5) = 0.00094635", "P(0.7 0.2 1 0.4 0.3) = 0.0168", "R(0.0168 0.00094635) = 1.58987e-05",
          "1/R(1.58987e-05) = 62898.3", "10000/N(0.00094635) = 1.05669e+07", "1/N(0.00094635) = 1056.69L"}},
        {"measurements failing", [](CalculatorRecord& r) { r.measurements = true; r[F::ThundersPerYear] = "12"; },
         {"MeasuredNg(12L 0L) = ?"}},
        {"a read failing after a step", [](CalculatorRecord& r) { r[F::Height] = "5m"; }, {"Ng(30L) = 2.80842"}},
        {"a list with no item", [](CalculatorRecord& r) { r.selectItem(Field::ContentsList, -1, "q"); },
         {"Ng(30L) = 2.80842", "Ae(10 10 5) = 300", "Ac(300) = 0.0003", "N(0.0003 2.80842) = 0.000842525"}},
        {"length 0", [](CalculatorRecord& r) { r[F::Length] = "0"; },
         {"Ng(30L) = 2.80842", "Ae(0 10 5) = 100", "Ac(100) = 0.0001", "N(0.0001 2.80842) = 0.000280842",
          "P(0.7 0.2 1 0.4 0.3) = 0.0168", "R(0.0168 0.000280842) = 4.71814e-06", "1/R(4.71814e-06) = 211948",
          "10000/N(0.000280842) = 3.56073e+07", "1/N(0.000280842) = 3560.73L"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalculatorRecord observed = WorkedInputs(PointMarks);
        c.arrange(observed);
        // Copied after arrange and before the run, so both runs start from equal records.
        CalculatorRecord plain = observed;
        StepLog log;
        // The error comes back as a value here and not as an exception, so finished and failing
        // rows can share the same checks.
        const std::optional<std::string> error = TryComputeRisks(observed, PointMarks, &log);
        EXPECT_EQ(log.steps, c.steps);
        // Watching a run changes nothing in it.
        EXPECT_EQ(TryComputeRisks(plain, PointMarks), error);
        // Holds for the failing rows too: with or without an observer, the partial writes have to
        // be the same.
        EXPECT_TRUE(plain == observed);
    }
}

TEST(ResetValues, writes_the_zero_text_into_the_lightning_inputs_and_nothing_else)
{
    for (const RegionalMarks& marks : {PointMarks, CommaMarks}) {
        SCOPED_TRACE(marks.decimal);
        CalculatorRecord record = WorkedInputs(marks);
        // Fills in the results first, so that the comparison would show it if the reset cleared
        // them as well.
        ComputeRisks(record, marks);
        record.measurements = true;
        record[F::ThundersPerYear] = "12";
        record[F::AreaSize] = "4";
        // The dimensions are not part of the reset. A text that is no number shows that they are
        // neither rewritten nor read.
        record[F::Length] = "not a number";

        CalculatorRecord expected = record;
        const std::string zero = "0" + marks.decimal + "0";
        expected[F::ThunderDays] = zero;
        expected[F::ThundersPerYear] = zero;
        expected[F::AreaSize] = zero;
        expected[F::Density] = zero;
        // The reset also turns measurements off, so the next run goes back to the typed density
        // and the thunder days.
        expected.measurements = false;

        ResetValues(record, marks);
        EXPECT_TRUE(record == expected);
        ResetValues(record, marks);
        EXPECT_TRUE(record == expected) << "a second reset changes nothing";

        // The next run reads the zero texts as 0 and stops at the risk.
        record[F::Length] = "10";
        EXPECT_THROW(ComputeRisks(record, marks), EZeroDivide);
    }
    // With no decimal mark, "0" and "0" would join to "00", so the text is a single zero.
    EXPECT_EQ(ZeroText(RegionalMarks{"", ","}), "0");
}

} // namespace
} // namespace lightning
