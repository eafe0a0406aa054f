/*
 * Turns the command line into Options and then into the marks and the record a command starts
 * from. Two tables drive the parsing: one names the commands, the other holds for each option its
 * spelling, its commands and the function that stores its value. Names the option table lacks are
 * looked up among the input fields, whose values are checked at once but kept as text. They reach
 * a record in StartRecord, after ChooseMarks has settled the marks and ReadFromFile has read the
 * file, because the defaults they override depend on both.
 */
#include "cli/Options.h"

#include <algorithm>
#include <iterator>

#include "cli/Quoted.h"
#include "calculator/Utf8.h"
#include "model/FactorTables.h"
#include "platform/Processors.h"

namespace lightning::cli {

namespace {

// Returns the mark unchanged, so that a check and an assignment fit in one expression. An empty
// mark skips the length test but still goes to MarkProblem, which is told the role.
std::string CheckedMark(const std::string& mark, MarkRole role)
{
    const std::string_view option = role == MarkRole::Decimal ? "--decimal-mark" : "--group-mark";
    if (!mark.empty() && !IsOneCharacter(mark))
        throw UsageError(std::string(option) + ": " + Quoted(mark) + " is not one character (or empty for none)");
    if (const std::string_view problem = MarkProblem(mark, role); !problem.empty())
        throw UsageError(std::string(option) + ": " + Quoted(mark) + " " + std::string(problem) +
                         ", so numbers would not read back as they were written");
    return mark;
}

// At most 18 digits are taken, so the count stays below 10^18 and cannot overflow a long long.
// Once a character is no digit, `digits` stays false and the count stays 0: "12x" runs through 1,
// 12, 0 and is refused.
long long CheckedRowCount(const std::string& text)
{
    long long count = 0;
    bool digits = !text.empty() && text.size() <= 18;
    for (const char c : text) {
        digits = digits && c >= '0' && c <= '9';
        count = digits ? count * 10 + (c - '0') : 0;
    }
    if (!digits || count == 0)
        throw UsageError("--max-rows: " + Quoted(text) + " is no count of rows (1 to 999999999999999999)");
    return count;
}

// Four characters keep the count at 9999 or less before it is compared with MaxJobs: "0064" is 64,
// "65" is refused. Zero is refused because Options::jobs uses 0 for "not given".
int CheckedJobs(const std::string& text)
{
    int count = 0;
    bool digits = !text.empty() && text.size() <= 4;
    for (const char c : text) {
        digits = digits && c >= '0' && c <= '9';
        count = digits ? count * 10 + (c - '0') : 0;
    }
    if (!digits || count == 0 || count > MaxJobs)
        throw UsageError("--jobs: " + Quoted(text) + " is no count of threads (1 to " + std::to_string(MaxJobs) + ")");
    return count;
}

// "html|md|svg" gives " is none of html, md and svg", "activity|choices"
// " is neither activity nor choices": what a value that is none of them is.
std::string NoneOf(const std::vector<std::string_view>& choices)
{
    if (choices.size() == 2)
        return " is neither " + std::string(choices[0]) + " nor " + std::string(choices[1]);
    std::string text = " is none of ";
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // The last choice is joined by " and ", those between by a comma: "html", then ", md",
        // then " and svg".
        if (i > 0)
            text += i + 1 == choices.size() ? " and " : ", ";
        text += choices[i];
    }
    return text;
}

// A file's name, which a command could not open if it were empty.
std::string FileName(const OptionValue& value, std::string_view option)
{
    if (value.text.empty())
        throw UsageError(std::string(value.command) + ": --" + std::string(option) + " needs a file name");
    return value.text;
}

// Masks for the table's column of commands. They combine by "|": Batch | Sweep is 2 | 4 = 6, and
// an option goes with a command when the command's bit is set.
constexpr CommandSet Compute = In(Command::Compute);
constexpr CommandSet Batch = In(Command::Batch);
constexpr CommandSet Sweep = In(Command::Sweep);
constexpr CommandSet Report = In(Command::Report);
using P = HelpPlace;
using V = const OptionValue&;

constexpr CommandSpec Commands[] = {
    {Command::Compute, "compute", "[INPUTS]"},
    {Command::Batch, "batch", "[FILE | -] [INPUTS]"},
    {Command::Sweep, "sweep", "[INPUTS, texts also as FROM:TO:STEP]"},
    {Command::Report, "report", "[INPUTS]"},
};

// The order of the values of --format is that of ReportFormat.
constexpr OptionSpec Table[] = {
    {"help", 'h', "", EveryCommand, true, P::Usage, "", [](Options& o, V) { o.help = true; }},
    {"version", 0, "", 0, true, P::Usage, "", [](Options& o, V) { o.version = true; }},
    {"locale", 0, "", EveryCommand, false, P::Marks,
     "the marks of the locale named by LC_ALL, LC_NUMERIC or LANG,\nas the window takes them",
     [](Options& o, V) { o.locale = true; }},
    {"decimal-mark", 0, "C", EveryCommand, false, P::Marks, "one character, or \"\" for none",
     [](Options& o, V v) { o.decimalMark = CheckedMark(v.text, MarkRole::Decimal); }},
    {"group-mark", 0, "C", EveryCommand, false, P::Marks, "one character, or \"\" for none",
     [](Options& o, V v) { o.groupMark = CheckedMark(v.text, MarkRole::Group); }},
    {"output", 'o', "FILE", EveryCommand, false, P::Output,
     "write FILE whole or not at all (a new file beside it is\nrenamed when done); \"-\" or none: standard output",
     [](Options& o, V v) { o.output = v.text; }},
    {"json", 0, "", Compute, false, P::Command, "", [](Options& o, V) { o.json = true; }},
    {"extra-columns", 0, "", Batch, false, P::Command, "", [](Options& o, V) { o.extraColumns = true; }},
    {"max-rows", 0, "N", Sweep, false, P::Command, "",
     [](Options& o, V v) { o.maxRows = CheckedRowCount(v.text); }},
    {"jobs", 'j', "N", Batch | Sweep, false, P::Command, "",
     [](Options& o, V v) { o.jobs = CheckedJobs(v.text); }},
    {"no-progress", 0, "", Batch | Sweep, false, P::Command, "", [](Options& o, V) { o.progress = false; }},
    {"from", 0, "FILE", EveryCommand, false, P::Inputs,
     "an assessment file (saved by the window or --save): its inputs,\n"
     "under the marks in use, are the defaults that options override",
     [](Options& o, V v) { o.from = FileName(v, "from"); }},
    {"save", 0, "FILE", Compute, false, P::Command, "", [](Options& o, V v) { o.save = FileName(v, "save"); }},
    {"format", 0, "html|md|svg", Report, false, P::Command, "",
     [](Options& o, V v) { o.format = static_cast<ReportFormat>(v.choice); }},
    {"picture", 0, "activity|choices", Report, false, P::Command, "",
     [](Options& o, V v) { o.picture = v.text; }},
};

// The option "--name" (or "-n" for its short name), or nullptr.
const OptionSpec* FindOption(std::string_view name, char shortName)
{
    // A short name other than 0 decides alone and `name` is ignored; with 0 the long names are
    // compared. Table entries without a short name hold 0, which no such search can match.
    for (const OptionSpec& option : Table)
        if (shortName != 0 ? option.shortName == shortName : option.name == name)
            return &option;
    return nullptr;
}

// Whether `argument` is "--name" or "-n" of the option, with no value.
bool Spells(std::string_view argument, const OptionSpec& option)
{
    // The whole rest must equal the name, so "--help=x" does not spell --help.
    if (argument.starts_with("--"))
        return argument.substr(2) == option.name;
    return option.shortName != 0 && argument.size() == 2 && argument[0] == '-' && argument[1] == option.shortName;
}

// "give compute, batch, sweep or report (or --help)"
std::string GiveACommand()
{
    std::string text = "give ";
    for (std::size_t i = 0; i < std::size(Commands); ++i) {
        if (i > 0)
            text += i + 1 == std::size(Commands) ? " or " : ", ";
        text += Commands[i].name;
    }
    return text + " (or --help)";
}

// Stricter than ApplyInput, which would store an unknown list text: on the command line it is an
// error. Values of text fields pass unchecked.
void CheckInputValue(const InputField& field, std::string_view value)
{
    if (field.kind == InputKind::Flag && !ReadFlagText(value))
        throw UsageError("--" + std::string(field.name) + ": " + Quoted(value) +
                         " is no tick value (yes, no, 1, 0, true, false, on, off)");
    if (field.kind == InputKind::List && !FindListItem(field.list, value)) {
        // Indexes start at 0, so a list of 6 items is reported as "0 to 5".
        const int last = FactorTables()[ListSlot(field.list)]->size() - 1;
        throw UsageError("--" + std::string(field.name) + ": " + Quoted(value) + " is no item of the list (0 to " +
                         std::to_string(last) + ", or an item's exact text)");
    }
}

} // namespace

