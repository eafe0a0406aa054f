// The files the program writes against a hostile folder: links that name
// nothing yet, pipes that nothing reads, and a report whose last file cannot
// be written.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "TestSupport.h"

namespace lightning::cli::test {
namespace {

const std::string UsageHint = "(lightning-risk-cli --help shows the options)\n";
const std::vector<std::string> Worked = {"--thunder-days", "30", "--length", "10", "--width", "10", "--height", "5"};

std::vector<std::string> With(std::vector<std::string> arguments, const std::vector<std::string>& more)
{
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

bool IsLink(const std::string& path)
{
    struct stat status{};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// A saved assessment of the worked building at `path`.
void SaveWorked(const std::string& path)
{
    const Outcome saved = RunProgram(With({"compute", "--save", path}, Worked));
    ASSERT_EQ(saved.code, 0) << saved.err;
}

TEST(Writing, a_dangling_link_is_followed_to_the_file_it_names_which_is_created)
{
    for (const std::string option : {"--save", "-o"}) {
        SCOPED_TRACE(option);
        TemporaryFolder folder;
        const std::string dangling = folder.file("dangling.lrisk");
        ASSERT_EQ(::symlink("nowhere.lrisk", dangling.c_str()), 0);
        ASSERT_EQ(::symlink("dangling.lrisk", folder.file("twice.lrisk").c_str()), 0);
        const Outcome outcome = RunProgram(With({"compute", option, folder.file("twice.lrisk")}, Worked));
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_TRUE(IsLink(dangling) && IsLink(folder.file("twice.lrisk"))) << "the links stay links";
        EXPECT_NE(ReadWholeFile(folder.file("nowhere.lrisk")).find("\"70,649\""), std::string::npos)
            << "the file they name is created";
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"dangling.lrisk", "nowhere.lrisk", "twice.lrisk"}));
    }
}

TEST(Writing, a_pipe_that_nothing_reads_is_refused_at_once)
{
    TemporaryFolder folder;
    const std::string pipe = folder.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A wait for a reader would hang here until the test's time limit.
    for (const std::string option : {"--save", "-o"}) {
        SCOPED_TRACE(option);
        const Outcome outcome = RunProgram(With({"compute", option, pipe}, Worked));
        EXPECT_EQ(outcome.code, 2);
        EXPECT_EQ(outcome.err, "lightning-risk-cli: cannot write \"" + pipe + "\": it is a pipe that no program is reading\n");
    }
    EXPECT_EQ(folder.names(), std::vector<std::string>{"pipe"});
}

// The program run with files limited to `limit` bytes and SIGXFSZ ignored,
// so that a write past the limit fails as a full disk would.
Outcome RunWithFileSizeLimit(const std::vector<std::string>& arguments, rlim_t limit, const std::string& folder)
{
    std::vector<std::string> texts{LIGHTNING_CLI_PROGRAM};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const std::string outPath = folder + "/stdout", errPath = folder + "/stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(127);
        const rlimit sizes{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &sizes);
        ::signal(SIGXFSZ, SIG_IGN);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            break;
    Outcome outcome;
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = ReadWholeFile(outPath);
    outcome.err = ReadWholeFile(errPath);
    return outcome;
}

TEST(Writing, a_markdown_report_whose_text_cannot_be_written_leaves_every_old_file)
{
    TemporaryFolder folder, logs, sizes;
    // Notes long enough that the report's text is larger than either
    // picture: a limit that lets the pictures through stops the text.
    const std::string a = folder.file("a.lrisk");
    SaveWorked(a);
    nlohmann::ordered_json assessment = nlohmann::ordered_json::parse(ReadWholeFile(a));
    assessment["details"]["notes"] = std::string(40000, 'n');
    WriteWholeFile(a, assessment.dump(2));

    const Outcome full = RunProgram({"report", "--format", "md", "--from", a, "-o", sizes.file("r.md")});
    ASSERT_EQ(full.code, 0) << full.err;
    const rlim_t limit = std::max(ReadWholeFile(sizes.file("r-activity.svg")).size(),
                                  ReadWholeFile(sizes.file("r-choices.svg")).size()) + 1;
    ASSERT_GT(ReadWholeFile(sizes.file("r.md")).size(), limit) << "the text is the file past the limit";

    const std::vector<std::string> names = {"r-activity.svg", "r-choices.svg", "r.md"};
    for (const std::string& name : names)
        WriteWholeFile(folder.file(name), "old " + name);
    const std::vector<std::string> before = folder.names();
    const Outcome outcome =
        RunWithFileSizeLimit({"report", "--format", "md", "--from", a, "-o", folder.file("r.md")}, limit, logs.path());
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.err, "lightning-risk-cli: cannot write \"" + folder.file("r.md") + "\": File too large\n");
    for (const std::string& name : names)
        EXPECT_EQ(ReadWholeFile(folder.file(name)), "old " + name) << "no file of the report changes";
    EXPECT_EQ(folder.names(), before);
}

} // namespace
} // namespace lightning::cli::test
