// The command line shows exactly what the window shows: each case runs once
// through the window's command on a plain record, set up by hand, and then
// through compute --json and batch, in this process and as a program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "calculator/CalculatorRecord.h"
#include "calculator/Commands.h"
#include "model/Errors.h"
#include "model/FactorTables.h"
#include "platform/TerminalText.h"

namespace lightning::cli::test {
namespace {

using F = TextField;

// One value as a person types it. The name is the option's without its dashes, so the same pair
// serves as "--name=value" for compute and as a column header with its field for batch.
struct Input {
    std::string name;
    std::string value;
};

// One scenario for all four tests. The marks feed the record set up by hand and are also what the
// JSON must report, so a case with passMarks false must hold "." and ",": no argument tells the
// command line otherwise.
struct Case {
    const char* name;
    RegionalMarks marks;
    bool passMarks; // false: rely on the command line's own "." and ","
    std::vector<Input> inputs;
};

// The decimal mark comes first, then the group mark.
const RegionalMarks Point{".", ","};
const RegionalMarks Comma{",", "."};

// The worked building, its density typed as a plain 0.
const std::vector<Input> Worked = [] {
    std::vector<Input> inputs = {{"density", "0"}};
    for (const auto& input : lightning::test::WorkedBuildingInputs)
        inputs.push_back({input.option + 2, input.text}); // the option's name without "--"
    return inputs;
}();

// Appends rather than replaces, so an input already in Worked is then listed twice: "density"
// first as "0", later as "2.5". Whatever reads the list must let the later entry win.
std::vector<Input> WorkedWith(std::vector<Input> more)
{
    std::vector<Input> inputs = Worked;
    inputs.insert(inputs.end(), more.begin(), more.end());
    return inputs;
}

// Inputs that make the calculation fail belong here too, as the error text and the partly filled
// window are compared as well. Point, Comma and Worked must stay defined above this table, since
// objects of one source file are initialized in the order of their definitions.
const Case Cases[] = {
    {"worked run, default marks", Point, false, Worked},
    {"worked run, marks given", Point, true, Worked},
    {"worked run, marks ',' and '.'", Comma, true, Worked},
    {"worked run, no decimal mark", RegionalMarks{"", ","}, true, Worked},
    {"worked run, no group mark", RegionalMarks{".", ""}, true, Worked},
    {"worked run, fake marks", RegionalMarks{"?", "~"}, true, WorkedWith({{"length", "10?5"}})},
    {"typed density", Point, false, WorkedWith({{"density", "2.5"}})},
    {"direct measurements", Point, false,
     WorkedWith({{"use-measurements", "yes"}, {"thunders-per-year", "12"}, {"area", "4"}})},
    {"abstract values", Point, false, WorkedWith({{"abstract-values", "yes"}})},
    {"the double nearest a thousandth is needed", Point, false,
     {{"density", "1"}, {"length", "20"}, {"width", "15"}, {"height", "10"}, {"occupancy", "2"},
      {"construction", "3"}, {"contents", "2"}, {"location", "1"}, {"topography", "1"}}},
    {"green and not needed", Point, false, WorkedWith({{"length", "5"}, {"width", "5"}})},
    {"lists by item text", Point, false,
     WorkedWith({{"occupancy", "Factories, Workshops and Laboratories"}, {"construction", "Wood, roof not metal"},
                 {"topography", "300m > Mountain  < 900m"}})},
    {"every list at its last item", Point, false,
     WorkedWith({{"occupancy", "5"}, {"construction", "6"}, {"contents", "4"}, {"location", "2"}, {"topography", "3"}})},
    {"start values, default marks", Point, false, {}},
    {"start values, marks ','", Comma, true, {}},
    {"density with a comma under '.'", Point, false, WorkedWith({{"density", "2,5"}})},
    {"thunder days negative", Point, false, WorkedWith({{"thunder-days", "-30"}})},
    {"empty length, width no number", Point, false, WorkedWith({{"length", ""}, {"width", "ten"}})},
    {"empty length under ','", Comma, true, WorkedWith({{"length", ""}})},
    {"every dimension 0", Point, false, WorkedWith({{"length", "0"}, {"width", "0"}, {"height", "0"}})},
    {"an area beyond the double range", Point, false, WorkedWith({{"length", "1e200"}, {"width", "1e200"}})},
    {"measured area zero", Point, false,
     WorkedWith({{"use-measurements", "1"}, {"thunders-per-year", "12"}, {"area", "0"}})},
    {"blanks around numbers", Point, false, WorkedWith({{"thunder-days", " 30 "}, {"height", "5 "}})},
    {"text with a quote and a line break", Point, false, WorkedWith({{"height", "5\"\n"}})},
};

// The window, set up control by control as a person would.
CalculatorRecord ByHand(const Case& c)
{
    // Fields that a case does not name keep their start values, which is all that the cases
    // without inputs have.
    CalculatorRecord record = CalculatorRecord::AtStart(c.marks);
    const std::pair<const char*, F> texts[] = {
        {"thunder-days", F::ThunderDays}, {"density", F::Density}, {"thunders-per-year", F::ThundersPerYear},
        {"area", F::AreaSize},           {"length", F::Length},   {"width", F::Width},
        {"height", F::Height}};
    // In the order of ListSlot, which indexes this array; another order would set the wrong list.
    const char* lists[] = {"occupancy", "construction", "contents", "location", "topography"};
    // Applied in the order given, so a repeated name ends with its last value.
    for (const Input& input : c.inputs) {
        for (const auto& [name, field] : texts)
            if (input.name == name)
                record[field] = input.value;
        // Both spellings of a yes occur in the cases; any other text switches measurements off.
        if (input.name == "use-measurements")
            record.measurements = input.value == "yes" || input.value == "1";
        if (input.name == "abstract-values")
            record.experimentalValues = input.value == "yes" ? 1 : 0;
        for (const ListField list : ListFields) {
            if (input.name != lists[ListSlot(list)])
                continue;
            const FactorTable& table = *FactorTables()[ListSlot(list)];
            // An item is chosen by its position counted from 0 or by its exact text, so "5" picks
            // the sixth item. A value that matches neither leaves the selection as it was.
            for (int i = 0; i < table.size(); ++i)
                if (std::to_string(i) == input.value || table.items[static_cast<std::size_t>(i)].text == input.value)
                    record.selectItem(list, i);
        }
    }
    return record;
}

// What the command line must show. After a failure the window still holds whatever the calculation
// left in it, and those texts are compared too; the dialog is empty on success.
struct Expected {
    CalculatorRecord window;
    bool failed = false;
    std::string dialog;
};

// Computes on the record in place, so that a thrown error does not lose the fields already
// changed. Only the calculator's own Exception counts as an expected failure; another exception
// ends the test.
Expected RunByHand(const Case& c)
{
    Expected expected{ByHand(c), false, {}};
    try {
        ComputeRisks(expected.window, c.marks);
    } catch (const Exception& error) {
        expected.failed = true;
        expected.dialog = error.message();
        // A full stop is added only when the last byte is greater than '.', which is 46: a message
        // ending in 's' (115) gets one, while one ending in '.' or '!' (33) stays as it is.
        // Without the cast, a last byte of a UTF-8 character could be negative and miss its full
        // stop.
        if (!expected.dialog.empty() && static_cast<unsigned char>(expected.dialog.back()) > '.')
            expected.dialog += '.';
    }
    return expected;
}

// The colour names the output uses. A value without a case gives "?".
const char* ColourText(Colour colour)
{
    switch (colour) {
    case Colour::Navy: return "clNavy";
    case Colour::Green: return "clGreen";
    case Colour::Red: return "clRed";
    case Colour::BtnText: return "clBtnText";
    case Colour::WindowText: return "clWindowText";
    }
    return "?";
}

// Output name and the text the window holds there.
std::vector<std::pair<std::string, std::string>> WindowTexts(const CalculatorRecord& w)
{
    // The order matters: batch is compared column by column in this order, compute by name.
    std::vector<std::pair<std::string, std::string>> texts = {
        {"Thunder Days", w[F::ThunderDays]},  {"Thunders/Year", w[F::ThundersPerYear]},
        {"Size of your area", w[F::AreaSize]}, {"Lightning Density", w[F::Density]},
        {"Length", w[F::Length]},             {"Width", w[F::Width]},
        {"Height", w[F::Height]},             {"Ae", w[F::Ae]},
        {"Ac", w[F::Ac]},                     {"N", w[F::N]},
        {"Risk", w[F::Risk]},                 {"Prob 1 /", w[F::InverseStrikes]},
        {"1 /", w[F::InverseRisk]},           {"Prob using LDS 1 /", w[F::ScaledInverseStrikes]},
        {"Risk colour", ColourText(w.riskColour)}, {"status colour", ColourText(w.statusColour)},
        {"panel 0", w.panels[0]},             {"panel 1", w.panels[1]},
    };
    // The verdict has no control of its own in the record; it follows from the whole text of the
    // first panel, and any other text there gives an empty verdict.
    const std::string verdict = w.panels[0] == "Lightning Rod or Dissipator NEEDED!" ? "needed"
                                : w.panels[0] == "Lightning Rod or Dissipator unneeded, but optional!" ? "optional"
                                : w.panels[0] == "Lightning Rod NOT needed!" ? "not-needed"
                                                                               : "";
    texts.emplace_back("verdict", verdict);
    return texts;
}

// Each mark is an argument of its own, so an empty one is still passed: no group mark gives
// "--group-mark" followed by an empty argument.
std::vector<std::string> MarkArguments(const Case& c)
{
    if (!c.passMarks)
        return {};
    return {"--decimal-mark", c.marks.decimal, "--group-mark", c.marks.group};
}

// Doubles each quote inside the field and wraps the whole in quotes, so 2,5 stays one field and 5"
// becomes "5""". Line breaks are kept as they are.
std::string QuotedCsv(const std::string& field)
{
    std::string quoted = "\"";
    for (const char ch : field) {
        if (ch == '"')
            quoted += '"';
        quoted += ch;
    }
    return quoted + "\"";
}

using Runner = Outcome (*)(const std::vector<std::string>&, const std::string&);

// RunProgram takes four parameters, and default arguments do not count in a function pointer's
// type, so it needs this wrapper to serve as a Runner.
Outcome ProgramRunner(const std::vector<std::string>& arguments, const std::string& input)
{
    return RunProgram(arguments, input);
}

// Runs every case through compute and checks the exit code, the JSON and standard error against
// the window set up by hand.
void ExpectComputeJsonMatches(Runner run)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        const Expected expected = RunByHand(c);