// Settles the first argument, walks through the rest once, and last checks what depends on several
// options together. The first error found ends the parse by an exception, so a caller gets
// complete Options or none.
Options ParseOptions(std::span<const std::string_view> arguments)
{
    Options options;
    if (arguments.empty())
        throw UsageError("no command: " + GiveACommand());
    const std::string_view first = arguments.front();
    // This comes before the search for a command, which would refuse "--help" as unknown.
    // Returning here leaves later arguments unread. An empty OptionValue will do because the
    // options marked `alone` do not look at it.
    for (const OptionSpec& option : Table) {
        if (option.alone && Spells(first, option)) {
            option.apply(options, OptionValue{});
            return options;
        }
    }
    const auto known = std::ranges::find(Commands, first, &CommandSpec::name);
    if (known == std::end(Commands))
        throw UsageError("unknown command " + Quoted(first) + ": " + GiveACommand());
    options.command = known->command;
    const std::string command(known->name);

    bool inputGiven = false;
    bool onlyPositional = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A lone "-" is an operand, not an option. After "--" everything is one, so a file named
        // "-x.csv" can be given. An empty argument also lands here and is refused after the loop.
        if (onlyPositional || argument == "-" || !argument.starts_with("-")) {
            if (options.command != Command::Batch)
                throw UsageError(command + ": unexpected argument " + Quoted(argument));
            // A flag is needed because options.input starts as "-": its value alone cannot tell
            // whether "-" was given.
            if (inputGiven)
                throw UsageError(command + ": more than one input file (" + Quoted(options.input) + " and " +
                                 Quoted(argument) + ")");
            options.input = std::string(argument);
            inputGiven = true;
            continue;
        }
        if (argument == "--") {
            onlyPositional = true;
            continue;
        }

        std::string_view name = argument;
        std::optional<std::string_view> attached;
        const OptionSpec* option = nullptr;
        if (name.starts_with("--")) {
            name.remove_prefix(2);
            // The split is at the first "=", so a value may hold more of them: "--from=a=b" gives
            // the name "from" and the value "a=b".
            if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
                attached = name.substr(equals + 1);
                name = name.substr(0, equals);
            }
            option = FindOption(name, 0);
        } else if (name.size() == 2) {
            // A short option is exactly two characters, its value being the next argument;
            // "-oFILE" finds no option. Once found, its long name replaces the letter for the
            // messages below.
            option = FindOption({}, name[1]);
            if (option != nullptr)
                name = option->name;
        }
        // An unknown long name is not refused yet, since it may still name an input. Inputs have
        // no short names.
        if (option == nullptr && !argument.starts_with("--"))
            throw UsageError(command + ": unknown option " + Quoted(argument));

        // The value of an option that takes one: after "=" or the next
        // argument, whatever it looks like ("--density -5" is a text of "-5").
        const auto takeValue = [&]() -> std::string {
            // An attached value counts even when empty: "--density=" gives "" and leaves the next
            // argument alone.
            if (attached)
                return std::string(*attached);
            if (i + 1 >= arguments.size())
                throw UsageError(command + ": --" + std::string(name) + " needs a value");
            // Moves the loop's own index, so the value is not read again as an argument.
            return std::string(arguments[++i]);
        };

        if (const InputField* field = option == nullptr ? FindInputField(name) : nullptr) {
            std::string value;
            // A tick does not take the next argument. In "--use-measurements no" the "no" is an
            // operand: the input file for batch, an error for the other commands.
            if (field->kind == InputKind::Flag)
                value = attached ? std::string(*attached) : std::string("yes");
            else
                value = takeValue();
            CheckInputValue(*field, value);
            options.inputs.push_back({field, std::move(value)});
            continue;
        }

        // An option of another command is reported just like an unknown one, as --json is for
        // batch. The set of --version is 0, so it is refused after a command, while --help is
        // accepted there. The message quotes the name without an attached value.
        if (option == nullptr || (option->commands & In(options.command)) == 0)
            throw UsageError(command + ": unknown option " + Quoted(argument.substr(0, argument.find('='))));
        OptionValue value{command, {}, 0};
        if (option->argument.empty()) {
            if (attached)
                throw UsageError(command + ": --" + std::string(name) + " takes no value");
        } else {
            value.text = takeValue();
            // No choices means a free value such as a file name, which is left to the option's own
            // `apply`.
            if (const std::vector<std::string_view> choices = ArgumentChoices(*option); !choices.empty()) {
                const auto chosen = std::ranges::find(choices, value.text);
                if (chosen == choices.end())
                    throw UsageError(command + ": --" + std::string(name) + " " + Quoted(value.text) +
                                     NoneOf(choices));
                // The index becomes the ReportFormat in `apply`: "svg" is the third choice, index
                // 2, which is ReportFormat::Svg.
                value.choice = static_cast<std::size_t>(chosen - choices.begin());
            }
        }
        option->apply(options, value);
    }
    // These checks wait until all arguments are read, because options may come in any order:
    // --picture may stand before the --format svg it needs.
    if (options.output.empty())
        throw UsageError(command + ": --output needs a file name (or - for standard output)");
    if (options.input.empty())
        throw UsageError(command + ": the input file name is empty");
    // The output is "-" unless given, so this also refuses --format md without any --output.
    if (options.format == ReportFormat::Markdown && options.output == "-")
        throw UsageError(command + ": --format md needs -o FILE, beside which its pictures are written");
    if (!options.picture.empty() && options.format != ReportFormat::Svg)
        throw UsageError(command + ": --picture goes with --format svg");
    return options;
}

