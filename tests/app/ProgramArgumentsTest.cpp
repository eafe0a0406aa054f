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

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "FifoWriter.h"
#include "app/Application.h"
#include "app/Program.h"
#include "calculator/Assessment.h"
#include "ui/AssessmentActions.h"
#include "ui/MainWindow.h"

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
    lightning::Assessment worked;
    worked.inputs[TextField::ThunderDays] = "30";
    worked.inputs[TextField::Length] = "10";
    worked.inputs[TextField::Width] = "10";
    worked.inputs[TextField::Height] = "5";
    worked.computed = true;
    return lightning::WriteAssessment(worked);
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

private:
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
