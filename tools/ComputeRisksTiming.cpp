// The time from the Enter key to the last control updated, for one Compute
// Risks run of the worked example in the real window, over many runs:
//   compute_risks_timing [runs]
// Each run changes "Thunder Days" first (untimed), so that every figure is
// written anew. Prints the median, mean, 99th percentile and largest time.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include "app/Application.h"
#include "numtext/RegionalMarks.h"
#include "ui/MainWindow.h"

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(10, std::atoi(argv[1])) : 5000;
    lightning::Application app(argc, argv);
    lightning::SetRegionalMarks({.decimal = ".", .group = ","});
    lightning::MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    using lightning::Field;
    auto edit = [&](Field field) { return qobject_cast<QLineEdit*>(window.control(field)); };
    edit(Field::Density)->setText(QStringLiteral("0"));
    edit(Field::Length)->setText(QStringLiteral("10"));
    edit(Field::Width)->setText(QStringLiteral("10"));
    edit(Field::Height)->setText(QStringLiteral("5"));
    edit(Field::Height)->setFocus();

    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(runs));
    QElapsedTimer clock;
    for (int i = 0; i < runs; ++i) {
        edit(Field::ThunderDays)->setText(i % 2 == 0 ? QStringLiteral("30") : QStringLiteral("31"));
        clock.start();
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
        micros.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
        if (i % 64 == 0)
            QCoreApplication::processEvents(); // let paints through now and then
    }
    if (edit(Field::Ae)->text() != QStringLiteral("300.000"))
        return 1;
    std::sort(micros.begin(), micros.end());
    const double mean = std::accumulate(micros.begin(), micros.end(), 0.0) / static_cast<double>(micros.size());
    std::printf("runs %d  median %.1f us  mean %.1f us  p99 %.1f us  max %.1f us\n", runs,
                micros[micros.size() / 2], mean, micros[micros.size() * 99 / 100], micros.back());
    return 0;
}