// Later steps override earlier ones: the fixed marks, then the locale's, then each mark given by
// an option.
RegionalMarks ChooseMarks(const Options& options)
{
    RegionalMarks marks{".", ","};
    if (options.locale)
        marks = RegionalMarksOfLocale("");
    if (options.decimalMark)
        marks.decimal = CheckedMark(*options.decimalMark, MarkRole::Decimal);
    if (options.groupMark)
        marks.group = CheckedMark(*options.groupMark, MarkRole::Group);
    // Compared after all overrides, since changing one mark can make it clash with the other:
    // --decimal-mark "," alone meets the default group mark "," and is refused, but passes with
    // --group-mark "." added. An empty group mark is exempt, as nothing is written for it.
    if (!marks.group.empty() && marks.group == marks.decimal)
        throw UsageError("the group mark " + Quoted(marks.group) +
                         " is the decimal mark as well, so numbers would not read back as they were written "
                         "(give another with --group-mark, or \"\" for none)");
    return marks;
}

std::optional<Assessment> ReadFromFile(const Options& options)
{
    // Empty means that --from was not given, because FileName refuses an empty name.
    if (options.from.empty())
        return std::nullopt;
    return ReadAssessmentFile(options.from);
}

CalculatorRecord DefaultInputs(const std::optional<Assessment>& from, const RegionalMarks& marks)
{
    return from ? InputsUnder(*from, marks) : CalculatorRecord::AtStart(marks);
}

