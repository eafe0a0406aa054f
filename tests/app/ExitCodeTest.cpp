// The whole program, started as main() starts it: closing its window the
// way the desktop's close box does ends it at once with exit code 0, after
// an error was shown and dismissed on the way.

#include <cstdio>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/Program.h"
#include "numtext/RegionalMarks.h"
#include "ui/MainWindow.h"

int main(int argc, char** argv)
{
    bool dialogSeen = false;
    bool stillOpenAfterDialog = false;
    const int exitCode = lightning::RunProgram(argc, argv, [&](lightning::MainWindow& window) {
        QTimer::singleShot(100, &window, [&] {
            // "Length" is no number: the dialog comes, OK closes it.
            lightning::SetRegionalMarks({.decimal = ".", .group = ","});
            qobject_cast<QLineEdit*>(window.control(lightning::Field::Density))->setText(QStringLiteral("2.5"));
            qobject_cast<QLineEdit*>(window.control(lightning::Field::Length))->setText(QStringLiteral("x"));
            QTimer::singleShot(100, &window, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    dialogSeen = true;
                    box->button(QMessageBox::Ok)->click();
                }
            });
            QTest::keyClick(window.windowHandle(), Qt::Key_Return);
            stillOpenAfterDialog = window.isVisible();
            // The close box asks the window to close through the platform.
            window.windowHandle()->close();
        });
    });
    std::printf("exit code %d, dialog seen %d, window open after the dialog %d\n", exitCode, dialogSeen,
                stillOpenAfterDialog);
    return exitCode == 0 && dialogSeen && stillOpenAfterDialog ? 0 : 1;
}
