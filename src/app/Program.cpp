#include "app/Program.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>

#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include "Version.h"
#include "app/Application.h"
#include "app/WindowSystemCheck.h"
#include "model/FloatingPoint.h"
#include "numtext/RegionalMarks.h"
#include "platform/TerminalText.h"
#include "report/ReportData.h"
#include "ui/AssessmentActions.h"
#include "ui/MainWindow.h"
#include "ui/ReportPrinting.h"

namespace lightning {

namespace {

constexpr std::string_view HelpText = R"help(Usage: lightning-risk [FILE]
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
                       showing a window: PDF, or HTML when OUT ends in .html
  --help               show this text and exit
  --version            show the version and exit

In the window: Ctrl+O opens an assessment, Ctrl+S saves it, Ctrl+Shift+S
saves it as, Ctrl+Shift+D edits its details, Ctrl+Shift+C copies the
results, Ctrl+E exports the report, Ctrl+P prints it.

Exit codes:
  0  the window was closed, or --report wrote the report
  1  no window system to show the window on, or --report wrote the report of
     a run that ends with an error
  2  --report could not read FILE or write OUT
)help";

void SayOnError(std::string_view message)
{
    std::fprintf(stderr, "lightning-risk: %s\n", TerminalText(message).c_str());
}

// `lightning-risk --report OUT FILE`: the report of an assessment file,
// for scripts, without a window or a display. 0 written, 1 written for a
// run that ends with an error, 2 nothing written.
int WriteReport(int argc, char** argv)
{
    if (argc != 4) {
        SayOnError("--report needs two files: lightning-risk --report OUT.pdf ASSESSMENT.lrisk");
        return 2;
    }
    // Nothing is shown: the fonts and the PDF writer need no display. Qt
    // sees no argument but the program's name, so that no file name is
    // ever taken for one of its options ("-platform", "-style").
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QGuiApplication application(qtArgc, qtArgv);
    ResetFloatingPoint();
    LoadRegionalMarks();
    try {
        const Assessment assessment = ReadRegularAssessmentFile(argv[3]);
        const RegionalMarks& marks = CurrentRegionalMarks();
        const ReportData data = BuildReportData(InputsUnder(assessment, marks), marks, assessment.details);
        WriteReportFile(argv[2], ComposeReport(data, ReportMetaNow()));
        if (data.result.failed) {
            SayOnError(data.result.error);
            return 1;
        }
        return 0;
    } catch (const std::exception& error) {
        SayOnError(error.what());
        return 2;
    }
}

} // namespace

int RunProgram(int& argc, char** argv, const std::function<void(MainWindow&)>& onShown)
{
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fwrite(HelpText.data(), 1, HelpText.size(), stdout);
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("lightning-risk %s\n", ProgramVersionText);
        return 0;
    }
    if (argc >= 2 && std::string_view(argv[1]) == "--report")
        return WriteReport(argc, argv);

    // 1. The floating-point environment. The faults it leaves unmasked are
    //    turned into errors by the checked arithmetic, so there is nothing
    //    further to install for that.
    ResetFloatingPoint();
    // 2. The regional marks, before anything reads or writes a number.
    LoadRegionalMarks();
    // 3. The application object: title, icon, the event-loop guard. Without
    //    a window system it cannot start, and says so plainly.
    std::optional<WindowSystemCheck> check(std::in_place);
    Application application(argc, argv);
    check.reset();
    try {
        // 4. The window, from its layout; being the only one, it is the
        //    main window, and closing it ends the loop.
        MainWindow window;
        window.show();
        // `lightning-risk FILE`: the assessment opens once the loop runs,
        // so that a bad file shows its error dialog over the window.
        if (argc == 2) {
            const std::string path = argv[1];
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
        return 1;
    }
}

} // namespace lightning
