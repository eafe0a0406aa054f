// The whole program started under a locale whose decimal mark is a digit:
// the window takes it as a failed query of the regional settings and
// reads and writes with the fallbacks "." and ",", so that the start
// density shows as "0.0" (not "010") and the worked example computes.

#include <cstdio>
#include <cstdlib>

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "MadeLocales.h"
#include "app/Program.h"
#include "ui/MainWindow.h"

int main(int argc, char** argv)
{
    lightning::test::MadeLocales made;
    made.make("xx_DIGIT.UTF-8", U'1', U'.');
    setenv("LOCPATH", made.folder().c_str(), 1);
    setenv("LC_ALL", "xx_DIGIT.UTF-8", 1);

    QString startDensity, density, thunderDays;
    const int exitCode = lightning::RunProgram(argc, argv, [&](lightning::MainWindow& window) {
        QTimer::singleShot(100, &window, [&] {
            using lightning::Field;
            const auto edit = [&](Field field) { return qobject_cast<QLineEdit*>(window.control(field)); };
            startDensity = edit(Field::Density)->text();
            for (const auto& [field, text] : {std::pair{Field::ThunderDays, "30"}, std::pair{Field::Length, "10"},
                                              std::pair{Field::Width, "10"}, std::pair{Field::Height, "5"}}) {
                edit(field)->setFocus();
                edit(field)->selectAll();
                QTest::keyClicks(edit(field), QString::fromLatin1(text));
            }
            QTest::keyClick(window.windowHandle(), Qt::Key_Return);
            density = edit(Field::Density)->text();
            thunderDays = edit(Field::ThunderDays)->text();
            window.windowHandle()->close();
        });
    });
    std::printf("exit code %d, start density \"%s\", density \"%s\", thunder days \"%s\"\n", exitCode,
                qPrintable(startDensity), qPrintable(density), qPrintable(thunderDays));
    return exitCode == 0 && startDensity == "0.0" && density == "2.808" && thunderDays == "30" ? 0 : 1;
}
