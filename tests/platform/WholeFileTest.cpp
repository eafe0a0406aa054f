// Files written whole: what a new file, an existing one, a link, a pipe and
// a set of files become, and what a writer that dies on the way leaves.
// These cases use the POSIX side's own means (FIFOs, links, modes, fork,
// signals); the Windows side has its counterparts in
// WholeFileWindowsTest.cpp.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "TestFiles.h"
#include "platform/WholeFile.h"

namespace lightning {
namespace {

using Folder = test::TemporaryFolder;
using test::ReadWholeFile;

// Follows links, and masks off the file type so that just the permission bits remain. If stat
// fails, the failure is recorded and the zeroed status gives mode 0.
mode_t ModeOf(const std::string& path)
{
    struct stat status{};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Uses lstat because stat would follow the link and describe the file behind it. A missing path
// gives false.
bool IsLink(const std::string& path)
{
    struct stat status{};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Returns the message of a failed write, or empty text when the write went through. Exceptions of
// other types pass on to the test.
std::string WriteError(const std::string& path, std::string_view bytes)
{
    try {
        WriteWholeFile(path, bytes);
    } catch (const WholeFileError& error) {
        return error.what();
    }
    return {};
}

TEST(WholeFile, a_new_file_gets_the_umask_mode_and_an_existing_one_keeps_its_own)
{
    Folder folder;
    // A known umask makes the mode of a new file predictable: 0666 without 022 is 0644. It also
    // shows that an existing mode is not masked, since 0664 would otherwise come out as 0644. The
    // old mask is set back after the loop because it holds for the whole process.
    const mode_t mask = ::umask(022);
    const struct Case {
        const char* name;
        std::string file;
        int existingMode; // -1: no file before
        mode_t expected;
    } cases[] = {
        {"a new file", "new.txt", -1, 0644},
        {"an existing private file", "private.txt", 0600, 0600},
        {"an existing read-only file", "frozen.txt", 0444, 0444},
        {"an existing shared file", "shared.txt", 0664, 0664},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.file);
        if (c.existingMode >= 0) {
            // The helper in the test namespace prepares the file, so the setup does not rest on
            // the writer under test, which is the unqualified WriteWholeFile below. chmod then
            // sets the mode exactly, untouched by the umask.
            test::WriteWholeFile(path, "old\n");
            ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.existingMode)), 0);
        }
        // A mode of 0444 does not stop this write: the file gets the new content and stays
        // read-only.
        WriteWholeFile(path, "new\n");
        EXPECT_EQ(ReadWholeFile(path), "new\n");
        EXPECT_EQ(ModeOf(path), c.expected);
    }
    ::umask(mask);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"frozen.txt", "new.txt", "private.txt", "shared.txt"}))
        << "nothing beside the files";
}

