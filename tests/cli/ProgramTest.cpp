// The built program end to end: exit codes, files, standard streams and the
// process locale.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "TestSupport.h"
#include "Version.h"

namespace lightning::cli::test {
namespace {

const std::string WorkedCsv = "thunder-days,density,length,width,height\n30,0,10,10,5\n";

TEST(Program, exits_0_1_or_2_as_runs_fail_or_the_command_line_is_wrong)
{
    // The folder must outlive the runs below, as the cases hold paths inside it.
    TemporaryFolder folder;
    WriteWholeFile(folder.file("good.csv"), WorkedCsv);
    WriteWholeFile(folder.file("mixed.csv"), WorkedCsv + "30,x,10,10,5\n");
    const struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        int code;
        // Only the start of standard error is compared, which lets a case leave out the rest of a
        // long message. An empty text matches whatever was written, so the failing sweep makes no
        // claim about its messages.
        std::string errStart;
    } cases[] = {
        {"compute ran through", WorkedOptions({"compute"}), "", 0, ""},
        {"compute failed", {"compute"}, "", 1, "lightning-risk-cli: Floating point division by zero.\n"},
        {"compute, unknown option", {"compute", "--colour", "red"}, "", 2, "lightning-risk-cli: compute: unknown option \"--colour\"\n"},
        {"compute, missing value", {"compute", "--length"}, "", 2, "lightning-risk-cli: compute: --length needs a value\n"},
        {"compute, index outside", {"compute", "--contents", "5"}, "", 2, "lightning-risk-cli: --contents: \"5\" is no item"},
        {"compute, text of no item", {"compute", "--contents", "Museums"}, "", 2, "lightning-risk-cli: --contents: \"Museums\" is no item"},
        {"batch from a file", {"batch", folder.file("good.csv")}, "", 0, ""},
        {"batch from standard input", {"batch"}, WorkedCsv, 0, ""},
        {"batch with a bad row", {"batch", folder.file("mixed.csv")}, "", 1, "line 3: 'x' is not a valid floating point value.\n"},
        {"batch, no such file", {"batch", folder.file("none.csv")}, "", 2,
         "lightning-risk-cli: cannot read \"" + folder.file("none.csv") + "\": No such file or directory\n"},
        {"batch, a folder", {"batch", folder.path()}, "", 2,
         "lightning-risk-cli: cannot read \"" + folder.path() + "\": Is a directory\n"},
        {"batch, bad header", {"batch"}, "heigth\n5\n", 2, "lightning-risk-cli: line 1: unknown column \"heigth\""},
        {"sweep", WorkedOptions({"sweep"}), "", 0, ""},
        {"sweep, failing runs", {"sweep"}, "", 1, ""},
        {"sweep, bad range", {"sweep", "--height", "1:2"}, "", 2, "lightning-risk-cli: --height: \"1:2\" is no range"},
        {"no command", {}, "", 2, "lightning-risk-cli: no command"},
        {"help", {"--help"}, "", 0, ""},
        {"version", {"--version"}, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunProgram(c.arguments, c.input);
        // The error text is printed with a wrong code, since the code alone would not tell what
        // the program objected to.
        EXPECT_EQ(outcome.code, c.code) << outcome.err;
        EXPECT_EQ(outcome.err.substr(0, c.errStart.size()), c.errStart);
        // For a run that succeeds, the empty prefix would prove nothing, so the whole stream is
        // compared here.
        if (c.errStart.empty() && c.code == 0) {
            EXPECT_EQ(outcome.err, "") << "no progress line when standard error is no terminal";
        }
    }
}

TEST(Program, help_names_every_option_and_version_the_project)
{
    const Outcome help = RunProgram({"--help"});
    // A plain search for each name: it catches an option left out of the help, but says nothing
    // about its place or description.
    for (const char* option : {"--thunder-days", "--density", "--thunders-per-year", "--area", "--use-measurements",
                               "--length", "--width", "--height", "--abstract-values", "--occupancy", "--construction",
                               "--contents", "--location", "--topography", "--locale", "--decimal-mark", "--group-mark",
                               "--json", "--output", "--from", "--save", "--extra-columns", "--no-progress",
                               "--max-rows", "FROM:TO:STEP", "Exit codes"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    // The input lines are made from the window's tables: they must read as
    // a person wrote them, with the ranges of the lists as they are.
    for (const char* line : {
             "\n  --density TEXT               \"Lightning Density\" (start \"0.0\", the zero text of the marks)\n",
             "\n  --use-measurements[=yes|no]  tick \"Use this\": density = Thunders/Year / Size of your area\n",
             "\n  --length TEXT                \"Length\" in m (start \"0\")\n",
             "\n  --abstract-values[=yes|no]   \"Experimental Values\" on \"Use Abstract Values ( Physics )\"\n",
             "\n  --occupancy ITEM             first list, items 0 to 5 (start 1)\n",
             "\n  --topography ITEM            fifth list, items 0 to 3 (start 0)\n  --from FILE ",
             "(6 x 7 x 5 x 3 x 4 = 2,520\n"})
        EXPECT_NE(help.out.find(line), std::string::npos) << line;
    EXPECT_EQ(help.out.find('@'), std::string::npos);
    // The help option wins over the command before it, and the text does not depend on that
    // command.
    EXPECT_EQ(RunProgram({"compute", "--help"}).out, help.out);
    EXPECT_EQ(RunProgram({"--version"}).out, std::string("lightning-risk-cli ") + ProgramVersionText + "\n");
    // The printed text may carry more after the bare version number, but must begin with it.
    EXPECT_TRUE(std::string_view(ProgramVersionText).starts_with(ProgramVersion));
}

TEST(Program, writes_a_named_output_file_whole_or_leaves_it_as_it_was)
{
    TemporaryFolder folder;
    // The same path serves the first three runs, so each later run meets the file that the first
    // one left.
    const std::string target = folder.file("risks.csv");

    const Outcome written = RunProgram({"batch", "-o", target}, WorkedCsv + "30,x,10,10,5\n");
    EXPECT_EQ(written.code, 1) << "a failed row still gives a whole file";
    EXPECT_EQ(written.out, "");
    const auto rows = ReadCsv(ReadWholeFile(target));
    // The header and both data rows: the failed row is written too, not dropped.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"risks.csv"}) << "no temporary file is left";
    // Read after the run, when the finished file stands under its own name.
    struct stat status{};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    // The mask 0044 holds the read bits of group and others, and one of them is enough. A file
    // left at 0600 would give 0 and fail.
    EXPECT_NE(status.st_mode & 0044, 0u) << "the file has the usual mode, not the temporary file's";

    // The bytes are kept for comparison because both runs below must end with code 2 and leave the
    // target as it is.
    const std::string before = ReadWholeFile(target);
    const Outcome refused = RunProgram({"batch", "--output", target}, "heigth\n5\n");
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(ReadWholeFile(target), before) << "the old file stays as it was";
    EXPECT_EQ(folder.names(), std::vector<std::string>{"risks.csv"});

    // Here the input cannot be opened, whereas the run above fails on its header. Neither may
    // touch the target or leave a second file beside it.
    const Outcome missing = RunProgram({"batch", "--output", target, folder.file("none.csv")});
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(ReadWholeFile(target), before);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"risks.csv"});

    // The folder "no" does not exist, so the output cannot be created and the run ends as a usage
    // error would, with 2.
    const Outcome noFolder = RunProgram({"compute", "-o", folder.file("no/such/folder.txt")});
    EXPECT_EQ(noFolder.code, 2);
    // The prefix compared is exactly 33 characters long, including the space at its end. The path
    // and the system's reason after it are left open.
    EXPECT_EQ(noFolder.err.substr(0, 33), "lightning-risk-cli: cannot write ");

    // The calculation fails, hence the 1, but the JSON document is still written whole and can be
    // parsed.
    const Outcome json = RunProgram({"compute", "--json", "-o", folder.file("run.json"), "--density", "2.5"});
    EXPECT_EQ(json.code, 1);
    EXPECT_EQ(ParseJson(ReadWholeFile(folder.file("run.json")))["window"]["Thunder Days"].string(), "27 ");
}

// Links, permission bits and /dev/null: POSIX. On Windows the device is NUL
// (tests/windows).
#ifndef _WIN32
TEST(Program, replaces_a_file_behind_a_link_and_writes_devices_in_place)
{
    TemporaryFolder folder;
    const std::string file = folder.file("kept.csv"), link = folder.file("link.csv");
    WriteWholeFile(file, "old\n");
    // Neither 0600 nor 0644, so a mode given to a fresh file is not mistaken for the one kept from
    // the old file.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    // The link's target is relative, so it must be resolved from the folder that holds the link
    // and not from the working folder of the program.
    ASSERT_EQ(::symlink("kept.csv", link.c_str()), 0);

    EXPECT_EQ(RunProgram({"batch", "-o", link}, WorkedCsv).code, 0);
    struct stat status{};
    // lstat looks at the link itself. A plain stat would follow it and could not tell whether the
    // link had been replaced by a regular file.
    ASSERT_EQ(::lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link stays a link";
    EXPECT_EQ(ReadCsv(ReadWholeFile(file)).size(), 2u) << "and its file has the new text";
    // This time stat is wanted, since the permissions in question are those of the file behind the
    // link.
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u) << "with the permissions it had";
    // Exactly these two names: no temporary file may remain after a write through a link either.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"kept.csv", "link.csv"}));

    // Putting a new file in place of the device would turn it into a regular file, which the
    // S_ISCHR check would show.
    EXPECT_EQ(RunProgram({"batch", "-o", "/dev/null"}, WorkedCsv).code, 0);
    ASSERT_EQ(::stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "a device is written, never replaced";
}
#endif

TEST(Program, reads_and_writes_with_point_and_comma_whatever_the_locale_unless_asked)
{
    // LC_ALL outranks LANG and the other LC_ variables, so the result does not depend on what the
    // machine running the tests has set.
    const std::vector<std::pair<std::string, std::string>> german = {{"LC_ALL", "de_DE.UTF-8"}};
    const std::vector<std::string> worked = WorkedOptions({"compute", "--json", "--density", "0"});
    // The German environment is present but no option asks for it, so the density must still show
    // a point.
    const Outcome plain = RunProgram(worked, "", german);
    EXPECT_EQ(plain.code, 0);
    EXPECT_EQ(ParseJson(plain.out)["window"]["Lightning Density"].string(), "2.808");

#ifndef _WIN32
    // The locale from the environment is POSIX's: on Windows the marks are
    // the user's regional settings, which tests/windows sets and checks.
    std::vector<std::string> withLocale = worked;
    // The list grows from run to run: first --locale alone, then a group mark on top of it.
    withLocale.push_back("--locale");
    const Outcome local = RunProgram(withLocale, "", german);
    EXPECT_EQ(local.code, 0) << local.err;
    const Json json = ParseJson(local.out);
    EXPECT_EQ(json["marks"]["decimal"].string(), ",") << "is de_DE.UTF-8 installed? scripts/setup makes it";
    // The same number as in the first run, now with the locale's decimal comma. The "70.649" below
    // it is seventy thousand and some, its point being the group mark.
    EXPECT_EQ(json["window"]["Lightning Density"].string(), "2,808");
    EXPECT_EQ(json["window"]["1 /"].string(), "70.649");

    // An empty group mark takes only the grouping away, so "70.649" becomes "70649".
    withLocale.push_back("--group-mark=");
    EXPECT_EQ(ParseJson(RunProgram(withLocale, "", german).out)["window"]["1 /"].string(), "70649")
        << "a mark given beats the locale's";
#endif
}

TEST(Program, never_crashes_on_hostile_bytes)
{
    // Made by a formula and not at random, so a failure can be repeated. As 131 is odd, any 256
    // neighbouring bytes hold every byte value once, beginning 7, 138, 13.
    std::string garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += static_cast<char>((i * 131 + 7) % 256);
    // An argument ends at its first NUL, so the slices must avoid one. The garbage has NUL at
    // index 211 and every 256 bytes after it, while the slices cover 1 to 200, 300 to 349 and 200
    // alone. Standard input has no such limit and gets all of it.
    const struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
    } cases[] = {
        {"garbage as a batch", {"batch", "--extra-columns"}, garbage},
        {"garbage after a good header", {"batch"}, "height,occupancy\n" + garbage},
        {"garbage as option values", {"compute", "--height", garbage.substr(1, 200), "--density", garbage.substr(300, 50)}, ""},
        {"garbage as marks", {"compute", "--decimal-mark", garbage.substr(200, 1)}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunProgram(c.arguments, c.input);
        // The code itself is left open between 0 and 2. On POSIX RunProgram reports a signal as
        // 128 plus its number, which the upper bound catches.
        EXPECT_GE(outcome.code, 0);
        EXPECT_LE(outcome.code, 2) << "an exit code of the program's, not a signal";
    }
}

} // namespace
} // namespace lightning::cli::test
