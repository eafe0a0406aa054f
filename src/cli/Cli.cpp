#include "cli/Cli.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Version.h"
#include "calculator/Assessment.h"
#include "calculator/Commands.h"
#include "calculator/ControlTable.h"
#include "calculator/InputFields.h"
#include "calculator/OutputFields.h"
#include "cli/Batch.h"
#include "cli/Compute.h"
#include "cli/Csv.h"
#include "cli/Options.h"
#include "cli/Quoted.h"
#include "cli/Sweep.h"
#include "model/FactorTables.h"
#include "model/FloatingPoint.h"
#include "platform/ExitCode.h"
#include "platform/FileIdentity.h"
#include "platform/TerminalText.h"
#include "platform/WholeFile.h"
#include "report/Charts.h"
#include "report/ReportWriters.h"


namespace lightning::cli {

namespace {

using K = InputKind;
using T = TextField;

const FactorTable& ListTable(const InputField& field)
{
    return *FactorTables()[ListSlot(field.list)];
}

std::string Quote(std::string_view text)
{
    std::string quoted = "\"";
    quoted.append(text);
    quoted += '"';
    return quoted;
}

// What --help says of an input after its option.
std::string HelpDescription(const InputField& field)
{
    switch (field.kind) {
    case K::Text: {
        const ControlSpec& control = Control(field.text);
        const std::string start = control.initialKind == InitialText::ZeroText
                                      ? ZeroText(RegionalMarks{".", ","})
                                      : std::string(control.initialText);
        std::string line = Quote(field.caption);
        if (!field.unit.empty()) {
            line += " in ";
            line += field.unit;
        }
        line += " (start ";
        line += Quote(start);
        if (!field.startNote.empty()) {
            line += ", ";
            line += field.startNote;
        }
        line += ')';
        return line;
    }
    case K::Flag: {
        if (field.flag == Flag::UseMeasurements) {
            std::string line = "tick ";
            line += Quote(field.caption);
            line += ": density = ";
            line += TextFieldCaption(T::ThundersPerYear);
            line += " / ";
            line += TextFieldCaption(T::AreaSize);
            return line;
        }
        std::string line = Quote(Control(Field::ExperimentalValues).caption);
        line += " on ";
        line += Quote(field.caption);
        return line;
    }
    case K::List: {
        static constexpr std::string_view Ordinals[] = {"first", "second", "third", "fourth", "fifth"};
        const FactorTable& table = ListTable(field);
        std::string line(Ordinals[ListSlot(field.list)]);
        line += " list, items 0 to ";
        line += std::to_string(table.size() - 1);
        line += " (start ";
        line += std::to_string(table.startIndex);
        line += ')';
        return line;
    }
    }
    return {};
}

// The widest line of --help's paragraphs.
constexpr std::size_t HelpWidth = 88;

// Where the description of an option begins: "  --locale" and then blanks
// to this column; a description's further lines begin there too.
constexpr std::size_t HelpColumn = 31;

// One option's line of --help, and the further lines of its description
// (split by "\n" in `description`) below it.
void AppendHelpLine(std::string& lines, std::string_view option, std::string_view description)
{
    std::string line = "  ";
    line += option;
    line.resize(std::max<std::size_t>(line.size() + 2, HelpColumn), ' ');
    for (std::size_t newline; (newline = description.find('\n')) != std::string_view::npos;) {
        line += description.substr(0, newline + 1);
        line.append(HelpColumn, ' ');
        description.remove_prefix(newline + 1);
    }
    lines += line;
    lines += description;
    lines += '\n';
}

// The inputs' lines of --help, one per input, from the input table:
//   "  --length TEXT                \"Length\" in m (start \"0\")\n"
std::string InputHelpLines()
{
    std::string lines;
    for (const InputField& field : InputFields()) {
        std::string option = "--";
        option += field.name;
        option += field.kind == K::Text ? " TEXT" : field.kind == K::Flag ? "[=yes|no]" : " ITEM";
        AppendHelpLine(lines, option, HelpDescription(field));
    }
    return lines;
}

// "--format html|md|svg", "--json".
std::string Spelled(const OptionSpec& option)
{
    std::string text = "--";
    text += option.name;
    if (!option.argument.empty()) {
        text += ' ';
        text += option.argument;
    }
    return text;
}

// The lines of the options that --help describes at `place`:
//   "  -o FILE, --output FILE       write FILE whole or not at all ...\n"
std::string OptionHelpLines(HelpPlace place)
{
    std::string lines;
    for (const OptionSpec& option : OptionTable()) {
        if (option.place != place)
            continue;
        std::string spelled;
        if (option.shortName != 0) {
            spelled += '-';
            spelled += option.shortName;
            if (!option.argument.empty()) {
                spelled += ' ';
                spelled += option.argument;
            }
            spelled += ", ";
        }
        spelled += Spelled(option);
        AppendHelpLine(lines, spelled, option.help);
    }
    return lines;
}

// The usage lines: each command with the options that only some commands
// take, then --help and --version alone.
std::string UsageLines()
{
    std::string lines;
    for (const CommandSpec& command : CommandTable()) {
        lines += lines.empty() ? "Usage: " : "  or:  ";
        lines.append("lightning-risk-cli ").append(command.name).append(" ").append(command.operands);
        for (const OptionSpec& option : OptionTable())
            if (option.place == HelpPlace::Command && (option.commands & In(command.command)) != 0)
                lines.append(" [").append(Spelled(option)).append("]");
        lines += " [MARKS] [-o FILE]\n";
    }
    std::string alone;
    for (const OptionSpec& option : OptionTable())
        if (option.alone)
            alone.append(alone.empty() ? "" : " | ").append("--").append(option.name);
    return lines + "  or:  lightning-risk-cli " + alone + "\n";
}

// Puts the names of the batch's output columns where `mark` stands in
// `text`, breaking the line within HelpWidth between two names, never
// inside one ("Prob using LDS 1 /"); what follows the mark on its line
// stays with the last name.
void FillColumns(std::string& text, std::string_view mark)
{
    const std::size_t at = text.find(mark);
    const std::size_t begin = text.rfind('\n', at) + 1;
    const std::size_t end = text.find('\n', at);
    const std::string tail = text.substr(at + mark.size(), end - at - mark.size());
    std::string lines;
    std::string line = text.substr(begin, at - begin);
    const auto& names = OutputNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string word(names[i]);
        word += i + 1 < names.size() ? std::string(",") : tail;
        if (line.size() + word.size() > HelpWidth) {
            line.pop_back();
            lines += line;
            lines += '\n';
            line = "  ";
        }
        line += word;
        line += ' ';
    }
    line.pop_back();
    lines += line;
    text.replace(begin, end - begin, lines);
}

// The usage lines, the options' lines, the output columns and the lists'
// sizes are filled in from the tables they describe.
constexpr std::string_view HelpTemplate = R"help(@USAGE@Compute Risks of the lightning-risk calculator for scripts, batches, what-if sweeps
and reports. Every text it prints is the text the window shows.

Inputs:
@INPUTS@Each input is named after the window's caption and starts as the window does.
A TEXT is read exactly as the window reads it: with the default marks "2.5" is a number,
while "2,5" or "" is not and gives the window's error. An ITEM is an item's index or its
exact text ("Hills"). Without --use-measurements, a density above 0 is used (and gives
the thunder days), else the thunder days give the density.

Marks:
@MARKS@By default the decimal mark is "." and the group mark ",", whatever the desktop's
settings. A mark cannot be a digit, a sign, "e" or "E", or a control character, the decimal mark
cannot be a blank, and the two must differ: numbers would not read back. A locale
with such marks counts as one whose marks could not be read: "." and ",".

compute:
  Prints every text the window shows after Compute Risks, in quotes so that trailing
  blanks show ("0.000300 "), the Risk colour (clNavy, clGreen, clRed), the status bar's
  colour and two panels, the verdict (needed, optional, not-needed) and the breakdown:
  each formula with the run's values put in. --json prints the same as one JSON object.
  --save FILE writes the inputs, and the results when the run went through, as an
  assessment file that the window opens (docs/assessment-file.md).
  The breakdown's values are written in the fewest digits that read back as the very
  number the run holds. They rest on the processor's x87 unit, whose FYL2X and F2XM1
  (used for Td^1.25 and (Ng / 0.04)^0.8) can differ in the last bit between processor
  models: about one thunder-day value in 200 stores another density on another machine
  (Td 293.1 gives 48.50983130777405, or the double below it). The window's texts
  practically never show it; the breakdown's last digits can.

batch:
  Reads CSV (RFC 4180) from FILE, or standard input for "-" or no FILE. The first row
  names the columns as the inputs above without "--", in any order:
    thunder-days,density,length,width,height,occupancy
  Each row is one building on a freshly opened window; inputs without a column take
  their option's value or the start value. Writes CSV: the input columns as they
  were, then @COLUMNS@ and error: the text of the window's error
  dialog for a failed row, whose other columns keep what its run had written. A
  failed row never stops the batch; it is also reported on standard error as
  "line N: ...". --extra-columns passes columns that name no input (an id, a name)
  through unchanged. When standard error is a terminal and FILE is a file, a progress
  line is shown there (--no-progress: never). The output cannot be the input file.
  -j, --jobs N computes the rows on N threads (1 to 64; the default is one for each
  processor the program may use, at most 64); the output is the same for any N.

sweep:
  Runs every combination of the lists that no option fixes (@LISTS@
  when none is fixed) and of every value of each text input given as FROM:TO:STEP
  (--height 5:30:2.5 gives 5.0, 7.5, ..., 30.0), and writes CSV: the ranged inputs,
  the five lists' items, P and R as the run holds them, Risk as the window shows it,
  Risk colour, verdict and error. Read down the verdict column to see which choices
  flip it. A sweep of more than 10,000,000 rows is refused before it starts;
  --max-rows N sets another limit. On a terminal a progress line shows how far it has
  come (--no-progress: never). --jobs N as for batch.

report:
  Writes the report of one assessment (--from FILE, or the inputs as for compute): its
  details, the verdict, the inputs with their factors, every text the window shows, the
  breakdown, the method, and two pictures: the risk over 1 to 300 thunder days with
  this building's point, and the risk with each item of each list. --format html (the
  default): one self-contained file to read or print. --format md: Markdown, written to
  -o FILE with its pictures beside it (FILE without .md, then -activity.svg and
  -choices.svg). --format svg: one picture, --picture activity (the default) or choices.
  The window exports the same report as PDF (lightning-risk --report OUT.pdf FILE).