TEST(WholeFile, a_link_stays_a_link_and_the_file_it_names_is_written_even_when_missing)
{
    Folder folder;
    ASSERT_EQ(::mkdir(folder.file("sub").c_str(), 0755), 0);
    // A relative target is read from the folder that holds the link, not from the current one:
    // sub/up.lrisk points to ../above.lrisk, so the bytes land in above.lrisk at the top.
    const struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // name, what it points to
        std::string written;                                     // the name the test writes
        std::string created;                                     // where the bytes must land
    } cases[] = {
        {"a dangling link", {{"dangling.lrisk", "nowhere.lrisk"}}, "dangling.lrisk", "nowhere.lrisk"},
        {"two dangling links in a row", {{"first.lrisk", "second.lrisk"}, {"second.lrisk", "last.lrisk"}},
         "first.lrisk", "last.lrisk"},
        {"a dangling link into a folder", {{"into.lrisk", "sub/inner.lrisk"}}, "into.lrisk", "sub/inner.lrisk"},
        {"a link in a folder, read from that folder", {{"sub/up.lrisk", "../above.lrisk"}}, "sub/up.lrisk",
         "above.lrisk"},
        {"an absolute dangling link", {{"absolute.lrisk", folder.file("sub/far.lrisk")}}, "absolute.lrisk",
         "sub/far.lrisk"},
        {"a link to an existing file", {{"old-link.lrisk", "old.lrisk"}}, "old-link.lrisk", "old.lrisk"},
    };
    test::WriteWholeFile(folder.file("old.lrisk"), "old\n");
    // The cases share one folder, so each needs link names of its own; symlink fails on a name
    // already taken.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, to] : c.links)
            ASSERT_EQ(::symlink(to.c_str(), folder.file(name).c_str()), 0);
        WriteWholeFile(folder.file(c.written), std::string("bytes of ") + c.name);
        // Writing must go through the chain. A writer that put its finished file in the place of
        // the link would leave the right bytes under the written name, but the link would be gone.
        for (const auto& [name, to] : c.links)
            EXPECT_TRUE(IsLink(folder.file(name))) << name << " is still a link";
        EXPECT_FALSE(IsLink(folder.file(c.created)));
        EXPECT_EQ(ReadWholeFile(folder.file(c.created)), std::string("bytes of ") + c.name);
    }

    // Two links that name each other lead to no file, so the write has to end with an error
    // instead of following them for ever.
    ASSERT_EQ(::symlink("loop-b", folder.file("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", folder.file("loop-b").c_str()), 0);
    EXPECT_NE(WriteError(folder.file("loop-a"), "x").find("Too many levels of symbolic links"), std::string::npos);
    EXPECT_TRUE(IsLink(folder.file("loop-a")));
}

TEST(WholeFile, a_pipe_is_written_as_it_is_and_one_without_a_reader_is_refused_at_once)
{
    Folder folder;
    const std::string pipe = folder.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // No reader: refused instead of waiting for one (a wait would hang
    // this test until its time limit).
    EXPECT_EQ(WriteError(pipe, "abc"), "cannot write \"" + pipe + "\": it is a pipe that no program is reading");

    // O_NONBLOCK lets the reading end open at once. Without it open would wait for a writer, which
    // is this same thread a few lines on, and the test would hang.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    WriteWholeFile(pipe, "through the pipe\n");
    // The zeroed buffer ends the text after the 17 bytes read, so it can be compared as a string.
    // The message is short enough to wait in the pipe until it is read here.
    char got[64] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 17);
    EXPECT_EQ(std::string(got), "through the pipe\n");
    ::close(reader);

    WriteWholeFile("/dev/null", "gone\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"pipe"}) << "the pipe stays a pipe";
}

TEST(WholeFile, a_failure_leaves_the_old_file_and_nothing_beside_it)
{
    Folder folder;
    test::WriteWholeFile(folder.file("kept.txt"), "old\n");
    ASSERT_EQ(::mkdir(folder.file("dir").c_str(), 0755), 0);
    // The message always has the quoted path as it was given, then the system's reason. This holds
    // for the empty name too, which gives two quotes with nothing between them.
    const struct Case {
        const char* name;
        std::string path;
        std::string reason;
    } cases[] = {
        {"a folder", folder.file("dir"), "Is a directory"},
        {"a name ending in a slash", folder.file("new/"), "Is a directory"},
        {"a missing folder", folder.file("missing/new.txt"), "No such file or directory"},
        {"a file taken for a folder", folder.file("kept.txt/new.txt"), "Not a directory"},
        {"no name", "", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WriteError(c.path, "new\n"), "cannot write \"" + c.path + "\": " + c.reason);
    }
    {
        // The destructor runs at the end of this block with no commit before it, which must drop
        // the new bytes and whatever held them.
        WholeFile dropped(folder.file("kept.txt"));
        dropped.write("never committed\n");
    }
    EXPECT_EQ(ReadWholeFile(folder.file("kept.txt")), "old\n");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"dir", "kept.txt"}));
}

