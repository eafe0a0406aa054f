#include "app/Program.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include "Version.h"
#include "app/Application.h"
#include "app/StartupWarmUp.h"
#include "app/WindowSystemCheck.h"
#include "model/FloatingPoint.h"
#include "numtext/RegionalMarks.h"
#include "platform/ExitCode.h"
#include "platform/FileIdentity.h"
#include "platform/TerminalText.h"
#include "report/ReportData.h"
#include "ui/AssessmentActions.h"
#include "ui/MainWindow.h"
#include "ui/WindowMenus.h"
#include "ui/ReportPrinting.h"

namespace lightning {

namespace {

constexpr std::string_view HelpText = R"help(Usage: lightning-risk [--] [FILE]
  or:  lightning-risk --report OUT FILE
  or:  lightning-risk --help | --version

The lightning-risk calculator's window: type the local lightning activity
(thunder days a year, a flash density, or a count of strikes over an area),
the building's length, width and height, and pick five properties of the
building; Compute Risks (Enter) fills in every figure, colours the risk and
shows whether the building needs a lightning rod or dissipator. Numbers are
read and written with the decimal and group marks of the locale (LC_ALL,
LC_NUMERIC, LANG).

Options:
  FILE                 an assessment file (.lrisk) to open in the window
  --report OUT FILE    write the report of the assessment FILE to OUT without
                       showing a window: PDF, or HTML when OUT ends in .html;
                       OUT may not be FILE, by any name or link
  --help               show this text and exit
  --version            show the version and exit
  --                   end of the options: what follows is a FILE, even one
                       whose name begins with "-"

The program reads all its arguments itself and gives none to the toolkit:
an argument that begins with "-" and is none of the options above names a
file if a file of that name exists ("-platform", "-reverse"), else it is
refused. The toolkit's settings come from the environment only
(QT_QPA_PLATFORM, QT_SCALE_FACTOR, ...).

In the window, the menu bar above the calculator holds every command (Alt
and the underlined letter open a menu; the keys work anywhere):
)help";

constexpr std::string_view HelpTail = R"help(
Exit codes:
  0  the window was closed, or --report wrote the report
  1  no window system to show the window on, or --report wrote the report of
     a run that ends with an error
  2  the arguments are wrong (an unknown option, more than one FILE), or
     --report could not read FILE or write OUT
)help";

void SayOnError(std::string_view message)
{
    std::fprintf(stderr, "lightning-risk: %s\n", TerminalText(message).c_str());
}

// What the command line asks for.
struct Request {
    enum class Kind { Window, Help, Version, Report, Refused };
    Kind kind = Kind::Window;
    // The assessment: to open in the window (if `hasFile`), or to report.
    std::string file;
    bool hasFile = false;
    // Where --report writes.
    std::string out;
    // Why the arguments are refused.
    std::string refusal;
};

Request Asking(Request::Kind kind)
{
    Request request;
    request.kind = kind;
    return request;
}

Request Refused(std::string why)
{
    Request request = Asking(Request::Kind::Refused);
    request.refusal = std::move(why);
    return request;
}

// Whether anything, even a dangling link, has the name `path`.
bool NameExists(const char* path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Reads the arguments, all of them, before the toolkit could take any for
// one of its own options: "lightning-risk -platform" is the file
// "-platform" when there is one, never the toolkit's -platform.
Request ReadArguments(int argc, char** argv)
{
    Request request;
    std::vector<std::string> files;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "--version")) {
            return Asking(argument == "--help" ? Request::Kind::Help : Request::Kind::Version);
        } else if (options && argument == "--report") {
            if (request.kind == Request::Kind::Report)
                return Refused("--report is given twice");
            if (argc - i < 3)
                return Refused("--report needs two files: lightning-risk --report OUT.pdf ASSESSMENT.lrisk");
            request.kind = Request::Kind::Report;
            request.out = argv[++i];
            request.file = argv[++i];
        } else if (options && argument.starts_with("--")) {
            return Refused("unknown option \"" + std::string(argument) + "\" (lightning-risk --help lists them)");
        } else if (options && argument.starts_with('-') && !NameExists(argv[i])) {
            return Refused("\"" + std::string(argument) +
                           "\" is no option and names no file (put -- before a file whose name begins with \"-\")");
        } else {
            files.emplace_back(argument);
        }
    }
    if (request.kind == Request::Kind::Report) {
        if (!files.empty())
            return Refused("--report takes two files only: lightning-risk --report OUT.pdf ASSESSMENT.lrisk");
        return request;
    }
    if (files.size() > 1)
        return Refused("the window opens one FILE at most, not " + std::to_string(files.size()));
    if (!files.empty()) {
        request.file = files.front();
        request.hasFile = true;
    }
    return request;
}