        std::vector<std::string> arguments = {"compute", "--json"};
        // Name and value share one argument, so "-30" cannot be read as an option and an empty
        // value is still given.
        for (const Input& input : c.inputs)
            arguments.push_back("--" + input.name + "=" + input.value);
        for (const std::string& mark : MarkArguments(c))
            arguments.push_back(mark);
        const Outcome outcome = run(arguments, "");

        EXPECT_EQ(outcome.code, expected.failed ? 1 : 0) << outcome.err;
        // A failed calculation must still print whole JSON. Text that does not parse throws, which
        // fails the test and leaves the later cases unrun.
        const Json json = ParseJson(outcome.out);
        const Json& window = json["window"];
        for (const auto& [name, text] : WindowTexts(expected.window))
            EXPECT_EQ(window[name].string(), text) << name;
        // A flag rather than a text, so it is not among WindowTexts.
        EXPECT_EQ(window["Risk bold"].boolean(), expected.window.riskBold);
        if (expected.failed) {
            EXPECT_EQ(json["error"].string(), expected.dialog);
            // The JSON carries the dialog's text itself, standard error its TerminalText form.
            EXPECT_EQ(outcome.err, "lightning-risk-cli: " + TerminalText(expected.dialog) + "\n");
        } else {
            EXPECT_TRUE(json["error"].isNull());
            EXPECT_EQ(outcome.err, "");
        }
        // Checked for cases that pass no marks too, which pins the command line's defaults.
        EXPECT_EQ(json["marks"]["decimal"].string(), c.marks.decimal);
        EXPECT_EQ(json["marks"]["group"].string(), c.marks.group);
    }
}