Output:
@OUTPUT@  CSV fields are quoted when they hold ",", a double quote or a line break. Messages
  on standard error show control characters as escapes (\x1b); files keep the bytes.

Exit codes:
  0  every run computed
  1  a run, or some rows, failed
  2  a command line that cannot be run, or a file that cannot be read or written

Examples:
  lightning-risk-cli compute --thunder-days 30 --length 10 --width 10 --height 5
  lightning-risk-cli compute --density 2.5 --topography Hills --occupancy 2 --json
  lightning-risk-cli batch buildings.csv -o risks.csv
  lightning-risk-cli sweep --thunder-days 30 --length 10 --width 10 --height 5:30:5 --location 2
  lightning-risk-cli report --from warehouse.lrisk -o warehouse.html
)help";

// A line on the terminal that shows how far a long run has come; error
// lines first wipe it, so the two never run into each other.
class ProgressLine final : public ByteSink {
public:
    ProgressLine(ByteSink& err, bool shown) : err_(err), enabled_(shown) {}

    void write(std::string_view bytes) override
    {
        clear();
        err_.write(bytes);
    }

    // "37% read, 1200 rows": `done` of `total` (bytes read, rows written).
    void update(long long done, long long total, long long rows, std::string_view verb)
    {
        if (!enabled_)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (shown_ && now - last_ < std::chrono::milliseconds(200))
            return;
        last_ = now;
        const long long percent = total > 0 ? done * 100 / total : 100;
        std::string line(1, '\r');
        line += std::to_string(percent);
        line += "% ";
        line += verb;
        line += ", ";
        line += std::to_string(rows);
        line += " rows";
        err_.write(line);
        shown_ = true;
    }

