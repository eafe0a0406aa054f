// The window appears whatever the session bus and the font configuration
// are: a bus that takes the connection and never answers (a socket nobody
// reads, a real daemon stopped with SIGSTOP), and a FONTCONFIG_FILE or a
// FONTCONFIG_PATH naming a pipe or /dev/zero, each of which leaves a bare Qt
// window waiting forever. The window runs in a child of the test, through
// the same start-up as main(), and reports once it has painted; stderr says
// in one line what the start-up left out. A child that has not painted
// within a minute is one left waiting: nothing else takes that long.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <sys/stat.h>

#include "FirstPaint.h"
#include "app/Program.h"
#include "ui/MainWindow.h"

namespace {

constexpr const char* ChildVariable = "LIGHTNING_STARTUP_WAITS_CHILD";
// Far beyond any start-up, even on a loaded machine: only a child left
// waiting reaches it.
constexpr int HangBound = 60000;

int ChildMain(char** argv)
{
    std::unique_ptr<lightning::probe::FirstPaintWatch> watch;
    int programArgc = 1;
    return lightning::RunProgram(programArgc, argv, [&](lightning::MainWindow& window) {
        watch = std::make_unique<lightning::probe::FirstPaintWatch>(&window, [&window] {
            std::printf("painted\n");
            std::fflush(stdout);
            window.windowHandle()->close();
        });
    });
}

// A real session bus daemon of the test's own, on a socket in `folder`.
class BusDaemon {
public:
    explicit BusDaemon(const QString& folder)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty())
            return;
        process_.setProgram(program);
        process_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                               QStringLiteral("--address=unix:path=") + folder + QStringLiteral("/bus")});
        process_.start();
        // It prints its address once it listens.
        while (process_.waitForReadyRead(HangBound) && !process_.canReadLine()) {
        }
        if (process_.canReadLine())
            address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~BusDaemon()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(process_.processId()), SIGCONT);
        process_.kill();
        process_.waitForFinished(HangBound);
    }
    BusDaemon(const BusDaemon&) = delete;
    BusDaemon& operator=(const BusDaemon&) = delete;

    const QString& address() const { return address_; }
    void stop() { ::kill(static_cast<pid_t>(process_.processId()), SIGSTOP); }

private:
    QProcess process_;
    QString address_;
};

} // namespace

class StartupWaitsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder_;

    // The window's child, with the session bus and the font configuration
    // given; returns its stderr once it has painted and ended.
    std::optional<QString> runWindow(const QString& bus, const QString& fontFile, const QString& fontPath,
                                     const QString& desktop = QString())
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "FONTCONFIG_FILE", "FONTCONFIG_PATH",
                                 "FONTCONFIG_SYSROOT", "XDG_RUNTIME_DIR", "XDG_CURRENT_DESKTOP", "QT_IM_MODULE"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        // The desktop picks the toolkit's theme, which looks on the bus for a
        // global menu when the menu bar is made.
        if (!desktop.isEmpty())
            environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
        if (!fontFile.isEmpty())
            environment.insert(QStringLiteral("FONTCONFIG_FILE"), fontFile);
        if (!fontPath.isEmpty())
            environment.insert(QStringLiteral("FONTCONFIG_PATH"), fontPath);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        if (!child.waitForFinished(HangBound)) {
            child.kill();
            child.waitForFinished(HangBound);
            return std::nullopt;
        }
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QString err = QString::fromUtf8(child.readAllStandardError());
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || out != QStringLiteral("painted\n"))
            return QStringLiteral("no paint: ") + out + err;
        return err;
    }

    // The lines of `err` that are the program's own.
    static QStringList ownLines(const QString& err)
    {
        QStringList own;
        for (const QString& line : err.split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(QStringLiteral("lightning-risk: ")))
                own << line;
        }
        return own;
    }

    void checkOneLine(const std::optional<QString>& err, const QString& says)
    {
        QVERIFY2(err.has_value(), "the window did not appear within a minute: the start-up waits");
        QVERIFY2(!err->startsWith(QStringLiteral("no paint: ")), qPrintable(*err));
        const QStringList own = ownLines(*err);
        QVERIFY2(own.size() == (says.isEmpty() ? 0 : 1), qPrintable(*err));
        if (!says.isEmpty())
            QVERIFY2(own.front().contains(says), qPrintable(*err));
    }

