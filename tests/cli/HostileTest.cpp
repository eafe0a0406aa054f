// The built program against a hostile world: closed standard streams,
// marks that would garble numbers, an output that is the input, control
// bytes bound for the terminal, signals in the middle of a write, and
// sweeps too large to finish.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "MadeLocales.h"
#endif
#include "TestSupport.h"

#ifndef _WIN32
// Starts the built command line program as a child process for most of its tests and judges it by
// its exit code, its two output streams and the files left in a temporary folder. The tests are
// mostly tables of cases: a loop runs the program once a case and compares the outcome with texts
// written in the table, so a new case is usually a new row. Exit code 0 stands for success, 1 for
// a run in which some value or row failed, and 2 for a command that was refused or could not read
// or write. The signal test needs a child that is still running, so it spawns one itself and
// watches it through /proc, while the progress test runs in this process.
extern char** environ;
#endif

namespace lightning::cli::test {
namespace {

using namespace std::string_literals;

const std::string WorkedCsv = "thunder-days,density,length,width,height\n30,0,10,10,5\n";
// The last line of a usage refusal. Tests that compare the whole of standard error append it to
// the message they expect.
const std::string UsageHint = "(lightning-risk-cli --help shows the options)\n";

// A newly opened file takes the lowest free descriptor. With 2 closed, an -o file could therefore
// become descriptor 2 and collect the error messages among its results. The cases make the program
// fail a value, so that there is a message that could go astray.
TEST(Hostile, a_closed_standard_stream_never_becomes_the_output_file)
{
    TemporaryFolder folder;
    WriteWholeFile(folder.file("in.csv"), WorkedCsv + "30,0,10,x,5\n");
    // The same failing compute with its streams open and no -o. What it prints is the reference
    // for b.txt, so the test holds no copy of the report's wording.
    const std::string worked = RunProgram({"compute", "--thunder-days", "30", "--width", "x"}).out;
    const struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<int> closed;
        int code;
        std::string written; // the output file's start
    } cases[] = {
        {"batch -o with standard error closed", {"batch", folder.file("in.csv"), "-o", folder.file("a.csv")}, {2}, 1,
         "thunder-days,density,length,width,height,Thunder Days,"},
        {"compute -o with standard error closed", {"compute", "--thunder-days", "30", "--width", "x", "-o", folder.file("b.txt")},
         {2}, 1, worked},
        {"batch -o with every standard stream closed", {"batch", folder.file("in.csv"), "-o", folder.file("c.csv")},
         {0, 1, 2}, 1, "thunder-days,density,length,width,height,Thunder Days,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments after the command line are the text for standard input, extra environment
        // variables, and what is done to the standard streams: which are closed, and which files
        // stand in for input and output.
        const Outcome outcome = RunProgram(c.arguments, "", {}, {.closed = c.closed, .inputFile = {}, .appendedTo = {}});
        EXPECT_EQ(outcome.code, c.code);
        // The output path is read from the end of the arguments, so a case added here must keep
        // its -o file last.
        const std::string written = ReadWholeFile(c.arguments.back());
        // Only the start is compared, since the batch cases give just the first columns. A file
        // shorter than expected makes substr return less, and the comparison fails without
        // throwing.
        EXPECT_EQ(written.substr(0, c.written.size()), c.written) << written;
        EXPECT_EQ(written.find("line 3:"), std::string::npos) << "no message in the file";
        EXPECT_EQ(written.find("lightning-risk-cli:"), std::string::npos) << "no message in the file";
    }

}

// A closed standard output or input holds the null device, so that no file
// takes its number; a command whose results would go there, or whose rows
// would come from there, fails as a write to /dev/full does. An -o file
// needs no standard output, and a closed standard error only loses the
// messages: the exit code still tells.
TEST(Hostile, a_closed_standard_output_or_input_fails_the_command_that_uses_it)
{
    TemporaryFolder folder;
    WriteWholeFile(folder.file("in.csv"), WorkedCsv);
    // The reason given is the system's text for a closed descriptor, although the null device
    // holds the number by then. A write to the null device would succeed, so the program has to
    // remember that the stream was closed.
    const std::string cannotWrite = "lightning-risk-cli: cannot write standard output: Bad file descriptor\n";
    const std::string cannotRead = "lightning-risk-cli: cannot read standard input: Bad file descriptor\n";
    // Code 2 is expected where the closed stream is needed. The failing compute shows which code
    // wins: the same arguments end with 1 when the results can be written, and with 2 here. With
    // all three streams closed the batch still ends with 2, but its message has nowhere to go, so
    // the expected text is empty.
    const struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<int> closed;
        int code;
        std::string err;
    } cases[] = {
        {"batch", {"batch", folder.file("in.csv")}, {1}, 2, cannotWrite},
        {"batch on threads", {"batch", folder.file("in.csv"), "--jobs", "4"}, {1}, 2, cannotWrite},
        {"sweep", WorkedOptions({"sweep", "--height", "5:30:5"}), {1}, 2, cannotWrite},
        {"compute", WorkedOptions({"compute"}), {1}, 2, cannotWrite},
        {"compute that fails", {"compute", "--thunder-days", "30", "--width", "x"}, {1}, 2, cannotWrite},
        {"report", WorkedOptions({"report"}), {1}, 2, cannotWrite},
        {"help", {"--help"}, {1}, 2, cannotWrite},
        {"batch reading standard input", {"batch"}, {0}, 2, cannotRead},
        {"batch reading standard input named -", {"batch", "-", "--jobs", "4"}, {0}, 2, cannotRead},
        {"batch with -o", {"batch", folder.file("in.csv"), "-o", folder.file("out.csv")}, {1}, 0, ""},
        {"compute, standard input closed", WorkedOptions({"compute"}), {0}, 0, ""},
        {"batch, standard error closed", {"batch", folder.file("in.csv")}, {2}, 0, ""},
        {"batch, every stream closed", {"batch", folder.file("in.csv")}, {0, 1, 2}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunProgram(c.arguments, "", {}, {.closed = c.closed, .inputFile = {}, .appendedTo = {}});
        EXPECT_EQ(outcome.code, c.code);
        // The whole of standard error is compared, so an additional message fails the case as well
        // as a missing one.
        EXPECT_EQ(outcome.err, c.err);
    }
}

// Standard output appended to the file the command reads would feed the
// command its own output, without end; refused before anything is read or
// written, as -o naming that file is.
TEST(Hostile, a_standard_output_that_is_the_file_read_is_refused)
{
    TemporaryFolder folder;
    const std::string csv = folder.file("in.csv"), assessment = folder.file("a.lrisk");
    // The second row fails on purpose. It gives the accepted run at the end of the test an exit
    // code of 1 and a third record to count.
    WriteWholeFile(csv, WorkedCsv + "30,0,10,x,5\n");
    // The --from cases read this saved assessment, so the test stops here if it could not be made.
    ASSERT_EQ(RunProgram(WorkedOptions({"compute", "--save", assessment})).code, 0);
    // Both files are kept as they were before the first case. Because a case appends to one of
    // them, even one byte written ahead of the refusal would show as a difference.
    const std::string csvBefore = ReadWholeFile(csv), assessmentBefore = ReadWholeFile(assessment);
    // Builds the full refusal for a command and the role of the clashing file, for example "batch"
    // with "the --from file".
    const auto refused = [](const std::string& command, const std::string& what) {
        return "lightning-risk-cli: " + command + ": the output (standard output) is " + what +
               ", which writing it would replace; name another file\n" + UsageHint;
    };
    // The batch cases come with one job and with eight, and with the file named, given as "-", or
    // left to standard input. The clash must be found on each of these routes, including those
    // where the program is given no file name at all.
    const struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string inputFile; // standard input
        std::string appendedTo;
        std::string err;
    } cases[] = {
        {"batch FILE >> FILE", {"batch", csv, "--jobs", "1"}, "", csv, refused("batch", "the input file")},
        {"on threads", {"batch", csv, "--jobs", "8"}, "", csv, refused("batch", "the input file")},
        {"batch - < FILE >> FILE", {"batch", "-", "--jobs", "1"}, csv, csv, refused("batch", "the input file")},
        {"batch < FILE >> FILE", {"batch", "--jobs", "8"}, csv, csv, refused("batch", "the input file")},
        {"batch --from FILE >> FILE", {"batch", csv, "--from", assessment}, "", assessment,
         refused("batch", "the --from file")},
        {"compute --from FILE >> FILE", {"compute", "--from", assessment}, "", assessment,
         refused("compute", "the --from file")},
        {"report --from FILE >> FILE", {"report", "--from", assessment}, "", assessment,
         refused("report", "the --from file")},
        {"sweep --from FILE >> FILE", {"sweep", "--from", assessment, "--height", "5:10:5"}, "", assessment,
         refused("sweep", "the --from file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome =
            RunProgram(c.arguments, "", {}, {.closed = {}, .inputFile = c.inputFile, .appendedTo = c.appendedTo});
        // A refusal is code 2. Had the batch run, its failing row would have made it 1, so the two
        // cannot be confused.
        EXPECT_EQ(outcome.code, 2);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(ReadWholeFile(csv), csvBefore);
        EXPECT_EQ(ReadWholeFile(assessment), assessmentBefore);
    }

    // Another file on standard output is written as ever, and a file read
    // on standard input with standard output on another is no clash.
    const std::string other = folder.file("other.csv");
    WriteWholeFile(other, "");
    // The input comes from one file and the output is appended to another, so the check must
    // compare the files themselves and not merely notice that both streams are redirected. The
    // exit code 1 is that of the failing row.
    const Outcome appended = RunProgram({"batch", "-"}, "", {}, {.closed = {}, .inputFile = csv, .appendedTo = other});
    EXPECT_EQ(appended.code, 1) << appended.err;
    // The header, the row that computes and the row that fails: a failed row still has its record
    // in the output.
    EXPECT_EQ(ReadCsv(ReadWholeFile(other)).size(), 3u);
    EXPECT_EQ(ReadWholeFile(csv), csvBefore);
}

// A mark may not be a digit, the letter e in either case, a sign or a control character. A blank
// is refused as decimal mark but accepted as group mark, and the two marks may not be the same
// unless both are empty.
TEST(Hostile, marks_that_cannot_give_readable_numbers_are_refused)
{
    // The common end of the refusals, with its line end. The cases about equal marks cut off that
    // last character, because a hint about --group-mark follows on the same line.
    const std::string readBack = ", so numbers would not read back as they were written\n";
    const struct Case {
        const char* name;
        // These follow the worked options on the command line. Giving a comma as decimal mark
        // alone is already a clash, because the group mark is a comma by default; with a point as
        // group mark the same comma is accepted.
        std::vector<std::string> marks;
        std::string err; // empty: accepted
    } cases[] = {
        {"a digit", {"--decimal-mark", "1"}, "--decimal-mark: \"1\" is a digit" + readBack},
        {"zero", {"--decimal-mark", "0"}, "--decimal-mark: \"0\" is a digit" + readBack},
        {"a digit as group mark", {"--group-mark", "5"}, "--group-mark: \"5\" is a digit" + readBack},
        {"e", {"--decimal-mark", "e"}, "--decimal-mark: \"e\" is the exponent letter" + readBack},
        {"E as group mark", {"--group-mark=E"}, "--group-mark: \"E\" is the exponent letter" + readBack},
        {"minus", {"--decimal-mark", "-"}, "--decimal-mark: \"-\" is a sign" + readBack},
        {"plus as group mark", {"--group-mark", "+"}, "--group-mark: \"+\" is a sign" + readBack},
        {"a blank", {"--decimal-mark", " "}, "--decimal-mark: \" \" is a blank" + readBack},
        {"a no-break space", {"--decimal-mark", "\u00A0"}, "--decimal-mark: \"\u00A0\" is a blank" + readBack},
        {"a tab", {"--group-mark", "\t"}, "--group-mark: \"\\x09\" is a control character" + readBack},
        {"an escape", {"--decimal-mark", "\x1b"}, "--decimal-mark: \"\\x1b\" is a control character" + readBack},
        {"the same mark twice", {"--decimal-mark", ",", "--group-mark", ","},
         "the group mark \",\" is the decimal mark as well" + readBack.substr(0, readBack.size() - 1) +
             " (give another with --group-mark, or \"\" for none)\n"},
        {"the default group mark as decimal mark", {"--decimal-mark", ","},
         "the group mark \",\" is the decimal mark as well" + readBack.substr(0, readBack.size() - 1) +
             " (give another with --group-mark, or \"\" for none)\n"},
        {"comma and point", {"--decimal-mark", ",", "--group-mark", "."}, ""},
        {"a blank group mark", {"--group-mark", " "}, ""},
        {"a narrow no-break space as group mark", {"--group-mark", "\u202F"}, ""},
        {"no marks", {"--decimal-mark=", "--group-mark="}, ""},
        {"odd but readable", {"--decimal-mark", "?", "--group-mark", "~"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = WorkedOptions({"compute"});
        arguments.insert(arguments.end(), c.marks.begin(), c.marks.end());
        const Outcome outcome = RunProgram(arguments);
        // An empty expected message marks an accepted case. Such a case needs only exit code 0;
        // how the numbers then look is not compared here.
        if (c.err.empty()) {
            EXPECT_EQ(outcome.code, 0) << outcome.err;
        } else {
            EXPECT_EQ(outcome.code, 2);
            EXPECT_EQ(outcome.err, "lightning-risk-cli: " + c.err + UsageHint);
            EXPECT_EQ(outcome.out, "") << "nothing is computed";
        }
    }
}

// Locales made with localedef and named by LOCPATH: POSIX only.
#ifndef _WIN32
TEST(Hostile, a_locale_whose_marks_garble_numbers_falls_back_as_a_failed_query)
{
    // One locale has a digit among its marks and the other has a comma for both. Given as options
    // such marks are refused with code 2, but a locale is a setting of the machine, so the command
    // is expected to go on with the point and the comma.
    lightning::test::MadeLocales made;
    made.make("xx_DIGIT.UTF-8", U'1', U'.');
    made.make("xx_SAME.UTF-8", U',', U',');
    for (const char* locale : {"xx_DIGIT.UTF-8", "xx_SAME.UTF-8"}) {
        SCOPED_TRACE(locale);
        // LOCPATH leads the child's C library to the folder of made locales, and LC_ALL picks one,
        // overriding the other locale variables the test may have inherited.
        const Outcome outcome = RunProgram(WorkedOptions({"compute", "--json", "--locale"}), "",
                                           {{"LOCPATH", made.folder()}, {"LC_ALL", locale}});
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        const Json json = ParseJson(outcome.out);
        EXPECT_EQ(json["marks"]["decimal"].string(), ".");
        EXPECT_EQ(json["marks"]["group"].string(), ",");
        // Reading the marks back is not enough, so two results are compared as well: 2.808 shows
        // the decimal point in use and 70,649 the group comma.
        EXPECT_EQ(json["window"]["Lightning Density"].string(), "2.808");
        EXPECT_EQ(json["window"]["1 /"].string(), "70,649");
    }
}
#endif

// Symbolic and hard links made with POSIX calls; tests/windows has the
// Windows counterpart.
#ifndef _WIN32
TEST(Hostile, an_output_that_is_the_input_is_refused_and_both_stay_as_they_were)
{
    TemporaryFolder folder;
    // Some fields are quoted without need. Writing the rows out again could change such bytes even
    // where the values stayed, and the comparison with this text would show it.
    const std::string input = "id,thunder-days,length,width,height\n\"a\",30,10,10,5\nb,30,10,10,\"7\"\n";
    const std::string path = folder.file("s.csv");
    WriteWholeFile(path, input);
    // The link's target is relative and is resolved from the folder the link lies in, so it leads
    // to s.csv there.
    ASSERT_EQ(::symlink("s.csv", folder.file("link.csv").c_str()), 0);
    // A hard link is a full second name of the same file. No resolving of paths reveals that, so
    // the program has to compare the identity of the files.
    ASSERT_EQ(::link(path.c_str(), folder.file("hard.csv").c_str()), 0);
    // Listed after both links exist. A temporary file left by a refused run would make the later
    // listing differ.
    const std::vector<std::string> before = folder.names();

    const struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string inputFile;
        // The message repeats the path as the user typed it, not its resolved form: the link's
        // name for a link, and "/." in front for the other spelling. That spelling works because
        // the folder's path is absolute, so "/./" still starts at the root.
        std::string shown;
    } cases[] = {
        {"the same name", {"batch", path, "-o", path}, "", path},
        {"another spelling", {"batch", path, "--output", "/." + path}, "", "/." + path},
        {"through a link", {"batch", path, "-o", folder.file("link.csv")}, "", folder.file("link.csv")},
        {"a second name of the file", {"batch", folder.file("hard.csv"), "-o", path}, "", path},
        {"the file on standard input", {"batch", "-o", path}, path, path},
        {"the file on standard input, named -", {"batch", "-", "-o", folder.file("link.csv")}, path,
         folder.file("link.csv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.arguments;
        // The input has an "id" column, which is not one of the calculator's. Without this option
        // the batch could be refused for its header, and the case would not show that the clash of
        // files was noticed.
        arguments.push_back("--extra-columns");
        const Outcome outcome = RunProgram(arguments, "", {}, {.closed = {}, .inputFile = c.inputFile, .appendedTo = {}});
        EXPECT_EQ(outcome.code, 2);
        EXPECT_EQ(outcome.err, "lightning-risk-cli: batch: the output \"" + c.shown +
                                   "\" is the input file, which writing it would replace; name another file\n" +
                                   UsageHint);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(ReadWholeFile(path), input);
        EXPECT_EQ(folder.names(), before);
    }

    // The same input and option with a different output succeeds, so the refusals above come from
    // the clash alone.
    const Outcome other = RunProgram({"batch", path, "-o", folder.file("out.csv"), "--extra-columns"});
    EXPECT_EQ(other.code, 0) << other.err;
    EXPECT_EQ(ReadWholeFile(path), input);
}
#endif

TEST(Hostile, input_bytes_reach_the_terminal_escaped_and_the_csv_as_they_were)
{
    // The header with a NUL needs the s suffix, since a plain literal would end at that byte. The
    // over-long row has 2^20 fives and one more, 1048577 bytes, which is one above the limit its
    // message names.
    const struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        int code;
        std::string err;
        std::string keptInOutput; // bytes the CSV output must hold as they were
    } cases[] = {
        {"an escape sequence in a field", {"batch"}, "thunder-days\n3\x1b[2J0\n", 1,
         "line 2: '3\\x1b[2J0' is not a valid floating point value.\n", "3\x1b[2J0,"},
        {"a line break in a field", {"batch"}, "thunder-days\n\"3\nline 99: forged\"\n", 1,
         "line 2: '3\\x0aline 99: forged' is not a valid floating point value.\n", "\"3\nline 99: forged\""},
        {"a C1 control in a field", {"batch"}, "height\n5\u009B2J\n", 1,
         "line 2: '5\\u009b2J' is not a valid floating point value.\n", "5\u009B2J"},
        {"a NUL in the header", {"batch"}, "he\0ight,wid\x1bth\n5\n"s, 2,
         "lightning-risk-cli: line 1: unknown column \"he\\x00ight\" (the columns are ", ""},
        {"an escape in a file name", {"batch", "/nonexistent/\x1b[2Jx.csv"}, "", 2,
         "lightning-risk-cli: cannot read \"/nonexistent/\\x1b[2Jx.csv\": No such file or directory\n", ""},
        {"an escape in an option", {"compute", "--occupancy", "\x1b]0;title\x07"}, "", 2,
         "lightning-risk-cli: --occupancy: \"\\x1b]0;title\\x07\" is no item of the list", ""},
        {"an over-long row", {"batch"}, "height\n" + std::string(std::size_t{1} << 20, '5') + "5\n", 1,
         "line 2: the row is longer than 1048576 bytes\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunProgram(c.arguments, c.input);
        EXPECT_EQ(outcome.code, c.code);
        // Only the start is compared, because some messages go on, for example with the list of
        // known columns.
        EXPECT_EQ(outcome.err.substr(0, c.err.size()), c.err);
        // A raw line break is not among the bytes looked for, as messages end with one. That a
        // line break from the input is escaped is covered by the expected text of the forged line.
        for (const char control : {'\x1b', '\0', '\x07'})
            EXPECT_EQ(outcome.err.find(control), std::string::npos) << "a raw control byte on standard error";
        // U+009B takes two bytes in UTF-8, so it is searched for as a string and not as a single
        // char.
        EXPECT_EQ(outcome.err.find("\u009B"), std::string::npos);
        // An empty keptInOutput is found at position 0 of any output, so the cases without kept
        // bytes pass this check.
        EXPECT_NE(outcome.out.find(c.keptInOutput), std::string::npos) << outcome.out;
    }
}

// Signals, /proc and posix_spawn: POSIX only. tests/windows has the Windows
// counterpart (Ctrl+Break to a batch in the middle of its write).
#ifndef _WIN32
// Starts a batch that reads the pipe it is given and writes `target`.
pid_t StartBatch(const std::string& target, int& pipeToIt, std::string jobs = "1")
{
    int ends[2];
    // Close-on-exec keeps both pipe ends out of the program. Its copy on descriptor 0 is made by
    // dup2, which does not carry the flag over. A child holding its own writing end could never
    // see the end of its input.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // posix_spawn takes an array of pointers to writable characters. These strings own that memory
    // and must live until the call has returned.
    std::string program = LIGHTNING_CLI_PROGRAM, batch = "batch", output = "-o", path = target, jobsOption = "--jobs";
    char* argv[] = {program.data(), batch.data(), output.data(), path.data(), jobsOption.data(), jobs.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The signals this test ignores are not ignored there.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // The set of signals takes effect only with this flag. Ignored signals stay ignored in a
    // spawned program, so without it SIGPIPE would not end the batch and waitpid would wait
    // forever.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[0]);
    // posix_spawn returns the error number itself, so the result is compared with 0 and errno is
    // not consulted.
    if (spawned != 0)
        throw std::runtime_error("cannot start the program");
    // The caller now owns the writing end and the child: it has to close the one and wait for the
    // other. The reading end is already closed here, so that a write fails once the batch is dead
    // instead of filling a pipe nobody reads.
    pipeToIt = ends[1];
    return pid;
}

// Whether the process has a file of `folder` open.
bool HasFileOpenIn(pid_t pid, const std::string& folder)
{
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
    // Starts after the standard streams and looks at descriptors up to 63. For a number that is
    // not open readlink returns -1, and the length check skips it.
    for (int fd = 3; fd < 64; ++fd) {
        char target[4096];
        const ssize_t length = ::readlink((fds + std::to_string(fd)).c_str(), target, sizeof target - 1);
        // readlink adds no terminating zero, so the length it returned bounds the view. The slash
        // after the folder keeps a folder whose name merely starts the same from matching. A file
        // without a name still shows a path in its folder here.
        if (length > 0 && std::string_view(target, static_cast<std::size_t>(length)).starts_with(folder + "/"))
            return true;
    }
    return false;
}

// The threads of a process: the entries of its task folder.
std::size_t ThreadCount(pid_t pid)
{
    std::size_t count = 0;
    std::error_code error;
    // The error code overloads are used because the process may end during the listing. The loop
    // then stops without an exception and the count stays at what was seen, which is 0 if the
    // folder could not be opened.
    for (std::filesystem::directory_iterator entry("/proc/" + std::to_string(pid) + "/task", error), end;
         !error && entry != end; entry.increment(error))
        ++count;
    return count;
}

// A batch must be killable at any moment without harm to the old output. SIGKILL is in the list
// because no handler can run for it, so cleaning up on a signal would not pass; the unfinished
// output must have no name in the first place.
TEST(Hostile, a_signal_in_the_middle_of_a_batch_leaves_no_file_behind)
{
    // No core files from the signals that dump one.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGPIPE, SIG_IGN); // the test's own writes to a pipe whose reader died

    const struct Run {
        std::string jobs;
        std::size_t threads; // the batch's threads, its main one with them
        std::vector<int> signals;
    } runs[] = {
        {"1", 1, {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXFSZ, SIGKILL}},
        // Four threads with blocks of rows, the main one reading on.
        {"4", 5, {SIGINT, SIGTERM}},
    };
    for (const Run& run : runs) {
        for (const int signal : run.signals) {
            SCOPED_TRACE("--jobs " + run.jobs + ", " + strsignal(signal));
            TemporaryFolder folder;
            const std::string target = folder.file("out.csv");
            // Old contents at the target tell an untouched file from one that was emptied or
            // partly replaced.
            WriteWholeFile(target, "old\n");

            int pipeToIt = -1;
            const pid_t pid = StartBatch(target, pipeToIt, run.jobs);
            // The pipe is left open: the batch is in the middle of its
            // work, waiting for more, when the signal comes.
            std::string rows = WorkedCsv;
            // The added rows are 13 bytes long, 520,000 bytes in all. That is far more than a pipe
            // holds by default on Linux, so the write below can finish only after the batch has
            // read most of them.
            for (int i = 0; i < 40000; ++i)
                rows += "30,0,10,10,5\n";
            EXPECT_EQ(::write(pipeToIt, rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // Waits until the output is open and the threads run, because a signal sent earlier
            // would only test the start of the program. The deadline turns a batch that never gets
            // there into a failure instead of a hang.
            while ((!HasFileOpenIn(pid, folder.path()) || ThreadCount(pid) < run.threads) &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_TRUE(HasFileOpenIn(pid, folder.path())) << "the batch never opened its output";
            ASSERT_GE(ThreadCount(pid), run.threads) << "the batch never started its threads";
            EXPECT_EQ(folder.names(), std::vector<std::string>{"out.csv"}) << "the file being written has no name";

            ::kill(pid, signal);
            int status = 0;
            ::waitpid(pid, &status, 0);
            ::close(pipeToIt);
            // The batch has to die of the signal itself. A handler that tidied up and then exited
            // normally would hide the cause from a calling shell, and fails here.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "ended by the signal, status " << status;
            EXPECT_EQ(folder.names(), std::vector<std::string>{"out.csv"}) << "nothing is left behind";
            EXPECT_EQ(ReadWholeFile(target), "old\n") << "the old file stays as it was";
        }
    }
    // The disposition belongs to the whole test process, so it is put back for the tests that run
    // afterwards.
    std::signal(SIGPIPE, SIG_DFL);
}
#endif

// The number of rows is worked out from the ranges and lists before the output is touched, so a
// refusal leaves an existing file as it was.
TEST(Hostile, a_sweep_above_its_total_is_refused_before_it_writes)
{
    TemporaryFolder folder;
    WriteWholeFile(folder.file("kept.csv"), "old\n");
    const std::string limit = "(narrow a range, fix a list, or raise the limit with --max-rows)\n";
    // The lists left open give 2520 combinations for each set of dimensions. Heights 1 to 5 make 5
    // x 2520 = 12600 rows, just within --max-rows=12600. Heights 0 to 10000000 are 10,000,001
    // values and make 25,200,002,520. Four ranges of 100,000 make 2.52e+23, more than a 64-bit
    // integer holds, and the message gives that as an approximate figure.
    const struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int code;
        std::string err;
        // Counts the header too, so the accepted 12600 rows are 12601 records.
        std::size_t lines; // written when it runs
    } cases[] = {
        {"four ranges of 100,000",
         {"sweep", "--length", "1:100000:1", "--width", "1:100000:1", "--height", "1:100000:1", "--thunder-days",
          "1:100000:1"},
         2, "lightning-risk-cli: sweep: the ranges and lists make about 2.52e+23 rows, more than the limit of 10000000 " + limit, 0},
        {"one long range", {"sweep", "--height", "0:10000000:1"}, 2,
         "lightning-risk-cli: sweep: the ranges and lists make 25200002520 rows, more than the limit of 10000000 " + limit, 0},
        {"a lower limit", {"sweep", "--thunder-days", "30", "--height", "1:5:1", "--max-rows", "10000"}, 2,
         "lightning-risk-cli: sweep: the ranges and lists make 12600 rows, more than the limit of 10000 " + limit, 0},
        {"a limit just met", {"sweep", "--thunder-days", "30", "--length", "10", "--width", "10", "--height", "1:5:1", "--max-rows=12600"}, 0, "", 12601},
        {"a limit that is no count", {"sweep", "--max-rows", "0"}, 2,
         "lightning-risk-cli: --max-rows: \"0\" is no count of rows (1 to 999999999999999999)\n", 0},
        {"max-rows outside a sweep", {"batch", "--max-rows", "5"}, 2, "lightning-risk-cli: batch: unknown option \"--max-rows\"\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.arguments;
        // Refused cases are pointed at the existing file to show that it survives. The accepted
        // case writes to standard output, where its records are counted.
        if (c.code == 2) {
            arguments.push_back("-o");
            arguments.push_back(folder.file("kept.csv"));
        }
        const Outcome outcome = RunProgram(arguments);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.err.substr(0, c.err.size()), c.err);
        if (c.code == 2) {
            EXPECT_EQ(ReadWholeFile(folder.file("kept.csv")), "old\n");
            EXPECT_EQ(folder.names(), std::vector<std::string>{"kept.csv"});
        } else {
            EXPECT_EQ(ReadCsv(outcome.out).size(), c.lines);
        }
    }
}

TEST(Hostile, a_sweep_shows_its_progress_on_a_terminal_and_then_how_it_ended)
{
    // After 1024 of 2520 rows the share is 40.6 percent, shown rounded down as 40%. The carriage
    // return goes back to the start of the line, and the sequence before the final count clears
    // it, so no rest of a longer progress text stays behind.
    const Outcome shown = RunInProcessOnTerminal(WorkedOptions({"sweep"}));
    EXPECT_EQ(shown.code, 0);
    EXPECT_NE(shown.err.find("\r40% done, 1024 rows"), std::string::npos) << shown.err;
    EXPECT_TRUE(shown.err.ends_with("\r\033[K2520 rows, 0 failed\n")) << shown.err;
    EXPECT_EQ(ReadCsv(shown.out).size(), 2521u) << "the progress never reaches the CSV";

    // The option silences the closing count as well as the moving progress, even on a terminal.
    const Outcome quiet = RunInProcessOnTerminal({"sweep", "--no-progress", "--thunder-days", "30"});
    EXPECT_EQ(quiet.err, "");
}

} // namespace
} // namespace lightning::cli::test
