// What the window loads before its first paint, as the system's map of the
// process shows it: no image plug-in (the toolkit loads them all for any
// image it is asked to read without its format, and drawing the window
// needs none). The window runs in a child of the test, through the same
// start-up as main(), and reports once it has painted.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include <QBuffer>
#include <QEvent>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWindow>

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

// Reports once the window has painted, then closes it.
class FirstPaintReport : public QObject {
public:
    explicit FirstPaintReport(QWidget* window) : window_(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && !seen_ && widget != nullptr && widget->window() == window_) {
            seen_ = true;
            // Once the whole window has painted.
            QTimer::singleShot(0, window_, [this] { report(); });
        }
        return false;
    }

private:
    void report()
    {
        std::printf("painted: %d\n", MappedImagePlugins());
        // An image read with its format left to be found: what loads the
        // plug-ins, so that the count above can be seen to count them.
        QByteArray png;
        QBuffer buffer(&png);
        QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
        const bool read = !QImage::fromData(png).isNull();
        std::printf("read: %d %d\n", read ? 1 : 0, MappedImagePlugins());
        std::fflush(stdout);
        window_->windowHandle()->close();
    }

    QWidget* window_;
    bool seen_ = false;
};

int ChildMain(int argc, char** argv)
{
    FirstPaintReport* report = nullptr;
    int programArgc = 1;
    const int code = lightning::RunProgram(programArgc, argv, [&](lightning::MainWindow& window) {
        report = new FirstPaintReport(&window);
    });
    delete report;
    (void)argc;
    return code;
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
        return ChildMain(argc, argv);
    QCoreApplication application(argc, argv);
    StartupLoadsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartupLoadsTest.moc"
