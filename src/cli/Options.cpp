#include "cli/Options.h"


#include "cli/Quoted.h"
#include "calculator/Utf8.h"
#include "model/FactorTables.h"

namespace lightning::cli {

namespace {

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

enum class Arity { None, One };

struct Switch {
    std::string_view name;
    Arity arity;
    bool compute, batch, sweep, report; // where it is allowed
};

constexpr Switch Switches[] = {
    {"help", Arity::None, true, true, true, true},
    {"locale", Arity::None, true, true, true, true},
    {"decimal-mark", Arity::One, true, true, true, true},
    {"group-mark", Arity::One, true, true, true, true},
    {"output", Arity::One, true, true, true, true},
    {"json", Arity::None, true, false, false, false},
    {"extra-columns", Arity::None, false, true, false, false},
    {"no-progress", Arity::None, false, true, true, false},
    {"max-rows", Arity::One, false, false, true, false},
    {"from", Arity::One, true, true, true, true},
    {"save", Arity::One, true, false, false, false},
    {"format", Arity::One, false, false, false, true},
    {"picture", Arity::One, false, false, false, true},
};

std::string_view NameOf(Command command)
{
    switch (command) {
    case Command::Compute:
        return "compute";
    case Command::Batch:
        return "batch";
    case Command::Sweep:
        return "sweep";
    case Command::Report:
        return "report";
    }
    return "";
}

bool AllowedIn(const Switch& entry, Command command)
{
    switch (command) {
    case Command::Compute:
        return entry.compute;
    case Command::Batch:
        return entry.batch;
    case Command::Sweep:
        return entry.sweep;
    case Command::Report:
        return entry.report;
    }
    return false;
}

void CheckInputValue(const InputField& field, std::string_view value)
{
    if (field.kind == InputKind::Flag && !ReadFlagText(value))
        throw UsageError("--" + std::string(field.name) + ": " + Quoted(value) +
                         " is no tick value (yes, no, 1, 0, true, false, on, off)");
    if (field.kind == InputKind::List && !FindListItem(field.list, value)) {
        const int last = FactorTables()[static_cast<std::size_t>(field.list)]->size() - 1;
        throw UsageError("--" + std::string(field.name) + ": " + Quoted(value) + " is no item of the list (0 to " +
                         std::to_string(last) + ", or an item's exact text)");
    }
}

} // namespace

Options ParseOptions(std::span<const std::string_view> arguments)
{
    Options options;
    if (arguments.empty())
        throw UsageError("no command: give compute, batch, sweep or report (or --help)");
    const std::string_view first = arguments.front();
    if (first == "--help" || first == "-h") {
        options.help = true;
        return options;
    }
    if (first == "--version") {
        options.version = true;
        return options;
    }
    if (first == "compute")
        options.command = Command::Compute;
    else if (first == "batch")
        options.command = Command::Batch;
    else if (first == "sweep")
        options.command = Command::Sweep;
    else if (first == "report")
        options.command = Command::Report;
    else
        throw UsageError("unknown command " + Quoted(first) + ": give compute, batch, sweep or report (or --help)");
    const std::string command(NameOf(options.command));

    bool inputGiven = false;
    bool onlyPositional = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (onlyPositional || argument == "-" || !argument.starts_with("-")) {
            if (options.command != Command::Batch)
                throw UsageError(command + ": unexpected argument " + Quoted(argument));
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
        if (name == "-h") {
            name = "help";
        } else if (name == "-o") {
            name = "output";
        } else if (name.starts_with("--")) {
            name.remove_prefix(2);
            if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
                attached = name.substr(equals + 1);
                name = name.substr(0, equals);
            }
        } else {
            throw UsageError(command + ": unknown option " + Quoted(argument));
        }

        // The value of an option that takes one: after "=" or the next
        // argument, whatever it looks like ("--density -5" is a text of "-5").
        const auto takeValue = [&]() -> std::string {
            if (attached)
                return std::string(*attached);
            if (i + 1 >= arguments.size())
                throw UsageError(command + ": --" + std::string(name) + " needs a value");
            return std::string(arguments[++i]);
        };

        if (const InputField* field = FindInputField(name)) {
            std::string value;
            if (field->kind == InputKind::Flag)
                value = attached ? std::string(*attached) : std::string("yes");
            else
                value = takeValue();
            CheckInputValue(*field, value);
            options.inputs.push_back({field, std::move(value)});
            continue;
        }

        const Switch* entry = nullptr;
        for (const Switch& candidate : Switches)
            if (candidate.name == name)
                entry = &candidate;
        if (entry == nullptr || !AllowedIn(*entry, options.command))
            throw UsageError(command + ": unknown option " + Quoted(argument.substr(0, argument.find('='))));
        if (entry->arity == Arity::None && attached)
            throw UsageError(command + ": --" + std::string(name) + " takes no value");

        if (name == "help")
            options.help = true;
        else if (name == "locale")
            options.locale = true;
        else if (name == "decimal-mark")
            options.decimalMark = CheckedMark(takeValue(), MarkRole::Decimal);
        else if (name == "group-mark")
            options.groupMark = CheckedMark(takeValue(), MarkRole::Group);
        else if (name == "output")
            options.output = takeValue();
        else if (name == "json")
            options.json = true;
        else if (name == "extra-columns")
            options.extraColumns = true;
        else if (name == "no-progress")
            options.progress = false;
        else if (name == "max-rows")
            options.maxRows = CheckedRowCount(takeValue());
        else if (name == "from") {
            options.from = takeValue();
            if (options.from.empty())
                throw UsageError(command + ": --from needs a file name");
        }
        else if (name == "format") {
            const std::string format = takeValue();
            if (format == "html")
                options.format = ReportFormat::Html;
            else if (format == "md")
                options.format = ReportFormat::Markdown;
            else if (format == "svg")
                options.format = ReportFormat::Svg;
            else
                throw UsageError(command + ": --format " + Quoted(format) + " is none of html, md and svg");
        }
        else if (name == "picture") {
            const std::string picture = takeValue();
            if (picture != "activity" && picture != "choices")
                throw UsageError(command + ": --picture " + Quoted(picture) + " is neither activity nor choices");
            options.picture = picture;
        }
        else if (name == "save") {
            options.save = takeValue();
            if (options.save.empty())
                throw UsageError(command + ": --save needs a file name");
        }
    }
    if (options.output.empty())
        throw UsageError(command + ": --output needs a file name (or - for standard output)");
    if (options.input.empty())
        throw UsageError(command + ": the input file name is empty");
    if (options.format == ReportFormat::Markdown && options.output == "-")
        throw UsageError(command + ": --format md needs -o FILE, beside which its pictures are written");
    if (!options.picture.empty() && options.format != ReportFormat::Svg)
        throw UsageError(command + ": --picture goes with --format svg");
    return options;
}

