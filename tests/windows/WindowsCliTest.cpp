// The command line on Windows, started as Windows starts a program: the
// cases of the POSIX tests whose means are POSIX's (links, FIFOs, signals,
// /dev/null) done with Windows' own (names spelt with backslashes or in
// another case, hard links, NUL, pipes, Ctrl+Break).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "TestSupport.h"
#include "WindowsProcess.h"

namespace lightning::cli::test {
namespace {

using lightning::test::windows::CliProgram;
using lightning::test::windows::PipedProcess;
using lightning::test::windows::Wide;

// The text ends in a newline, so a test can append more rows to it as they are, as the Ctrl+Break
// test does.
const std::string WorkedCsv = "thunder-days,density,length,width,height\n30,0,10,10,5\n";
// The last line of the refusal expected below, which is compared whole, final newline included.
const std::string UsageHint = "(lightning-risk-cli --help shows the options)\n";

// Works on its own copy, so the caller's spelling stays as it was: "C:/t/s.csv" gives
// "C:\t\s.csv", and backslashes already there are kept.
std::string Backslashed(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

TEST(WindowsProgram, writes_over_an_existing_file_and_leaves_nothing_else_in_its_folder)
{
    TemporaryFolder folder;
    const std::string text = folder.file("out.txt"), saved = folder.file("kept.lrisk");
    WriteWholeFile(text, std::string(100000, 'o')); // longer than what replaces it
    WriteWholeFile(saved, "old\n");
    // The same assessment written to standard output is the reference for the file, the saved
    // assessment and the reread one below, so no figures are fixed here.
    const Outcome shown = RunProgram(WorkedOptions({"compute"}));
    ASSERT_EQ(shown.code, 0) << shown.err;

    const Outcome written = RunProgram(WorkedOptions({"compute", "-o", text}));
    EXPECT_EQ(written.code, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(ReadWholeFile(text), shown.out) << "the old file's bytes are all gone";

    const Outcome save = RunProgram(WorkedOptions({"compute", "--save", saved}));
    EXPECT_EQ(save.code, 0) << save.err;
    EXPECT_EQ(save.out, shown.out);
    const Outcome reread = RunProgram({"compute", "--from", saved});
    EXPECT_EQ(reread.code, 0) << reread.err;
    EXPECT_EQ(reread.out, shown.out) << "the saved assessment reads back as the one computed";
    // The whole listing is compared, so one extra name of any kind fails the test.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"kept.lrisk", "out.txt"})) << "no temporary is left";
}

TEST(WindowsProgram, reads_and_writes_names_with_backslashes_and_letters_beyond_ascii)
{
    TemporaryFolder folder;
    // The name has spaces as well as Latin and Japanese letters: it has to arrive as one argument
    // and keep its letters.
    const std::string city = "Z\u00FCrich \u00E9t\u00E9 \u65E5\u672C";
    const std::string place = Backslashed(folder.path()) + "\\caf\u00E9";
    // The path goes through Wide because std::filesystem would read a plain char string in the
    // system's code page, not as UTF-8. create_directory gives true only when it made the folder.
    ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::path(Wide(place))));
    const std::string saved = place + "\\" + city + ".lrisk";
    const std::string rows = place + "\\" + city + ".csv";
    const std::string written = place + "/" + city + " out.csv"; // both separators in one name
    WriteWholeFile(rows, WorkedCsv);

    const Outcome save = RunProgram(WorkedOptions({"compute", "--save", saved}));
    EXPECT_EQ(save.code, 0) << save.err;
    const Outcome reread = RunProgram({"compute", "--from", saved});
    EXPECT_EQ(reread.code, 0) << reread.err;
    EXPECT_EQ(reread.out, save.out);

    const Outcome batch = RunProgram({"batch", rows, "-o", written});
    EXPECT_EQ(batch.code, 0) << batch.err;
    // The reference batch gets the same rows on its standard input, so only the way in and out
    // differs between the two.
    EXPECT_EQ(ReadWholeFile(written), RunInProcess({"batch"}, WorkedCsv).out);

    const Outcome missing = RunProgram({"batch", place + "\\n\u00F6ne.csv"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("\"" + place + "\\n\u00F6ne.csv\""), std::string::npos)
        << "the name shown as given, in UTF-8: " << missing.err;

    // This lists the folder made inside the temporary one. u8string gives char8_t units, copied
    // one by one into a plain string that can be compared with the UTF-8 names above.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Wide(place)))) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    // A directory iterator promises no order. Sorted by bytes, the space of " out.csv" comes
    // before the dot of ".csv", and ".csv" before ".lrisk".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{city + " out.csv", city + ".csv", city + ".lrisk"}));
}

TEST(WindowsProgram, an_output_that_is_the_input_is_refused_however_it_is_spelt)
{
    TemporaryFolder folder;
    // CSV does not need the quotes around a and 7, so a file written anew with plain fields would
    // differ from this text.
    const std::string input = "id,thunder-days,length,width,height\n\"a\",30,10,10,5\nb,30,10,10,\"7\"\n";
    const std::string path = folder.file("s.csv");
    WriteWholeFile(path, input);
    const std::string hard = folder.file("hard.csv");
    ASSERT_TRUE(CreateHardLinkW(Wide(hard).c_str(), Wide(path).c_str(), nullptr)) << GetLastError();
    // Taken after the link is made, so it holds both s.csv and hard.csv.
    const std::vector<std::string> before = folder.names();
    // No file is created under this spelling: it reaches s.csv only because Windows looks names up
    // without regard to case.
    std::string upper = folder.file("S.CSV");

    // The field shown is the output's name as the message must spell it, that is, as it was given
    // and not as the input was. In the last case the input is named only by inputFile, so no
    // argument tells the program which file it reads.
    const struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string inputFile;
        std::string shown;
    } cases[] = {
        {"the same name", {"batch", path, "-o", path}, "", path},
        {"backslashes for slashes", {"batch", path, "--output", Backslashed(path)}, "", Backslashed(path)},
        {"another case", {"batch", path, "-o", upper}, "", upper},
        {"a second name of the file", {"batch", hard, "-o", path}, "", path},
        {"the file on standard input", {"batch", "-o", path}, path, path},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("--extra-columns");
        const Outcome outcome = RunProgram(arguments, "", {}, {.closed = {}, .inputFile = c.inputFile, .appendedTo = {}});
        EXPECT_EQ(outcome.code, 2);
        // The message is compared whole, so a change of its wording in the program has to be made
        // here too.
        EXPECT_EQ(outcome.err, "lightning-risk-cli: batch: the output \"" + c.shown +
                                   "\" is the input file, which writing it would replace; name another file\n" +
                                   UsageHint);
        EXPECT_EQ(outcome.out, "");
        // A hard link shares its data with the first name, so this reading covers the content of
        // hard.csv as well.
        EXPECT_EQ(ReadWholeFile(path), input);
        EXPECT_EQ(folder.names(), before);
    }
}

TEST(WindowsProgram, writes_the_null_device_in_place)
{
    TemporaryFolder folder;
    // With the escapes read, the last spelling is \\.\NUL, the device's path in full.
    for (const std::string device : {"NUL", "nul", "\\\\.\\NUL"}) {
        SCOPED_TRACE(device);
        const Outcome outcome = RunProgram({"batch", "-o", device}, WorkedCsv);
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "");
    }
}

TEST(WindowsProgram, utf8_goes_through_a_pipe_byte_for_byte)
{
    // Non-ASCII text both ways: a narrow no-break space as the group mark
    // in figures, and ids passed through a batch.
    const std::vector<std::string> marked = WorkedOptions({"compute", "--group-mark", "\u202F"});
    PipedProcess compute(CliProgram(), marked);
    compute.closeInput();
    // Read before waiting: a program that fills the pipe stops until someone reads it, and wait
    // has no time limit.
    const std::string piped = compute.readAll();
    EXPECT_EQ(compute.wait(), 0u);
    const std::string expected = RunInProcess(marked).out;
    // Shows that the reference itself holds the mark; without it the equality below could pass on
    // plain ASCII.
    EXPECT_NE(expected.find("\u202F"), std::string::npos);
    EXPECT_EQ(piped, expected) << "no CRLF, no code page between the program and the pipe";

    const std::string rows = "id,thunder-days,length,width,height\n"
                             "Z\u00FCrich,30,10,10,5\n\u65E5\u672C\u00A0\u2013,30,10,10,7\n";
    PipedProcess batch(CliProgram(), {"batch", "--extra-columns"});
    // Writing everything before reading suits these two short rows. With output large enough to
    // fill its pipe, the batch could stop reading while this side is still writing.
    EXPECT_TRUE(batch.write(rows));
    batch.closeInput();
    const std::string csv = batch.readAll();
    EXPECT_EQ(batch.wait(), 0u);
    EXPECT_EQ(csv, RunInProcess({"batch", "--extra-columns"}, rows).out);
    EXPECT_NE(csv.find("Z\u00FCrich"), std::string::npos) << csv;
}

TEST(WindowsProgram, ctrl_break_in_the_middle_of_a_batch_leaves_no_file_behind)
{
    // The batch shares this process's console, in a process group of its
    // own, which Ctrl+Break reaches and this process's does not. A console
    // is made when this process has none (AllocConsole fails when it has).
    AllocConsole();
    // Child processes inherit this setting, but it covers Ctrl+C alone, so Ctrl+Break still
    // reaches the batch.
    SetConsoleCtrlHandler(nullptr, TRUE); // this test process ignores Ctrl+C

    TemporaryFolder folder;
    const std::string target = folder.file("out.csv");
    WriteWholeFile(target, "old\n");
    // The flag makes the child's process id the id of its group too, which is why batch.id() can
    // name the group for the event below.
    PipedProcess batch(CliProgram(), {"batch", "-o", target}, CREATE_NEW_PROCESS_GROUP);
    std::string rows = WorkedCsv;
    // At 13 bytes a row this adds 260,000 bytes.
    for (int i = 0; i < 20000; ++i)
        rows += "30,0,10,10,5\n";
    EXPECT_TRUE(batch.write(rows));
    // The input stays open: the batch waits for more in the middle of its
    // write, its temporary beside the target.
    for (int i = 0; i < 2000 && folder.names().size() < 2; ++i)
        Sleep(5);
    ASSERT_EQ(folder.names().size(), 2u) << "the batch never started its output";

    if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, batch.id())) {
        // Taken first, as the calls after it may change the last error. Closing the input then
        // lets the batch finish before the test is skipped.
        const unsigned long error = GetLastError();
        batch.closeInput();
        batch.wait();
        GTEST_SKIP() << "the system could not send Ctrl+Break: error " << error;
    }
    // The input is still open here, so the batch cannot have ended by reaching the end of its
    // rows.
    const unsigned long code = batch.wait();
    EXPECT_NE(code, 0u) << "ended by Ctrl+Break";
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.csv"}) << "nothing is left behind";
    EXPECT_EQ(ReadWholeFile(target), "old\n") << "the old file stays as it was";
}

} // namespace
} // namespace lightning::cli::test