// `lightning-risk --report OUT FILE`: the report of an assessment file,
// for scripts, without a window or a display. 0 written, 1 written for a
// run that ends with an error, 2 nothing written.
ExitCode WriteReport(char* program, const Request& request)
{
    // Through any link or spelling: the report written over the assessment
    // would leave neither.
    if (WritesOver(request.out, request.file)) {
        SayOnError("--report: the output \"" + request.out + "\" is the assessment file \"" + request.file +
                   "\", which writing the report would replace; name another file");
        return ExitCode::Refused;
    }
    // Nothing is shown: the fonts and the PDF writer need no display. Qt
    // sees no argument but the program's name. The fonts are read through
    // fontconfig, whose configuration must be one it can read to its end.
    KeepFontConfigurationReadable();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char* qtArgv[] = {program, nullptr};
    QGuiApplication application(qtArgc, qtArgv);
    ResetFloatingPoint();
    LoadRegionalMarks();
    try {
        RefuseIrregularTarget(request.out);
        const Assessment assessment = ReadRegularAssessmentFile(request.file);
        const RegionalMarks& marks = CurrentRegionalMarks();
        const ReportData data = BuildReportData(InputsUnder(assessment, marks), marks, assessment.details);
        WriteReportFile(request.out, ComposeReport(data, ReportMetaNow()));
        if (data.result.failed) {
            SayOnError(data.result.error);
            return ExitCode::Failed;
        }
        return ExitCode::Done;
    } catch (const std::exception& error) {
        SayOnError(error.what());
        return ExitCode::Refused;
    }
}

} // namespace

int RunProgram(int& argc, char** argv, const std::function<void(MainWindow&)>& onShown)
{
    const Request request = ReadArguments(argc, argv);
    switch (request.kind) {
    case Request::Kind::Help:
    {
        const std::string help = std::string(HelpText) + MenusHelpText(78) + std::string(HelpTail);
        std::fwrite(help.data(), 1, help.size(), stdout);
    }
        return ExitStatus(ExitCode::Done);
    case Request::Kind::Version:
        std::printf("lightning-risk %s\n", ProgramVersionText);
        return ExitStatus(ExitCode::Done);
    case Request::Kind::Refused:
        SayOnError(request.refusal);
        return ExitStatus(ExitCode::Refused);
    case Request::Kind::Report:
        return ExitStatus(WriteReport(argv[0], request));
    case Request::Kind::Window:
        break;
    }

    // The fonts' configuration and the session bus, made ready beside the
    // start-up on a thread started before the floating-point environment
    // is set for this one; neither can leave the window waiting.
    StartupWarmUp warmUp;
    // 1. The floating-point environment. The faults it leaves unmasked are
    //    turned into errors by the checked arithmetic, so there is nothing
    //    further to install for that.
    ResetFloatingPoint();
    // 2. The regional marks, before anything reads or writes a number.
    LoadRegionalMarks();
    // 3. The application object: title, icon, the event-loop guard. Without
    //    a window system it cannot start, and says so plainly.
    //    The toolkit gets the program's name only: the arguments are read.
    std::optional<WindowSystemCheck> check(std::in_place);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    Application application(qtArgc, qtArgv);
    check.reset();
    try {
        // 4. The window, from its layout; being the only one, it is the
        //    main window, and closing it ends the loop. Its first widgets
        //    need the fonts and the session bus.
        warmUp.wait();
        MainWindow window;
        window.show();
        // `lightning-risk FILE`: the assessment opens once the loop runs,
        // so that a bad file shows its error dialog over the window.
        if (request.hasFile) {
            const std::string path = request.file;
            QTimer::singleShot(0, &window, [&window, path] { window.assessment().openFile(path); });
        }
        if (onShown)
            onShown(window);
        // 5. The event loop. It returns 0 when the window has been closed.
        return Application::exec();
    } catch (const std::exception& error) {
        // Only an error before the loop runs gets here; the loop's own are
        // shown by the guard and never leave it.
        QMessageBox::critical(nullptr, QStringLiteral("Application Error"), QString::fromUtf8(error.what()));
        return ExitStatus(ExitCode::Failed);
    }
}

} // namespace lightning
