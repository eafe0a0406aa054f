// The program started where no window system can be reached: it says what
// is missing, points to the command line, and ends with exit code 1
// instead of the toolkit's abort.

#include <QProcess>
#include <QTest>

#include "app/WindowSystemCheck.h"

// Starts the real window program as a child process under environments with no usable window
// system, and checks its error text and exit code. The data function supplies a platform, a
// display and the expected message for each run. A second test calls the message function
// directly, covering unset, empty and Wayland values without starting a process.
class NoDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void says_what_is_missing_and_exits_1_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("said");
        const QString cli = "lightning-risk-cli computes the same figures without a display (lightning-risk-cli --help).\n";
        QTest::newRow("DISPLAY not set")
            << "" << "" << "lightning-risk: no display to show the window on: DISPLAY is not set.\n" + cli;
        QTest::newRow("a display that cannot be reached")
            << "" << ":4711"
            << "lightning-risk: the display \":4711\" cannot be reached, so the window cannot be shown.\n" + cli;
        // The escape byte goes in raw through DISPLAY and must come back as the four visible
        // characters \x1b.
        QTest::newRow("a display name with an escape")
            << "xcb" << ":9\x1b[2J"
            << "lightning-risk: the display \":9\\x1b[2J\" cannot be reached, so the window cannot be shown.\n" + cli;
        // A display is set here, yet the message must blame the platform.
        QTest::newRow("a platform that does not exist")
            << "nowhere" << ":0"
            << "lightning-risk: the window system could not be started (Qt platform \"nowhere\"), so the window "
               "cannot be shown.\n" + cli;
    }

    void says_what_is_missing_and_exits_1()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, said);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The tester's own session would otherwise reach the child and could let its window open.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        // An empty column leaves the variable unset, which differs from setting it to an empty
        // string.
        if (!platform.isEmpty())
            environment.insert("QT_QPA_PLATFORM", platform);
        if (!display.isEmpty())
            environment.insert("DISPLAY", display);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(LIGHTNING_WINDOW_PROGRAM), {});
        // This also fails when the program could not be started at all.
        QVERIFY(program.waitForFinished(30000));
        const QString err = QString::fromUtf8(program.readAllStandardError());
        // An abort would count as CrashExit, so this is checked before the exit code.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        // Only the end is compared, so other output may come before the message.
        QVERIFY2(err.endsWith(said), qPrintable(err));
        // The word comes from Qt's own fatal message about platform plugins.
        QVERIFY2(!err.contains("Reinstalling"), qPrintable(err));
        QVERIFY2(!err.contains('\x1b'), "no raw escape reaches the terminal");
    }

    void the_message_is_made_from_the_environment()
    {
        const std::string unset = lightning::NoWindowSystemMessage(nullptr, nullptr, nullptr);
        // Only the first line is compared; the pointer to the command line follows it.
        QCOMPARE(QString::fromStdString(unset.substr(0, unset.find('\n'))),
                 "lightning-risk: no display to show the window on: DISPLAY is not set.");
        // Empty values count as unset ones.
        QCOMPARE(lightning::NoWindowSystemMessage("", "", ""), unset);
        const std::string wayland = lightning::NoWindowSystemMessage(nullptr, nullptr, "wayland-0");
        QCOMPARE(QString::fromStdString(wayland.substr(0, wayland.find('\n'))),
                 "lightning-risk: the window system could not be started (Qt platform \"xcb\"), so the window "
                 "cannot be shown.");
    }
};

// The guiless main creates no GUI application, so the test itself runs without a display.
QTEST_GUILESS_MAIN(NoDisplayTest)
#include "NoDisplayTest.moc"
