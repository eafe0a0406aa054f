#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "calculator/Assessment.h"
#include "calculator/InputFields.h"
#include "numtext/RegionalMarks.h"

namespace lightning::cli {

// A command line that cannot be run: one line naming the option or the
// argument, for exit code 2: "unknown option \"--heigth\"".
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Command { Compute, Batch, Sweep, Report };

// The commands an option goes with, one bit each.
using CommandSet = unsigned;
constexpr CommandSet In(Command command)
{
    return 1u << static_cast<unsigned>(command);
}
constexpr CommandSet EveryCommand = In(Command::Compute) | In(Command::Batch) | In(Command::Sweep) | In(Command::Report);

// A command as the first argument names it, and what --help's usage line
// gives before its options: {Command::Batch, "batch", "[FILE | -] [INPUTS]"}.
struct CommandSpec {
    Command command;
    std::string_view name;
    std::string_view operands;
};

// compute, batch, sweep, report: the order of --help and of the messages.
std::span<const CommandSpec> CommandTable();

// What `report` writes: one HTML file, Markdown with its two pictures
// beside it, or one picture alone.
enum class ReportFormat { Html, Markdown, Svg };

// The most rows a sweep writes unless --max-rows says otherwise: about a
// minute and a gigabyte of CSV.
constexpr long long DefaultMaxSweepRows = 10'000'000;

// The most threads --jobs takes: each keeps about two blocks of rows in
// memory (some 5 MB), and the one thread that reads and writes keeps
// fewer busy long before this.
constexpr int MaxJobs = 64;

struct Options;

// The value an option was given: its text and, for an option whose argument
// lists its values ("html|md|svg"), the index of the one given.
struct OptionValue {
    std::string_view command; // "compute": for messages
    std::string text;
    std::size_t choice = 0;
};

// Where --help describes an option.
enum class HelpPlace {
    Usage,   // on the usage lines only (--help, --version)
    Inputs,  // after the inputs' lines
    Marks,   // under "Marks:"
    Output,  // under "Output:"
    Command, // in its command's paragraph, and on that command's usage line
};

// One option of the command line besides the inputs (which InputFields
// gives). The parser, --help (so the manual page, which help2man makes
// from it) and the bash completion are all made from this table.
struct OptionSpec {
    std::string_view name;     // "output", given as "--output"
    char shortName;            // 'o', given as "-o"; 0 for none
    std::string_view argument; // its value in --help: "FILE", "C", "N", or its values as "html|md|svg";
                               // "" for an option that takes none
    CommandSet commands;       // the commands that take it
    bool alone;                // also given alone, instead of a command (--help, --version)
    HelpPlace place;
    std::string_view help;     // its line in --help, lines split by "\n"; "" where a paragraph says it
    void (*apply)(Options& options, const OptionValue& value); // throws UsageError for a bad value
};

// The options in the order that --help, its usage lines and the completion
// give them.
std::span<const OptionSpec> OptionTable();

// The values an argument such as "html|md|svg" lists, or nothing for one
// that lists none ("FILE").
std::vector<std::string_view> ArgumentChoices(const OptionSpec& option);

struct InputValue {
    const InputField* field;
    std::string value;
};

struct Options {
    Command command = Command::Compute;
    bool help = false;
    bool version = false;

    std::vector<InputValue> inputs; // in the order given; a later one wins

    bool locale = false;                    // --locale: the process locale's marks
    std::optional<std::string> decimalMark; // --decimal-mark, "" for none
    std::optional<std::string> groupMark;   // --group-mark, "" for none

    std::string from;           // --from: an assessment file whose inputs are the defaults
    std::string save;           // compute --save: the assessment file to write
    bool json = false;          // compute: one JSON object
    std::string output = "-";   // --output: a named file, "-" for standard output
    std::string input = "-";    // batch: the CSV file, "-" for standard input
    bool extraColumns = false;  // batch: columns that name no input pass through
    bool progress = true;       // batch, sweep: the progress line on a terminal
    long long maxRows = DefaultMaxSweepRows; // sweep: refused above this
    int jobs = 0;               // batch, sweep: threads that compute rows; 0: one per usable processor
    ReportFormat format = ReportFormat::Html; // report: --format
    std::string picture;                      // report --format svg: "activity" (default) or "choices"
};

// "compute", "batch", "sweep", "report".
std::string_view CommandName(Command command);

// Reads the arguments after the program's name: a command first (one of
// the command table's: compute, batch, sweep or report), or --help or
// --version alone; then options as
// "--name value" or "--name=value", the two ticks as "--use-measurements"
// or "--use-measurements=no". A list value must name an item of its list
// (by index or exact text) and a tick value must be a tick value; values
// of texts are taken as they are, for the command to read as the window
// does. "--" ends the options. Throws UsageError:
//   {"compute", "--occupancy", "9"} gives "--occupancy: \"9\" is no item
//   of the list (0 to 5, or an item's exact text)".
Options ParseOptions(std::span<const std::string_view> arguments);

// The marks to read and write with: "." and "," unless --locale takes the
// process locale's (as the window does), and each of --decimal-mark and
// --group-mark overrides its mark. A mark is one character or empty, has no
// MarkProblem, and the group mark differs from the decimal mark; anything
// else throws UsageError.
RegionalMarks ChooseMarks(const Options& options);

// The --from file, read once, or nullopt without one. Throws
// AssessmentError for a bad file.
std::optional<Assessment> ReadFromFile(const Options& options);

// The threads a batch or sweep computes on: --jobs, or one for each
// processor the program may use, at most MaxJobs.
int JobCount(const Options& options);

// The inputs before the options: the window's start, or those of the
// --from file under `marks`.
CalculatorRecord DefaultInputs(const std::optional<Assessment>& from, const RegionalMarks& marks);

// The default inputs with the options' inputs put in.
CalculatorRecord StartRecord(const Options& options, const std::optional<Assessment>& from,
                             const RegionalMarks& marks);

} // namespace lightning::cli
