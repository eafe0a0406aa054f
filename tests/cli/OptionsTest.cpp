/*
 * Checks how the command line becomes an Options value, and how that value becomes regional marks
 * and a start record. Argument lists go through ParseOptions, whose result is inspected directly
 * or passed on to ChooseMarks and StartRecord. Refusals are compared as whole messages, so a
 * changed wording fails here. One test walks the option and command tables themselves, so a new
 * row is covered without a new case.
 */
#include "cli/Options.h"

#include <gtest/gtest.h>

#include <vector>

namespace lightning::cli {
namespace {

// The vector ends with this call, but its views point at string literals, which live on, so the
// returned Options may be read afterwards.
Options Parse(std::vector<std::string_view> arguments)
{
    return ParseOptions(arguments);
}

// Gives the refusal as text so that a table can compare it. An exception other than UsageError
// passes through and fails the test.
std::string UsageMessage(std::vector<std::string_view> arguments)
{
    try {
        // Both steps stand in one try block because a command line counts as accepted only when
        // its marks can be chosen too.
        const Options options = ParseOptions(arguments);
        ChooseMarks(options);
    } catch (const UsageError& error) {
        return error.what();
    }
    // A text that no expected refusal equals, so a command line accepted by mistake shows up as a
    // plain mismatch.
    return "(no error)";
}

TEST(Options, read_commands_inputs_and_switches)
{
    // Mixes both spellings, "--name value" and "--name=value". The inputs keep the order of the
    // command line, which the indices below rely on, while --json and -o go to fields of their own
    // and add no input.
    const Options options = Parse({"compute", "--thunder-days", "30", "--height=5", "--density", "-5",
                                   "--use-measurements", "--abstract-values=no", "--occupancy", "3", "--json", "-o", "out.json"});
    EXPECT_EQ(options.command, Command::Compute);
    // An ASSERT, because the lines below index up to 5 and would read past the end of a shorter
    // list.
    ASSERT_EQ(options.inputs.size(), 6u);
    EXPECT_EQ(options.inputs[0].field->name, "thunder-days");
    EXPECT_EQ(options.inputs[0].value, "30");
    EXPECT_EQ(options.inputs[1].value, "5");
    EXPECT_EQ(options.inputs[2].value, "-5") << "the next argument is the value, whatever it looks like";
    EXPECT_EQ(options.inputs[3].value, "yes") << "a bare tick option ticks";
    EXPECT_EQ(options.inputs[4].value, "no");
    EXPECT_EQ(options.inputs[5].value, "3");
    EXPECT_TRUE(options.json);
    EXPECT_EQ(options.output, "out.json");

    // The "--" ends the options: without it "-odd-name.csv" would be read as an option because of
    // its dash.
    const Options batch = Parse({"batch", "--extra-columns", "--no-progress", "--", "-odd-name.csv"});
    EXPECT_EQ(batch.command, Command::Batch);
    EXPECT_TRUE(batch.extraColumns);
    EXPECT_FALSE(batch.progress);
    EXPECT_EQ(batch.input, "-odd-name.csv");
    // A batch without a file name gets the same input as one that names "-".
    EXPECT_EQ(Parse({"batch"}).input, "-");
    EXPECT_EQ(Parse({"batch", "-"}).input, "-");

    EXPECT_TRUE(Parse({"--help"}).help);
    EXPECT_TRUE(Parse({"sweep", "-h"}).help);
    EXPECT_TRUE(Parse({"--version"}).version);
    // An equals sign with nothing behind it still gives a value, unlike a bare "--height" at the
    // end, which is refused for lacking one.
    EXPECT_EQ(Parse({"compute", "--density="}).inputs[0].value, "") << "an empty text is a text";
}

TEST(Options, reject_what_cannot_be_run_with_one_line_naming_it)
{
    // Refusals about the shape of the command line begin with the command, as in "compute:
    // --height needs a value". Those about a list item, a tick or a mark begin with the option
    // instead. The ranges in the texts follow the lists: six occupancy items give "0 to 5", so 6
    // is the first index refused.
    const struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        const char* message;
    } cases[] = {
        {"nothing", {}, "no command: give compute, batch, sweep or report (or --help)"},
        {"unknown command", {"calc"},
         "unknown command \"calc\": give compute, batch, sweep or report (or --help)"},
        {"an option first", {"--height", "5"},
         "unknown command \"--height\": give compute, batch, sweep or report (or --help)"},
        {"a report format of none", {"report", "--format", "pdf"},
         "report: --format \"pdf\" is none of html, md and svg"},
        {"markdown to standard output", {"report", "--format=md"},
         "report: --format md needs -o FILE, beside which its pictures are written"},
        {"a picture without svg", {"report", "--picture", "choices"}, "report: --picture goes with --format svg"},
        {"a picture of none", {"report", "--format", "svg", "--picture", "map"},
         "report: --picture \"map\" is neither activity nor choices"},
        {"json in a report", {"report", "--json"}, "report: unknown option \"--json\""},
        {"--format outside report", {"compute", "--format", "html"}, "compute: unknown option \"--format\""},
        {"an empty --from", {"batch", "--from="}, "batch: --from needs a file name"},
        {"an empty --save", {"compute", "--save", ""}, "compute: --save needs a file name"},
        {"--save outside compute", {"sweep", "--save", "a.lrisk"}, "sweep: unknown option \"--save\""},
        {"unknown option", {"compute", "--heigth", "5"}, "compute: unknown option \"--heigth\""},
        {"unknown option with a value", {"compute", "--heigth=5"}, "compute: unknown option \"--heigth\""},
        {"single dash option", {"compute", "-x"}, "compute: unknown option \"-x\""},
        {"missing value", {"compute", "--height"}, "compute: --height needs a value"},
        {"missing mark", {"batch", "--decimal-mark"}, "batch: --decimal-mark needs a value"},
        {"json outside compute", {"batch", "--json"}, "batch: unknown option \"--json\""},
        {"extra columns outside batch", {"sweep", "--extra-columns"}, "sweep: unknown option \"--extra-columns\""},
        {"a switch with a value", {"compute", "--json=yes"}, "compute: --json takes no value"},
        {"argument to compute", {"compute", "file.csv"}, "compute: unexpected argument \"file.csv\""},
        {"two batch files", {"batch", "a.csv", "b.csv"}, "batch: more than one input file (\"a.csv\" and \"b.csv\")"},
        {"index past the list", {"compute", "--occupancy", "6"},
         "--occupancy: \"6\" is no item of the list (0 to 5, or an item's exact text)"},
        // The example of ParseOptions's header.
        {"index far past the list", {"compute", "--occupancy", "9"},
         "--occupancy: \"9\" is no item of the list (0 to 5, or an item's exact text)"},
        {"text of no item", {"compute", "--topography", "hills"},
         "--topography: \"hills\" is no item of the list (0 to 3, or an item's exact text)"},
        {"item of another list", {"sweep", "--location", "Hills"},
         "--location: \"Hills\" is no item of the list (0 to 2, or an item's exact text)"},
        {"bad tick", {"compute", "--use-measurements=maybe"},
         "--use-measurements: \"maybe\" is no tick value (yes, no, 1, 0, true, false, on, off)"},
        {"two-character mark", {"compute", "--decimal-mark", ",,"},
         "--decimal-mark: \",,\" is not one character (or empty for none)"},
        {"invalid UTF-8 mark", {"compute", "--group-mark", "\xFF"},
         "--group-mark: \"\xFF\" is not one character (or empty for none)"},
        {"empty output", {"compute", "--output="}, "compute: --output needs a file name (or - for standard output)"},
        {"empty input", {"batch", ""}, "batch: the input file name is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UsageMessage(c.arguments), c.message);
    }
}

TEST(Options, take_each_option_in_the_commands_its_row_names_and_refuse_it_elsewhere)
{
    // A value of the kind the argument names; a list of values gives its first.
    const auto valueFor = [](const OptionSpec& option) -> std::string_view {
        // The first choice is sure to be one the option knows, so the value itself gives no reason
        // for a refusal.
        if (const auto choices = ArgumentChoices(option); !choices.empty())
            return choices.front();
        return option.argument == "FILE" ? "f.lrisk" : option.argument == "C" ? "," : "5";
    };
    for (const OptionSpec& option : OptionTable()) {
        // Declared outside the inner loop because the argument list holds a view of it for every
        // command tried.
        const std::string spelled = "--" + std::string(option.name);
        SCOPED_TRACE(spelled);
        for (const CommandSpec& command : CommandTable()) {
            std::vector<std::string_view> arguments{command.name, spelled};
            // A switch must stay bare: a further argument could be refused for itself and hide the
            // answer wanted here.
            if (!option.argument.empty())
                arguments.push_back(valueFor(option));
            const std::string refused = std::string(command.name) + ": unknown option \"" + spelled + "\"";
            // The commands of a row are a set of bits, and In gives the bit of one command, so a
            // nonzero overlap means that the command takes the option.
            if ((option.commands & In(command.command)) != 0) {
                // Only the "unknown option" refusal is ruled out. Another one may still come:
                // report with --picture but no --format is refused for the lack of svg, which
                // shows that the option was recognised.
                EXPECT_NE(UsageMessage(arguments), refused) << command.name;
            } else {
                EXPECT_EQ(UsageMessage(arguments), refused) << command.name;
            }
        }
        // Such an option must be accepted as the whole command line, in the place where a command
        // is otherwise expected.
        if (option.alone) {
            EXPECT_EQ(UsageMessage({spelled}), "(no error)");
        }
    }
    EXPECT_EQ(CommandName(Command::Sweep), "sweep");
    // The loop gives one option at a time, so a pair that depends on each other is checked here.
    EXPECT_EQ(UsageMessage({"report", "--format", "svg", "--picture", "choices"}), "(no error)");
}

TEST(Options, choose_point_and_comma_unless_told_otherwise)
{
    // The marks are written as decimal, then group. Each option replaces only its own mark, so
    // "--group-mark=" leaves the decimal point alone, and an empty text means no mark rather than
    // the default.
    const struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        RegionalMarks marks;
    } cases[] = {
        {"default", {"compute"}, {".", ","}},
        {"decimal ',' and no group mark", {"compute", "--decimal-mark", ",", "--group-mark="}, {",", ""}},
        {"both", {"compute", "--decimal-mark=,", "--group-mark=."}, {",", "."}},
        {"no group mark", {"compute", "--group-mark="}, {".", ""}},
        {"no decimal mark", {"compute", "--decimal-mark", ""}, {"", ","}},
        {"narrow no-break space", {"compute", "--group-mark", "\u202F"}, {".", "\u202F"}},
        {"the last one counts", {"compute", "--decimal-mark", ",", "--decimal-mark", "."}, {".", ","}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseMarks(Parse(c.arguments)), c.marks);
    }
}

TEST(Options, start_from_the_window_at_start_with_the_inputs_put_in)
{
    const RegionalMarks marks{".", ","};
    // With no inputs and an empty second argument nothing may differ from AtStart for the same
    // marks.
    const CalculatorRecord start = StartRecord(Parse({"compute"}), std::nullopt, marks);
    EXPECT_TRUE(start == CalculatorRecord::AtStart(marks));
    EXPECT_EQ(start[TextField::Density], "0.0") << "the zero text of the marks";

    // Inputs are applied in order, so the second --height replaces the first and 7 remains. The
    // list input "2" arrives as an index, not as a text.
    const CalculatorRecord given =
        StartRecord(Parse({"compute", "--height", "5", "--height", "7", "--location", "2"}), std::nullopt, marks);
    EXPECT_EQ(given[TextField::Height], "7");
    EXPECT_EQ(given.listIndex(Field::LocationList), 2);
}

} // namespace
} // namespace lightning::cli