    // Wipes the line; after a run that showed one, says how it ended.
    void finish(long long rows, long long failed)
    {
        clear();
        if (enabled_)
            err_.write(std::to_string(rows) + " rows, " + std::to_string(failed) + " failed\n");
    }

    void clear()
    {
        if (shown_)
            err_.write("\r\033[K");
        shown_ = false;
    }

private:
    ByteSink& err_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_{};
};

// A last word on standard error, which may itself be closed; `hint` is a
// line of the program's own after it.
void Say(ByteSink& err, std::string_view message, std::string_view hint = {}) noexcept
{
    try {
        err.write("lightning-risk-cli: " + TerminalText(message) + "\n" + std::string(hint));
    } catch (...) {
    }
}

// Whether writing `output` would replace the regular file `input`, there
// already, that the command reads. A missing input is left for the read
// to report.
bool ReplacesInput(const std::string& output, const std::string& input)
{
    return SameFile(output, input) && SameTarget(output, input);
}

// Whether `output` names, through any links, the regular file that the
// batch reads: writing it would replace the input it is still reading.
bool IsTheInput(const std::string& output, const Options& options, const Console& console)
{
    return options.input == "-" ? SameFileAsDescriptor(output, console.inDescriptor)
                                : ReplacesInput(output, options.input);
}