// Inputs are applied in the order given, so of two values for one field the second stays.
// ApplyInput's result can be ignored for Options from ParseOptions, which has already refused bad
// tick values.
CalculatorRecord StartRecord(const Options& options, const std::optional<Assessment>& from,
                             const RegionalMarks& marks)
{
    CalculatorRecord record = DefaultInputs(from, marks);
    for (const InputValue& input : options.inputs)
        ApplyInput(record, *input.field, input.value);
    return record;
}

int JobCount(const Options& options)
{
    // The clamp bounds the processor count at both ends: 0 would give 1 thread and 128 would give
    // 64. A number from --jobs was held to the same range when it was parsed.
    return options.jobs > 0 ? options.jobs : std::clamp(UsableProcessors(), 1, MaxJobs);
}

std::span<const CommandSpec> CommandTable()
{
    return Commands;
}

// Each Command needs a row in the table: the search result is used without a test for the end.
std::string_view CommandName(Command command)
{
    return std::ranges::find(Commands, command, &CommandSpec::command)->name;
}

std::span<const OptionSpec> OptionTable()
{
    return Table;
}

// An argument without "|" gives an empty list, not a list of one, which is how ParseOptions tells
// free values from fixed ones. The views point into the option's own argument text.
std::vector<std::string_view> ArgumentChoices(const OptionSpec& option)
{
    std::vector<std::string_view> choices;
    if (option.argument.find('|') == std::string_view::npos)
        return choices;
    std::string_view rest = option.argument;
    // For "html|md|svg" the first bar is at 4: "html" is stored and five characters go, leaving
    // "md|svg". Next "md" is stored, and "svg", having no bar after it, is added below the loop.
    for (std::size_t bar; (bar = rest.find('|')) != std::string_view::npos; rest.remove_prefix(bar + 1))
        choices.push_back(rest.substr(0, bar));
    choices.push_back(rest);
    return choices;
}

} // namespace lightning::cli