// Runs every case as a batch of one row and checks the input columns, the window's texts and the
// error column in turn.
void ExpectBatchRowMatches(Runner run)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        const Expected expected = RunByHand(c);

        // One row, every field quoted; a name given twice keeps its last value.
        std::vector<Input> columns;
        for (const Input& input : c.inputs) {
            bool replaced = false;
            // A repeated name overwrites the value in its first column: density "0" and later
            // "2.5" become one density column, still in first place, holding 2.5.
            for (Input& column : columns)
                if (column.name == input.name) {
                    column.value = input.value;
                    replaced = true;
                }
            if (!replaced)
                columns.push_back(input);
        }
        if (columns.empty())
            columns.push_back({"occupancy", "1"}); // a header needs a column: the start item
        std::string header, row;
        for (const Input& column : columns) {
            if (!header.empty()) {
                header += ',';
                row += ',';
            }
            header += column.name;
            row += QuotedCsv(column.value);
        }
        std::vector<std::string> arguments = {"batch"};
        for (const std::string& mark : MarkArguments(c))
            arguments.push_back(mark);
        const Outcome outcome = run(arguments, header + "\r\n" + row + "\r\n");

        EXPECT_EQ(outcome.code, expected.failed ? 1 : 0) << outcome.err;
        const auto rows = ReadCsv(outcome.out);
        // The size checks are assertions because the indexing below relies on them; a failing one
        // returns from this function, so later cases do not run.
        ASSERT_EQ(rows.size(), 2u);
        const auto texts = WindowTexts(expected.window);
        // The columns are the inputs, then the window's texts, then the error. Nine inputs and 19
        // texts make 29; the start values, with their one stand-by column, make 21.
        ASSERT_EQ(rows[0].size(), columns.size() + texts.size() + 1);
        ASSERT_EQ(rows[1].size(), rows[0].size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(rows[0][i], columns[i].name);
            EXPECT_EQ(rows[1][i], columns[i].value) << "the input is passed through as it was";
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(rows[0][columns.size() + i], texts[i].first);
            EXPECT_EQ(rows[1][columns.size() + i], texts[i].second) << texts[i].first;
        }
        EXPECT_EQ(rows[0].back(), "error");
        EXPECT_EQ(rows[1].back(), expected.dialog);
        EXPECT_EQ(outcome.err, expected.failed ? "line 2: " + TerminalText(expected.dialog) + "\n" : "");
    }
}

TEST(WindowParity, compute_json_shows_every_text_of_the_window_in_process)
{
    ExpectComputeJsonMatches(RunInProcess);
}

TEST(WindowParity, compute_json_shows_every_text_of_the_window_as_a_program)
{
    ExpectComputeJsonMatches(ProgramRunner);
}

TEST(WindowParity, batch_rows_show_every_text_of_the_window_in_process)
{
    ExpectBatchRowMatches(RunInProcess);
}

TEST(WindowParity, batch_rows_show_every_text_of_the_window_as_a_program)
{
    ExpectBatchRowMatches(ProgramRunner);
}

} // namespace
} // namespace lightning::cli::test