constexpr const char* InputIsStandardOutput =
    "batch: the output (standard output) is the input file, which writing it would replace; name another file";

// Refuses, before anything is read or written, a command whose standard
// output is a regular file it reads: "batch in.csv >> in.csv" would read
// its own rows back and write them again until the disk is full, and a
// report appended to its --from file would spoil the assessment. Said as
// an -o naming that file is: the output is standard output.
void RefuseReadingStandardOutput(const Options& options, const Console& console)
{
    const int out = console.outDescriptor;
    if (out < 0)
        return;
    const std::string command(CommandName(options.command));
    if (options.command == Command::Batch &&
        (options.input == "-" ? SameFileDescriptors(console.inDescriptor, out)
                              : SameFileAsDescriptor(options.input, out)))
        throw UsageError(InputIsStandardOutput);
    if (!options.from.empty() && SameFileAsDescriptor(options.from, out))
        throw UsageError(command +
                         ": the output (standard output) is the --from file, which writing it would replace; "
                         "name another file");
}

// A file a command writes, and what it is to the person who named it.
struct WrittenFile {
    std::string path;
    std::string_view role; // "the output", "the --save file", "the picture"
};

// Refuses, before anything is written, a command whose files would land on
// one another or on the --from file they are made from: the last one
// written would be all that is left, or the assessment replaced by its own
// report. The --save file may be the --from file: that updates the
// assessment with the run's inputs.
void RefuseClashes(const Options& options, const std::vector<WrittenFile>& files)
{
    const std::string command(CommandName(options.command));
    for (const WrittenFile& file : files) {
        if (options.from.empty() || file.role == "the --save file")
            continue;
        if (ReplacesInput(file.path, options.from))
            throw UsageError(command + ": " + std::string(file.role) + " " + Quoted(file.path) +
                             " is the --from file, which writing it would replace; name another file");
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = i + 1; j < files.size(); ++j)
            if (SameTarget(files[i].path, files[j].path))
                throw UsageError(command + ": " + std::string(files[i].role) + " " + Quoted(files[i].path) + " and " +
                                 std::string(files[j].role) + " " + Quoted(files[j].path) +
                                 " are one file; name two files");
}

// The inputs and, as the run went, whether it computed, as an assessment
// file; the details come from the --from file, if any.
void SaveAssessment(const Options& options, const std::optional<Assessment>& from, const RegionalMarks& marks,
                    const CalculatorRecord& inputs, bool computed)
{
    Assessment assessment;
    if (from)
        assessment.details = from->details;
    assessment.marks = marks;
    assessment.inputs = inputs;
    assessment.computed = computed;
    // The text is made before any file is opened: an assessment that
    // WriteAssessment refuses leaves the old file as it was, and the
    // message says which file was not saved.
    std::string text;
    try {
        text = WriteAssessment(assessment);
    } catch (const AssessmentError& error) {
        // "not saved: ..." already says what did not happen.
        throw AssessmentError(Quoted(options.save) + ": " + error.what());
    }
    OutputFile file(options.save);
    file.write(text);
    file.commit();
}

