// Starts the program as a user would, optionally types the worked example
// and presses Enter, then saves a picture of the window:
//   window_screenshot start docs/screenshot-start.png
//   window_screenshot worked docs/screenshot-worked.png
// Run it under an X server (scripts/screenshot uses Xvfb).

#include <cstdio>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include "app/Program.h"
#include "numtext/RegionalMarks.h"
#include "ui/MainWindow.h"

namespace {

void Type(lightning::MainWindow& window, lightning::Field field, const char* text)
{
    auto* edit = qobject_cast<QLineEdit*>(window.control(field));
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(text));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s start|worked FILE.png\n", argv[0]);
        return 2;
    }
    const std::string scene = argv[1];
    const QString file = QString::fromLocal8Bit(argv[2]);
    int status = 1;
    // The program sees only its own name: the scene and file are this
    // tool's, and it would take them for an assessment to open.
    int programArgc = 1;
    const int exitCode = lightning::RunProgram(programArgc, argv, [&](lightning::MainWindow& window) {
        QTimer::singleShot(300, &window, [&] {
            if (scene == "worked") {
                lightning::SetRegionalMarks({.decimal = ".", .group = ","});
                using lightning::Field;
                Type(window, Field::ThunderDays, "30");
                Type(window, Field::Density, "0");
                Type(window, Field::Length, "10");
                Type(window, Field::Width, "10");
                Type(window, Field::Height, "5");
                QTest::keyClick(window.control(Field::Height), Qt::Key_Return);
            }
            QTimer::singleShot(300, &window, [&] {
                status = window.grab().save(file) ? 0 : 1;
                window.close();
            });
        });
    });
    return exitCode != 0 ? exitCode : status;
}