// Every length of a name the system takes, 1 to 255 bytes, is written new
// and over an existing file, with nothing left beside it: the new file's
// own name beside the target is short whatever the target's is. Before, it
// was the target's name and 8 more, so names of 248 bytes and longer could
// not replace a file. 256 bytes is refused for what it is.
TEST(WholeFile, a_name_of_any_length_the_system_takes_is_written_new_and_over_a_file)
{
    Folder folder;
    for (std::size_t length = 1; length <= 255; ++length) {
        SCOPED_TRACE("a name of " + std::to_string(length) + " bytes");
        // Letters that change along the name, and none of "." and "..".
        std::string name;
        for (std::size_t i = 0; i < length; ++i)
            name += static_cast<char>('a' + (i + length) % 26);
        const std::string path = folder.file(name);
        EXPECT_EQ(WriteError(path, "first\n"), "");
        EXPECT_EQ(ReadWholeFile(path), "first\n");
        EXPECT_EQ(WriteError(path, "second\n"), "");
        EXPECT_EQ(ReadWholeFile(path), "second\n");
        EXPECT_EQ(folder.names(), std::vector<std::string>{name}) << "nothing is left beside it";
        ASSERT_EQ(::unlink(path.c_str()), 0);
    }
    const std::string tooLong = folder.file(std::string(256, 'z'));
    EXPECT_EQ(WriteError(tooLong, "new\n"), "cannot write \"" + tooLong + "\": File name too long");
    EXPECT_TRUE(folder.names().empty());
}

// The new file's own name, which a writer killed in the instant before the
// rename would leave and a caught signal removes: seen as the file system
// reports it (inotify), it is short, beside the target and of the
// program's own form, whatever the target is called.
TEST(WholeFile, the_new_files_own_name_is_short_and_beside_the_target)
{
    Folder folder;
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.path().c_str(), IN_CREATE | IN_MOVED_FROM), 0);
    for (const std::size_t length : {std::size_t{1}, std::size_t{40}, std::size_t{247}, std::size_t{255}}) {
        SCOPED_TRACE("a target of " + std::to_string(length) + " bytes");
        const std::string name(length, 'q');
        test::WriteWholeFile(folder.file(name), "old\n");
        std::vector<char> drained(1 << 16);
        while (::read(watch, drained.data(), drained.size()) > 0) {
        }
        WriteWholeFile(folder.file(name), "new\n");
        std::vector<std::string> created;
        alignas(inotify_event) char events[1 << 16];
        ssize_t got = 0;
        while ((got = ::read(watch, events, sizeof events)) > 0) {
            for (char* at = events; at < events + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if ((event->mask & IN_CREATE) && event->len > 0)
                    created.emplace_back(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        ASSERT_EQ(created.size(), 1u) << "one name of its own, then the rename";
        EXPECT_EQ(created[0].size(), std::string(".lightning-risk-").size() + 6) << created[0];
        EXPECT_EQ(created[0].rfind(".lightning-risk-", 0), 0u) << created[0];
        EXPECT_EQ(ReadWholeFile(folder.file(name)), "new\n");
        EXPECT_EQ(folder.names(), std::vector<std::string>{name});
        ::unlink(folder.file(name).c_str());
    }
    ::close(watch);
}

// Runs `work` in a child process and returns how it ended: its exit code,
// or 128 + the signal that ended it.
template <typename Work>
int InChild(Work work)
{
    // The child leaves through _exit, which skips destructors and exit handlers. Otherwise its
    // copy of the test's Folder would clean up the folder the parent is still looking at.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The default action of SIGXFSZ writes a core file, which is switched off so that the
        // child leaves nothing of its own.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        work();
        ::_exit(0);
    }
    int status = 0;
    // A signal may interrupt the wait before the child has ended; then it is taken up again. Other
    // errors give -1, which matches no expected result.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    // Adding 128 keeps signals apart from the small exit codes used here: SIGKILL, number 9, comes
    // back as 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(WholeFile, a_writer_killed_on_the_way_leaves_nothing_and_the_old_file_whole)
{
    const std::string big(std::size_t{1} << 20, 'x');
    struct Case {
        const char* name;
        int signal; // what ends the writer
        void (*write)(const std::string& path, const std::string& bytes);
    };
    const Case cases[] = {
        {"past the file size limit", SIGXFSZ,
         [](const std::string& path, const std::string& bytes) {
             const rlimit limit{8192, 8192};
             ::setrlimit(RLIMIT_FSIZE, &limit);
             ::signal(SIGXFSZ, SIG_DFL);
             WriteWholeFile(path, bytes);
         }},
        {"SIGKILL in the middle of the write", SIGKILL,
         [](const std::string& path, const std::string& bytes) {
             WholeFile file(path);
             file.write(bytes);
             // Written but not committed: killed here.
             ::kill(::getpid(), SIGKILL);
         }},
    };
    // A short name and one as long as a name can be.
    for (const std::string& name : {std::string("r.pdf"), std::string(251, 'r') + ".pdf"}) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(existing ? "over an existing file" : "a new file");
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                Folder folder;
                const std::string path = folder.file(name);
                if (existing)
                    test::WriteWholeFile(path, "old\n");
                const std::vector<std::string> before = folder.names();
                const int ended = InChild([&] { c.write(path, big); });
                EXPECT_EQ(ended, 128 + c.signal);
                EXPECT_EQ(folder.names(), before) << "nothing is left behind";
                if (existing) {
                    EXPECT_EQ(ReadWholeFile(path), "old\n");
                }
            }
        }
    }
}

