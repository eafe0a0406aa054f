// Start-up to the first painted window, and peak memory, of the program:
//   LIGHTNING_LAUNCH_NS=$(date +%s%N) startup_probe program
// prints "program <milliseconds from launch to first paint> <peak RSS in KiB>"
// and ends. "startup_probe linked" prints "linked ..." for a bare Qt window
// with one label inside this same binary: with the program's libraries
// loaded, it parts what loading them costs from what the window costs;
// bare_qt_window, a program of its own, is the floor.
// scripts/measure-startup runs them side by side.

#include <string>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "FirstPaint.h"
#include "app/Program.h"
#include "ui/MainWindow.h"

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "program";
    if (mode == "program") {
        lightning::probe::FirstPaint* probe = nullptr;
        // The program sees only its own name, as when started bare: the
        // mode is this tool's, not a file for it to open.
        int programArgc = 1;
        const int code = lightning::RunProgram(programArgc, argv, [&](lightning::MainWindow& window) {
            probe = new lightning::probe::FirstPaint(&window, mode);
        });
        delete probe;
        return code;
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setFont(lightning::WindowFont(11));
    window.setWindowTitle(QStringLiteral("floor"));
    auto* label = new QLabel(QStringLiteral("73 de QX0ZZT"), &window);
    label->move(24, 8);
    window.move(192, 124);
    window.resize(527, 279);
    window.show();
    lightning::probe::FirstPaint probe(&window, "linked");
    return QApplication::exec();
}
