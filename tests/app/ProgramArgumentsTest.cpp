// The window program's command line as a shell hands it over: byte for
// byte, run in a folder of its own. `--report` runs the built program; the
// window runs as this test's own child, through the same start-up as
// main(), and prints what it shows before it closes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "FifoWriter.h"
#include "WorkedBuilding.h"
#include "app/Application.h"
#include "app/Program.h"
#include "calculator/Assessment.h"
#include "ui/AssessmentActions.h"
#include "ui/MainWindow.h"
#include "ui/WindowMenus.h"

extern char** environ;

namespace {

using lightning::TextField;

// Set in the environment of the window's child run.
constexpr const char* ChildVariable = "LIGHTNING_PROGRAM_ARGUMENTS_CHILD";

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The worked building, computed: 30 thunder days, 10 x 10 x 5.
std::string WorkedAssessment()
{
    lightning::Assessment worked = lightning::test::WorkedAssessment();
    worked.computed = true;
    return lightning::WriteAssessment(worked);
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names in `folder`, as bytes.
std::vector<std::string> Names(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray Shown(const std::vector<std::string>& names)
{
    QByteArray shown;
    for (const std::string& name : names)
        shown += QByteArray::fromStdString(name).toPercentEncoding("-.") + ' ';
    return shown;
}

struct Ran {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` (bytes, as a shell passes them) in the
// folder `where`, and waits for its end.
Ran Run(const std::string& program, const std::vector<std::string>& arguments, const std::filesystem::path& where,
        bool asChild = false)
{
    static QTemporaryDir streams;
    const std::string out = streams.filePath(QStringLiteral("out")).toStdString();
    const std::string err = streams.filePath(QStringLiteral("err")).toStdString();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
        variables.emplace_back(*variable);
    if (asChild)
        variables.push_back(std::string(ChildVariable) + "=1");
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, where.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    Ran ran;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (waitpid(child, &status, 0) == child && WIFEXITED(status))
            ran.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    ran.out = ReadBytes(out);
    ran.err = ReadBytes(err);
    return ran;
}

// The window's child run: the program as main() starts it, which prints
// each error it would show, then the window's fields, and closes.
int ChildMain(int argc, char** argv)
{
    return lightning::RunProgram(argc, argv, [](lightning::MainWindow& window) {
        static_cast<lightning::Application*>(QCoreApplication::instance())
            ->setErrorPresenter([](const std::string& message) { std::printf("error: %s\n", message.c_str()); });
        // Queued after the opening of the file argument, so it runs after it.
        QTimer::singleShot(0, &window, [&window] {
            std::printf("height: %s\n", std::string(window.face().text(TextField::Height)).c_str());
            std::printf("risk: %s\n", std::string(window.face().text(TextField::Risk)).c_str());
            std::printf("direction: %s\n", window.layoutDirection() == Qt::LeftToRight ? "ltr" : "rtl");
            std::fflush(stdout);
            // Ctrl+S writes back to the file opened, under its own name.
            if (!window.assessment().path().isEmpty())
                window.menus().action(lightning::Command::Save)->trigger();
            std::fflush(stdout);
            window.windowHandle()->close();
        });
    });
}

} // namespace

class ProgramArgumentsTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        where_ = folder_->path().toStdString();
    }

    // `--report` refuses a FIFO at once, though an assessment waits behind
    // it, and writes nothing.
    void the_report_refuses_a_fifo()
    {
        lightning::test::FifoWriter fifo((where_ / "fifo.lrisk").string(), WorkedAssessment());
        QVERIFY(fifo.made());
        const Ran ran = Run(WindowProgram, {"--report", "out.pdf", "fifo.lrisk"}, where_);
        QCOMPARE(ran.exitCode, 2);
        QVERIFY2(ran.err.ends_with("lightning-risk: fifo.lrisk: cannot be read: is not a regular file\n"),
                 ran.err.c_str());
        QVERIFY(!std::filesystem::exists(where_ / "out.pdf"));
    }

    // File names are bytes: one that is no UTF-8 is read and written
    // under exactly its own name, never one with U+FFFD in it.
    void the_report_keeps_a_names_bytes_data()
    {
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("starts");
        QTest::newRow("PDF") << QByteArray("r\xff.pdf") << QByteArray("%PDF-");
        QTest::newRow("HTML") << QByteArray("r\xff\xe9.HTML") << QByteArray("<!DOCTYPE html>");
    }
    void the_report_keeps_a_names_bytes()
    {
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, starts);
        const std::string assessment = "lat\xe9.lrisk";
        WriteBytes(where_ / assessment, WorkedAssessment());
        const Ran ran = Run(WindowProgram, {"--report", out.toStdString(), assessment}, where_);
        QVERIFY2(ran.exitCode == 0, ran.err.c_str());
        QCOMPARE(Shown(Names(where_)), Shown({assessment, out.toStdString()}));
        QVERIFY(ReadBytes(where_ / out.toStdString()).starts_with(starts.toStdString()));
    }

    // The window opens a file whose name is no UTF-8, and Ctrl+S writes
    // it back under the same name.
    void the_window_opens_a_name_that_is_no_utf8()
    {
        const std::string assessment = "lat\xe9.lrisk";
        // Blanks at the end that no save writes: a save is seen.
        const std::string typed = WorkedAssessment() + "  \n\n";
        WriteBytes(where_ / assessment, typed);
        const Ran ran = Run(SelfProgram(), {assessment}, where_, true);
        QCOMPARE(ran.exitCode, 0);
        QVERIFY2(ran.out.find("error") == std::string::npos, ran.out.c_str());
        QVERIFY2(ran.out.find("height: 5\n") != std::string::npos, ran.out.c_str());
        QVERIFY2(ran.out.find("risk: 0.00001415\n") != std::string::npos ||
                     ran.out.find("risk: 0,00001415\n") != std::string::npos,
                 ran.out.c_str());
        QCOMPARE(Shown(Names(where_)), Shown({assessment}));
        const std::string saved = ReadBytes(where_ / assessment);
        QVERIFY(saved != typed);
        QCOMPARE(lightning::ReadAssessment(saved).inputs[TextField::Height], std::string("5"));
    }

    // Every argument is the program's: a file named like a toolkit option
    // opens as a file, before and after --, and the layout stays as it is.
    void a_file_named_like_a_toolkit_option_is_a_file_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("-platform") << QByteArrayList{"-platform"} << QByteArray("-platform");
        QTest::newRow("-reverse") << QByteArrayList{"-reverse"} << QByteArray("-reverse");
        QTest::newRow("-- -reverse") << QByteArrayList{"--", "-reverse"} << QByteArray("-reverse");
        QTest::newRow("-- --help") << QByteArrayList{"--", "--help"} << QByteArray("--help");
        QTest::newRow("-style after --") << QByteArrayList{"--", "-style"} << QByteArray("-style");
    }
    void a_file_named_like_a_toolkit_option_is_a_file()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArray, file);
        WriteBytes(where_ / file.toStdString(), WorkedAssessment());
        std::vector<std::string> given;
        for (const QByteArray& argument : arguments)
            given.push_back(argument.toStdString());
        const Ran ran = Run(SelfProgram(), given, where_, true);
        QCOMPARE(ran.exitCode, 0);
        QVERIFY2(ran.out.find("error") == std::string::npos, ran.out.c_str());
        QVERIFY2(ran.out.find("height: 5\n") != std::string::npos, ran.out.c_str());
        QVERIFY2(ran.out.find("direction: ltr\n") != std::string::npos, ran.out.c_str());
    }

    // Wrong arguments are refused with a message and exit code 2, before
    // any window shows.
    void wrong_arguments_are_refused_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("an unknown long option")
            << QByteArrayList{"--frobnicate"}
            << QByteArray("unknown option \"--frobnicate\" (lightning-risk --help lists them)");
        QTest::newRow("a toolkit option with no file of its name")
            << QByteArrayList{"-platform", "offscreen"}
            << QByteArray("\"-platform\" is no option and names no file (put -- before a file whose name begins "
                          "with \"-\")");
        QTest::newRow("two files") << QByteArrayList{"a.lrisk", "b.lrisk"}
                                   << QByteArray("the window opens one FILE at most, not 2");
        QTest::newRow("--report with one file")
            << QByteArrayList{"--report", "out.pdf"}
            << QByteArray("--report needs two files: lightning-risk --report OUT.pdf ASSESSMENT.lrisk");
        QTest::newRow("--report with three files")
            << QByteArrayList{"--report", "out.pdf", "a.lrisk", "b.lrisk"}
            << QByteArray("--report takes two files only: lightning-risk --report OUT.pdf ASSESSMENT.lrisk");
    }
    void wrong_arguments_are_refused()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArray, said);
        for (const char* name : {"a.lrisk", "b.lrisk"})
            WriteBytes(where_ / name, WorkedAssessment());
        std::vector<std::string> given;
        for (const QByteArray& argument : arguments)
            given.push_back(argument.toStdString());
        const Ran ran = Run(SelfProgram(), given, where_, true);
        QCOMPARE(ran.exitCode, 2);
        QVERIFY2(ran.err.ends_with("lightning-risk: " + said.toStdString() + "\n"), ran.err.c_str());
        QVERIFY2(ran.out.empty(), ran.out.c_str());
        QCOMPARE(Shown(Names(where_)), Shown({"a.lrisk", "b.lrisk"}));
    }

    // `--report OUT FILE` with OUT the assessment itself, by any name:
    // refused before anything is written, the assessment kept.
    void the_report_never_replaces_its_assessment_data()
    {
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("the same name") << QByteArray("a.lrisk");
        QTest::newRow("another spelling") << QByteArray("./sub/../a.lrisk");
        QTest::newRow("a symbolic link") << QByteArray("link.lrisk");
        QTest::newRow("a hard link") << QByteArray("hard.lrisk");
    }
    void the_report_never_replaces_its_assessment()
    {
        QFETCH(QByteArray, out);
        const std::string assessment = WorkedAssessment();
        WriteBytes(where_ / "a.lrisk", assessment);
        std::filesystem::create_directory(where_ / "sub");
        std::filesystem::create_symlink("a.lrisk", where_ / "link.lrisk");
        std::filesystem::create_hard_link(where_ / "a.lrisk", where_ / "hard.lrisk");
        const std::vector<std::string> before = Names(where_);
        const Ran ran = Run(WindowProgram, {"--report", out.toStdString(), "a.lrisk"}, where_);
        QCOMPARE(ran.exitCode, 2);
        const std::string said = "lightning-risk: --report: the output \"" + out.toStdString() +
                                 "\" is the assessment file \"a.lrisk\", which writing the report would replace; "
                                 "name another file\n";
        QVERIFY2(ran.err.ends_with(said), ran.err.c_str());
        QCOMPARE(ReadBytes(where_ / "a.lrisk"), assessment);
        QVERIFY(std::filesystem::is_symlink(where_ / "link.lrisk"));
        QCOMPARE(Shown(Names(where_)), Shown(before));
    }

    // `--report` writes files only: a device as OUT is refused.
    void the_report_writes_no_device()
    {
        WriteBytes(where_ / "a.lrisk", WorkedAssessment());
        const Ran ran = Run(WindowProgram, {"--report", "/dev/null", "a.lrisk"}, where_);
        QCOMPARE(ran.exitCode, 2);
        QVERIFY2(ran.err.ends_with("lightning-risk: cannot write \"/dev/null\": is not a regular file\n"),
                 ran.err.c_str());
    }

private:
    static std::string SelfProgram() { return std::filesystem::read_symlink("/proc/self/exe").native(); }

    const std::string WindowProgram = LIGHTNING_WINDOW_PROGRAM;
    std::unique_ptr<QTemporaryDir> folder_;
    std::filesystem::path where_;
};

int main(int argc, char** argv)
{
    if (std::getenv(ChildVariable) != nullptr)
        return ChildMain(argc, argv);
    QCoreApplication application(argc, argv);
    ProgramArgumentsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ProgramArgumentsTest.moc"