TEST(WholeFiles, files_that_are_one_whole_take_their_names_together_or_not_at_all)
{
    Folder folder;
    const std::vector<std::string> names = {"r.md", "r-activity.svg", "r-choices.svg"};
    for (const std::string& name : names)
        test::WriteWholeFile(folder.file(name), "old " + name);

    // The last file fails to be written (past the file size limit, with
    // the signal ignored so that the write fails instead): no file changes.
    const int ended = InChild([&] {
        // With SIGXFSZ ignored, a write past the limit returns an error the writer can report. The
        // first two texts are well below 8192 bytes and the third has 65536, so the failure comes
        // when two files are already waiting.
        const rlimit limit{8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
        WholeFiles files;
        files.add(folder.file(names[0])).write("new text");
        files.add(folder.file(names[1])).write("new picture");
        try {
            // Exit code 3 means the expected reason was reported and 4 another one; 0 would mean
            // that the set was committed.
            files.add(folder.file(names[2])).write(std::string(std::size_t{1} << 16, 'x'));
        } catch (const WholeFileError& error) {
            ::_exit(std::string(error.what()).find("File too large") != std::string::npos ? 3 : 4);
        }
        files.commit();
    });
    EXPECT_EQ(ended, 3) << "the write past the limit failed";
    for (const std::string& name : names)
        EXPECT_EQ(ReadWholeFile(folder.file(name)), "old " + name);

    // One that cannot be opened stops the whole before any file changes.
    ASSERT_EQ(::mkdir(folder.file("r.html").c_str(), 0755), 0);
    {
        // The block ends the set without a commit, so the text already written for the first name
        // must be dropped when the folder r.html is refused.
        WholeFiles files;
        files.add(folder.file(names[0])).write("new text");
        EXPECT_THROW(files.add(folder.file("r.html")), WholeFileError);
    }
    EXPECT_EQ(ReadWholeFile(folder.file(names[0])), "old " + names[0]);

    WholeFiles files;
    for (const std::string& name : names)
        files.add(folder.file(name)).write("new " + name);
    files.add(folder.file("r-new.svg")).write("a new name");
    files.commit();
    for (const std::string& name : names)
        EXPECT_EQ(ReadWholeFile(folder.file(name)), "new " + name);
    EXPECT_EQ(ReadWholeFile(folder.file("r-new.svg")), "a new name");
    // The names are compared in byte order, where a hyphen comes before a point, so r-new.svg
    // stands before r.html.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"r-activity.svg", "r-choices.svg", "r-new.svg", "r.html", "r.md"}))
        << "nothing beside the files";
}

} // namespace
} // namespace lightning

#endif // _WIN32