private slots:
    void initTestCase() { QVERIFY(folder_.isValid()); }

    void a_silent_session_bus_is_left_out_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::newRow("no desktop named") << QString();
        QTest::newRow("GNOME") << QStringLiteral("GNOME");
    }

    void a_silent_session_bus_is_left_out()
    {
        QFETCH(QString, desktop);
        // Listens and never accepts: the kernel takes the connection, and
        // nothing ever answers it.
        QLocalServer silent;
        silent.setSocketOptions(QLocalServer::UserAccessOption);
        QVERIFY(silent.listen(folder_.filePath(QStringLiteral("silent-") + (desktop.isEmpty() ? QStringLiteral("none") : desktop))));
        checkOneLine(runWindow(QStringLiteral("unix:path=") + silent.fullServerName(), {}, {}, desktop),
                     QStringLiteral("did not answer within a second"));
    }

    void a_stopped_bus_daemon_is_left_out_and_a_running_one_is_used()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        BusDaemon daemon(folder.path());
        if (daemon.address().isEmpty())
            QSKIP("No dbus-daemon here to run a session bus with.");
        // Answering: the window uses it and says nothing.
        checkOneLine(runWindow(daemon.address(), {}, {}), QString());
        daemon.stop();
        checkOneLine(runWindow(daemon.address(), {}, {}), QStringLiteral("did not answer within a second"));
    }

    void an_endless_font_configuration_is_left_out_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("says");
        const QString fifo = folder_.filePath(QStringLiteral("fifo.conf"));
        QVERIFY(::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0);
        // A folder of FONTCONFIG_PATH whose fonts.conf is a pipe.
        QVERIFY(QDir(folder_.path()).mkpath(QStringLiteral("path")));
        QVERIFY(::mkfifo(folder_.filePath(QStringLiteral("path/fonts.conf")).toLocal8Bit().constData(), 0600) == 0);
        QTest::newRow("FONTCONFIG_FILE /dev/zero") << QStringLiteral("/dev/zero") << QString()
                                                    << QStringLiteral("FONTCONFIG_FILE \"/dev/zero\" names no regular file");
        QTest::newRow("FONTCONFIG_FILE a pipe") << fifo << QString() << QStringLiteral("FONTCONFIG_FILE \"") + fifo;
        QTest::newRow("FONTCONFIG_PATH holding a pipe") << QString() << folder_.filePath(QStringLiteral("path"))
                                                        << QStringLiteral("FONTCONFIG_PATH \"");
        QTest::newRow("FONTCONFIG_FILE the system's own") << QStringLiteral("fonts.conf") << QString() << QString();
    }

    void an_endless_font_configuration_is_left_out()
    {
        QFETCH(QString, file);
        QFETCH(QString, path);
        QFETCH(QString, says);
        checkOneLine(runWindow(QStringLiteral("unix:path=/dev/null"), file, path), says);
    }

    // The report reads fonts too, with no window: the same configuration
    // is left out, and the report is written.
    void the_report_is_written_with_an_endless_font_configuration()
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("FONTCONFIG_PATH"));
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), QStringLiteral("/dev/zero"));
        program.setProcessEnvironment(environment);
        const QString out = folder_.filePath(QStringLiteral("report.pdf"));
        program.start(QStringLiteral(LIGHTNING_WINDOW_PROGRAM),
                      {QStringLiteral("--report"), out, QStringLiteral(LIGHTNING_EXAMPLE_ASSESSMENT)});
        QVERIFY2(program.waitForFinished(HangBound), "the report was not written within a minute: it waits");
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0, qPrintable(err));
        QVERIFY(QFileInfo(out).size() > 0);
        const QStringList own = ownLines(err);
        QVERIFY2(own.size() == 1 && own.front().contains(QStringLiteral("FONTCONFIG_FILE \"/dev/zero\"")), qPrintable(err));
    }
};

int main(int argc, char** argv)
{
    if (std::getenv(ChildVariable) != nullptr)
        return ChildMain(argv);
    QCoreApplication application(argc, argv);
    StartupWaitsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartupWaitsTest.moc"
