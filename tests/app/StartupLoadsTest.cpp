// What the window loads before its first paint, as the system's map of the
// process shows it: no image plug-in (the toolkit loads them all for any
// image it is asked to read without its format, and drawing the window
// needs none). The window runs in a child of the test, through the same
// start-up as main(), and reports once it has painted.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include "FirstPaint.h"
#include "app/Program.h"
#include "ui/MainWindow.h"

namespace {

constexpr const char* ChildVariable = "LIGHTNING_STARTUP_LOADS_CHILD";

// The image plug-ins mapped into this process.
int MappedImagePlugins()
{
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> plugins;
    for (std::string line; std::getline(maps, line);) {
        if (const auto at = line.find("/imageformats/"); at != std::string::npos)
            plugins.insert(line.substr(at));
    }
    return static_cast<int>(plugins.size());
}

// Once the window has painted: the plug-ins mapped then, and after an
// image is read with its format left to be found, which loads them, so
// that the count can be seen to count them. Then the window closes.
void Report(QWidget& window)
{
    std::printf("painted: %d\n", MappedImagePlugins());
    QByteArray png;
    QBuffer buffer(&png);
    QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
    const bool read = !QImage::fromData(png).isNull();
    std::printf("read: %d %d\n", read ? 1 : 0, MappedImagePlugins());
    std::fflush(stdout);
    window.windowHandle()->close();
}

int ChildMain(char** argv)
{
    std::unique_ptr<lightning::probe::FirstPaintWatch> watch;
    // The program sees only its own name, as when started bare.
    int programArgc = 1;
    return lightning::RunProgram(programArgc, argv, [&](lightning::MainWindow& window) {
        watch = std::make_unique<lightning::probe::FirstPaintWatch>(&window, [&window] { Report(window); });
    });
}

} // namespace

class StartupLoadsTest : public QObject {
    Q_OBJECT

private slots:
    void the_window_paints_without_image_plugins()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(QString::fromUtf8(child.readAllStandardError())));
        const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0] == QStringLiteral("painted: 0"), qPrintable(out));
        QVERIFY2(lines[1].startsWith(QStringLiteral("read: 1 ")), qPrintable(out));
        if (lines[1] == QStringLiteral("read: 1 0"))
            QSKIP("No image plug-in is installed here: none could have been loaded.");
    }
};

int main(int argc, char** argv)
{
    if (std::getenv(ChildVariable) != nullptr)
        return ChildMain(argv);
    QCoreApplication application(argc, argv);
    StartupLoadsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartupLoadsTest.moc"
