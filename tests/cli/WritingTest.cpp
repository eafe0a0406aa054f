// The files the program writes against a hostile folder: links that name
// nothing yet and pipes that nothing reads.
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

} // namespace
} // namespace lightning::cli::test