ExitCode Compute(const Options& options, const RegionalMarks& marks, ByteSink& out, ByteSink& err)
{
    const std::optional<Assessment> from = ReadFromFile(options);
    const CalculatorRecord inputs = StartRecord(options, from, marks);
    const ComputeResult result = RunComputeRisks(inputs, marks);
    if (!options.save.empty())
        SaveAssessment(options, from, marks, inputs, !result.failed);
    std::string text;
    if (options.json)
        AppendJson(text, inputs, result, marks);
    else
        AppendReport(text, result);
    out.write(text);
    if (result.failed)
        Say(err, result.error);
    return result.failed ? ExitCode::Failed : ExitCode::Done;
}

// "report.md" gives "report-activity.svg": a picture's file beside the
// Markdown, and the name the Markdown links it by.
std::pair<std::string, std::string> PictureFile(const std::string& markdown, std::string_view picture)
{
    std::string base = markdown;
    if (base.ends_with(".md"))
        base.resize(base.size() - 3);
    base += '-';
    base += picture;
    base += ".svg";
    const std::size_t slash = base.rfind('/');
    return {base, slash == std::string::npos ? base : base.substr(slash + 1)};
}

ExitCode Report(const Options& options, const RegionalMarks& marks, ByteSink& out, ByteSink& err)
{
    const std::optional<Assessment> from = ReadFromFile(options);
    const ReportData data =
        BuildReportData(StartRecord(options, from, marks), marks, from ? from->details : AssessmentDetails{});
    switch (options.format) {
    case ReportFormat::Html:
        out.write(WriteReportHtml(ComposeReport(data, ReportMetaNow())));
        break;
    case ReportFormat::Svg:
        out.write(options.picture == "choices" ? ChoicesChartSvg(data) : ActivityChartSvg(data));
        break;
    case ReportFormat::Markdown: {
        // The text and its pictures are one report: all are written in full
        // before any takes its name, so a failure leaves every old file.
        const ReportDocument document = ComposeReport(data, ReportMetaNow());
        std::vector<WrittenFile> written{{options.output, "the output"}};
        for (const ReportBlock& block : document.blocks)
            if (block.kind == BlockKind::Picture)
                written.push_back({PictureFile(options.output, block.name).first, "the picture"});
        RefuseClashes(options, written);
        WholeFiles files;
        WholeFile& markdown = files.add(options.output);
        for (const ReportBlock& block : document.blocks)
            if (block.kind == BlockKind::Picture)
                files.add(PictureFile(options.output, block.name).first).write(DrawingSvg(block.picture));
        markdown.write(WriteReportMarkdown(
            document, [&](std::string_view name) { return PictureFile(options.output, name).second; }));
        files.commit();
        break;
    }
    }
    if (data.result.failed)
        Say(err, data.result.error);
    return data.result.failed ? ExitCode::Failed : ExitCode::Done;
}

ExitCode Batch(const Options& options, const RegionalMarks& marks, ByteSink& out, Console& console)
{
    std::unique_ptr<InputFile> file;
    if (options.input != "-") {
        file = std::make_unique<InputFile>(options.input);
        // Once more on what was opened, before it is read: the name may
        // have been given to another file since it was looked at.
        if (options.output == "-" && SameFileDescriptors(file->descriptor(), console.outDescriptor))
            throw UsageError(InputIsStandardOutput);
    }
    ByteSource& source = file ? static_cast<ByteSource&>(*file) : console.in;
    const bool showProgress = options.progress && console.errIsTerminal && file && file->size() >= 0;
    ProgressLine progress(console.err, showProgress);
    BatchSettings settings{StartRecord(options, ReadFromFile(options), marks), marks, options.extraColumns};
    settings.jobs = JobCount(options);
    const BatchCounts counts = RunBatch(source, out, progress, settings, [&](long long rows) {
        if (showProgress)
            progress.update(file->position(), file->size(), rows, "read");
    });
    progress.finish(counts.rows, counts.failed);
    return counts.failed > 0 ? ExitCode::Failed : ExitCode::Done;
}

} // namespace

