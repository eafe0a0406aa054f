#pragma once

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

// What `report` writes: one HTML file, Markdown with its two pictures
// beside it, or one picture alone.
enum class ReportFormat { Html, Markdown, Svg };

// The most rows a sweep writes unless --max-rows says otherwise: about a
// minute and a gigabyte of CSV.
constexpr long long DefaultMaxSweepRows = 10'000'000;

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
    ReportFormat format = ReportFormat::Html; // report: --format
    std::string picture;                      // report --format svg: "activity" (default) or "choices"
};

// "compute", "batch", "sweep", "report".
std::string_view CommandName(Command command);

// The options a command takes besides the inputs, without "--", in the
// order --help gives them: {"help", "locale", ..., "save"} for compute.
std::vector<std::string_view> CommandOptionNames(Command command);

// Reads the arguments after the program's name: a command first (compute,
// batch or sweep), or --help or --version alone; then options as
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

// The inputs before the options: the window's start, or those of the
// --from file under `marks`.
CalculatorRecord DefaultInputs(const std::optional<Assessment>& from, const RegionalMarks& marks);

// The default inputs with the options' inputs put in.
CalculatorRecord StartRecord(const Options& options, const std::optional<Assessment>& from,
                             const RegionalMarks& marks);

} // namespace lightning::cli