RegionalMarks ChooseMarks(const Options& options)
{
    RegionalMarks marks{".", ","};
    if (options.locale)
        marks = RegionalMarksOfLocale("");
    if (options.decimalMark)
        marks.decimal = CheckedMark(*options.decimalMark, MarkRole::Decimal);
    if (options.groupMark)
        marks.group = CheckedMark(*options.groupMark, MarkRole::Group);
    if (!marks.group.empty() && marks.group == marks.decimal)
        throw UsageError("the group mark " + Quoted(marks.group) +
                         " is the decimal mark as well, so numbers would not read back as they were written "
                         "(give another with --group-mark, or \"\" for none)");
    return marks;
}

std::optional<Assessment> ReadFromFile(const Options& options)
{
    if (options.from.empty())
        return std::nullopt;
    return ReadAssessmentFile(options.from);
}

CalculatorRecord DefaultInputs(const std::optional<Assessment>& from, const RegionalMarks& marks)
{
    return from ? InputsUnder(*from, marks) : CalculatorRecord::AtStart(marks);
}

CalculatorRecord StartRecord(const Options& options, const std::optional<Assessment>& from,
                             const RegionalMarks& marks)
{
    CalculatorRecord record = DefaultInputs(from, marks);
    for (const InputValue& input : options.inputs)
        ApplyInput(record, *input.field, input.value);
    return record;
}

std::string_view CommandName(Command command)
{
    return NameOf(command);
}

std::vector<std::string_view> CommandOptionNames(Command command)
{
    std::vector<std::string_view> names;
    for (const Switch& entry : Switches)
        if (AllowedIn(entry, command))
            names.push_back(entry.name);
    return names;
}

} // namespace lightning::cli