std::string_view HelpText()
{
    static const std::string help = [] {
        std::string text(HelpTemplate);
        const auto fill = [&](std::string_view mark, const std::string& with) {
            text.replace(text.find(mark), mark.size(), with);
        };
        fill("@USAGE@", UsageLines());
        fill("@INPUTS@", InputHelpLines() + OptionHelpLines(HelpPlace::Inputs));
        fill("@MARKS@", OptionHelpLines(HelpPlace::Marks));
        fill("@OUTPUT@", OptionHelpLines(HelpPlace::Output));
        FillColumns(text, "@COLUMNS@");
        // "6 x 7 x 5 x 3 x 4 = 2,520"
        std::string sizes;
        long long product = 1;
        for (const FactorTable* table : FactorTables()) {
            if (!sizes.empty())
                sizes += " x ";
            sizes += std::to_string(table->size());
            product *= table->size();
        }
        const std::string digits = std::to_string(product);
        sizes += " = ";
        for (std::size_t i = 0; i < digits.size(); ++i) {
            if (i > 0 && (digits.size() - i) % 3 == 0)
                sizes += ',';
            sizes += digits[i];
        }
        fill("@LISTS@", sizes);
        return text;
    }();
    return help;
}

int RunCli(std::span<const std::string_view> arguments, Console& console)
{
    ResetFloatingPoint();
    try {
        const Options options = ParseOptions(arguments);
        if (options.help) {
            console.out.write(HelpText());
            return ExitStatus(ExitCode::Done);
        }
        if (options.version) {
            console.out.write(std::string("lightning-risk-cli ") + ProgramVersionText + "\n");
            return ExitStatus(ExitCode::Done);
        }
        const RegionalMarks marks = ChooseMarks(options);

        std::vector<WrittenFile> written;
        if (options.output != "-")
            written.push_back({options.output, "the output"});
        if (!options.save.empty())
            written.push_back({options.save, "the --save file"});
        if (options.command == Command::Batch && options.output != "-" && IsTheInput(options.output, options, console))
            throw UsageError("batch: the output " + Quoted(options.output) +
                             " is the input file, which writing it would replace; name another file");
        RefuseClashes(options, written);
        if (options.output == "-")
            RefuseReadingStandardOutput(options, console);

        // A Markdown report writes its files itself, as one.
        const bool markdown = options.command == Command::Report && options.format == ReportFormat::Markdown;
        std::unique_ptr<OutputFile> file;
        if (options.output != "-" && !markdown)
            file = std::make_unique<OutputFile>(options.output);
        ByteSink& out = file ? static_cast<ByteSink&>(*file) : console.out;

        ExitCode code = ExitCode::Done;
        switch (options.command) {
        case Command::Compute:
            code = Compute(options, marks, out, console.err);
            break;
        case Command::Batch:
            code = Batch(options, marks, out, console);
            break;
        case Command::Report:
            code = Report(options, marks, out, console.err);
            break;
        case Command::Sweep: {
            ProgressLine progress(console.err, options.progress && console.errIsTerminal);
            const SweepCounts counts = RunSweep(options, marks, out, [&](long long rows, long long total) {
                progress.update(rows, total, rows, "done");
            });
            progress.finish(counts.rows, counts.failed);
            code = counts.failed > 0 ? ExitCode::Failed : ExitCode::Done;
            break;
        }
        }
        if (file)
            file->commit();
        return ExitStatus(code);
    } catch (const UsageError& error) {
        Say(console.err, error.what(), "(lightning-risk-cli --help shows the options)\n");
    } catch (const FileError& error) {
        Say(console.err, error.what());
    } catch (const WholeFileError& error) {
        Say(console.err, error.what());
    } catch (const AssessmentError& error) {
        Say(console.err, error.what());
    } catch (const std::exception& error) {
        // Nothing the input can do should lead here (memory running out
        // could); it still ends as a clean failure, not a crash.
        Say(console.err, error.what());
    }
    return ExitStatus(ExitCode::Refused);
}

} // namespace lightning::cli
