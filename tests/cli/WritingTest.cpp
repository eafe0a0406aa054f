// The files the program writes against a hostile folder: outputs that land
// on the file a command reads or on one another, links that name nothing
// yet, pipes that nothing reads, a report whose last file cannot be written,
// and an assessment that cannot be saved.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <nlohmann/json.hpp>

#include "TestSupport.h"

namespace lightning::cli::test {
namespace {

const std::string UsageHint = "(lightning-risk-cli --help shows the options)\n";
const std::vector<std::string> Worked = WorkedOptions();

#ifndef _WIN32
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
#endif

// Names up to the 255 characters a name may have, the longest ones
// especially, are written by `compute --save` and `-o`, new and over a file
// that is there, with nothing left beside them; one of 256 is refused as
// too long, on both systems.
TEST(Writing, names_as_long_as_the_system_takes_are_written_and_a_longer_one_is_refused_as_such)
{
    for (const std::size_t length : std::vector<std::size_t>{8, 100, 200, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 256}) {
        SCOPED_TRACE("names of " + std::to_string(length) + " characters");
        TemporaryFolder folder;
        // "sssss.lrisk" and "ooooo.txt", each `length` long.
        const std::string save = std::string(length - 6, 's') + ".lrisk";
        const std::string output = std::string(length - 4, 'o') + ".txt";
        std::vector<std::string> arguments = Worked;
        arguments.insert(arguments.begin(), "compute");
        for (const std::string& more : {std::string("--save"), folder.file(save), std::string("-o"), folder.file(output)})
            arguments.push_back(more);
        for (const bool over : {false, true}) {
            SCOPED_TRACE(over ? "over a file that is there" : "a new file");
            if (over && length <= 255) {
                WriteWholeFile(folder.file(save), "old\n");
                WriteWholeFile(folder.file(output), "old\n");
            }
            const Outcome outcome = RunProgram(arguments);
            if (length <= 255) {
                EXPECT_EQ(outcome.code, 0) << outcome.err;
                EXPECT_EQ(outcome.err, "");
                EXPECT_NE(ReadWholeFile(folder.file(save)).find("\"inputs\""), std::string::npos);
                EXPECT_NE(ReadWholeFile(folder.file(output)).find("Risk"), std::string::npos);
                EXPECT_EQ(folder.names(), (std::vector<std::string>{output, save})) << "nothing beside them";
            } else {
                EXPECT_EQ(outcome.code, 2);
                // The first file written is refused, for its name's length.
                EXPECT_NE(outcome.err.find("cannot write \""), std::string::npos) << outcome.err;
#ifdef _WIN32
                EXPECT_NE(outcome.err.find("the name is too long: 256 characters, where the file system allows 255"),
                          std::string::npos)
                    << outcome.err;
#else
                EXPECT_NE(outcome.err.find("File name too long"), std::string::npos) << outcome.err;
#endif
                EXPECT_TRUE(folder.names().empty());
            }
        }
    }
}

// Symbolic links, FIFOs and file size limits are POSIX: on Windows a link
// needs a privilege the tests do not have, and there is no FIFO in a folder
// nor a per-process file size limit. tests/windows has what Windows has.
#ifndef _WIN32
TEST(Writing, a_file_a_command_writes_never_lands_on_its_from_file_or_on_another_it_writes)
{
    TemporaryFolder folder;
    const std::string a = folder.file("a.lrisk");
    SaveWorked(a);
    const std::string assessment = ReadWholeFile(a);
    ASSERT_EQ(::symlink("a.lrisk", folder.file("link.lrisk").c_str()), 0);
    WriteWholeFile(folder.file("out.txt"), "old\n");
    // Pictures of a Markdown report that are other files by other names.
    ASSERT_EQ(::symlink("a.lrisk", folder.file("f-activity.svg").c_str()), 0);
    ASSERT_EQ(::symlink("o.md", folder.file("o-choices.svg").c_str()), 0);
    WriteWholeFile(folder.file("p-choices.svg"), "old\n");
    ASSERT_EQ(::symlink("p-choices.svg", folder.file("p-activity.svg").c_str()), 0);
    const std::vector<std::string> before = folder.names();

    const auto isFrom = [](const std::string& command, const std::string& role, const std::string& path) {
        return command + ": " + role + " \"" + path + "\" is the --from file, which writing it would replace; name another file";
    };
    const auto oneFile = [](const std::string& command, const std::string& first, const std::string& second) {
        return command + ": " + first + " and " + second + " are one file; name two files";
    };
    const std::string dotA = folder.path() + "/./a.lrisk", link = folder.file("link.lrisk");
    const struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string err; // after "lightning-risk-cli: "
    } cases[] = {
        {"report onto its assessment", {"report", "--from", a, "-o", a}, isFrom("report", "the output", a)},
        {"report onto a link to it", {"report", "--from", a, "-o", link}, isFrom("report", "the output", link)},
        {"report as Markdown onto it", {"report", "--format", "md", "--from", link, "-o", a},
         isFrom("report", "the output", a)},
        {"a picture onto the assessment", {"report", "--format", "md", "--from", a, "-o", folder.file("f.md")},
         isFrom("report", "the picture", folder.file("f-activity.svg"))},
        {"compute onto another spelling", {"compute", "--from", a, "--output", dotA},
         isFrom("compute", "the output", dotA)},
        {"sweep onto it", {"sweep", "--from", a, "-o", a}, isFrom("sweep", "the output", a)},
        {"compute's output onto it, saved there too", {"compute", "--from", a, "-o", a, "--save", a},
         isFrom("compute", "the output", a)},
        {"batch onto it", {"batch", "--from", a, "-o", link}, isFrom("batch", "the output", link)},
        {"compute's output and its save", {"compute", "-o", folder.file("out.txt"), "--save", folder.file("out.txt")},
         oneFile("compute", "the output \"" + folder.file("out.txt") + "\"",
                 "the --save file \"" + folder.file("out.txt") + "\"")},
        {"two spellings of a name no file has yet",
         {"compute", "-o", folder.file("new.txt"), "--save", folder.path() + "/./new.txt"},
         oneFile("compute", "the output \"" + folder.file("new.txt") + "\"",
                 "the --save file \"" + folder.path() + "/./new.txt\"")},
        {"a picture onto the report's text", {"report", "--format", "md", "-o", folder.file("o.md")},
         oneFile("report", "the output \"" + folder.file("o.md") + "\"",
                 "the picture \"" + folder.file("o-choices.svg") + "\"")},
        {"the two pictures onto one file", {"report", "--format", "md", "-o", folder.file("p.md")},
         oneFile("report", "the picture \"" + folder.file("p-activity.svg") + "\"",
                 "the picture \"" + folder.file("p-choices.svg") + "\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunProgram(c.arguments);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_EQ(outcome.err, "lightning-risk-cli: " + c.err + "\n" + UsageHint);
        EXPECT_EQ(ReadWholeFile(a), assessment);
        EXPECT_EQ(ReadWholeFile(folder.file("out.txt")), "old\n");
        EXPECT_EQ(ReadWholeFile(folder.file("p-choices.svg")), "old\n");
        EXPECT_EQ(folder.names(), before) << "nothing written";
    }

    // Saving the assessment it was read from updates it.
    for (const std::string& save : {a, link}) {
        SCOPED_TRACE(save);
        const Outcome updated = RunProgram({"compute", "--from", a, "--height", "7", "--save", save});
        EXPECT_EQ(updated.code, 0) << updated.err;
        EXPECT_EQ(ParseJson(ReadWholeFile(a))["inputs"]["height"].string(), "7");
        EXPECT_TRUE(IsLink(link));
    }
}
#endif

#ifndef _WIN32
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
#endif

#ifndef _WIN32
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
#endif

// An input that is no UTF-8 comes from the command line on POSIX only: a
// Windows command line is UTF-16, where the byte 0xff cannot be written
// (it arrives as U+FFFD, which the file holds).
#ifndef _WIN32
TEST(Writing, an_assessment_that_cannot_be_saved_is_named_and_the_old_file_kept)
{
    TemporaryFolder folder;
    const std::string kept = folder.file("kept.lrisk");
    WriteWholeFile(kept, "old\n");
    for (const std::string& save : {kept, folder.file("new.lrisk")}) {
        SCOPED_TRACE(save);
        const Outcome outcome = RunProgram({"compute", "--thunder-days", "3\xff", "--save", save});
        EXPECT_EQ(outcome.code, 2);
        const std::string start = "lightning-risk-cli: \"" + save + "\": not saved: ";
        EXPECT_EQ(outcome.err.substr(0, start.size()), start) << outcome.err;
        EXPECT_EQ(outcome.err.find("not saved", start.size()), std::string::npos) << "said once: " << outcome.err;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"kept.lrisk"});
        EXPECT_EQ(ReadWholeFile(kept), "old\n");
    }
}
#endif

} // namespace
} // namespace lightning::cli::test
