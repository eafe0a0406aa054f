// The assessment file on the command line: --save writes it, --from reads
// it as the defaults of compute, batch and sweep.

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace lightning::cli::test {
namespace {

TEST(AssessmentFile, saved_by_compute_it_gives_the_same_run_and_options_override_it)
{
    TemporaryFolder folder;
    const std::string saved = folder.file("tower.lrisk");
    // The inputs cover both ways of choosing from a list, topography by its text and occupancy by
    // its index. The height "2,5" is a number only under the decimal comma set in the save
    // command.
    const std::vector<std::string> inputs = {"--thunder-days", "30", "--length", "10", "--width", "10",
                                             "--height", "2,5", "--topography", "Hills", "--occupancy", "2"};
    std::vector<std::string> save = {"compute", "--decimal-mark", ",", "--group-mark", ".", "--save", saved};
    save.insert(save.end(), inputs.begin(), inputs.end());
    // The runs below all read the file this one writes, so the test stops here if it fails.
    const Outcome first = RunInProcess(save);
    ASSERT_EQ(first.code, 0) << first.err;

    // Under the same marks: the same report, byte for byte.
    const Outcome again = RunInProcess({"compute", "--decimal-mark", ",", "--group-mark", ".", "--from", saved});
    EXPECT_EQ(again.code, 0) << again.err;
    // The first run also had --save, so equal output shows as well that saving adds nothing to the
    // report.
    EXPECT_EQ(again.out, first.out);

    // Under "." the texts that are numbers read the same: "2,5" is "2.5".
    const Outcome point = RunInProcess({"compute", "--from", saved, "--json"});
    EXPECT_EQ(point.code, 0) << point.err;
    const Json json = ParseJson(point.out);
    EXPECT_EQ(json["inputs"]["height"].string(), "2.5");
    EXPECT_EQ(json["inputs"]["topography"]["text"].string(), "Hills");
    EXPECT_EQ(json["inputs"]["occupancy"]["index"].number(), 2);
    EXPECT_EQ(json["window"]["Risk"].string(), "0.00004493");

    // An option given as well wins over the file.
    const Outcome taller = RunInProcess({"compute", "--from", saved, "--height", "7", "--json"});
    EXPECT_EQ(ParseJson(taller.out)["inputs"]["height"].string(), "7");

    // The file holds the results of the run it was saved after.
    const std::string text = ReadWholeFile(saved);
    // The file keeps the decimal mark of the run that saved it, so the figure read above as
    // 0.00004493 stands here with a comma.
    EXPECT_NE(text.find("\"Risk\": \"0,00004493\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"computed\": true"), std::string::npos) << text;
}

TEST(AssessmentFile, gives_batch_and_sweep_their_defaults)
{
    TemporaryFolder folder;
    const std::string saved = folder.file("b.lrisk");
    // The height "x" is no number, so the run ends with exit code 1, but the other inputs are
    // worth keeping and the file is still written, marked as not computed. Batch and sweep below
    // must each replace this height to get a result.
    ASSERT_EQ(RunInProcess({"compute", "--thunder-days", "30", "--length", "10", "--width", "10", "--height", "x",
                            "--save", saved})
                  .code,
              1) << "a failed run, yet the inputs are saved";
    EXPECT_NE(ReadWholeFile(saved).find("\"computed\": false"), std::string::npos);

    // The height column supplies 5 in place of the saved "x", while the 30 thunder days and the 10
    // by 10 plan come from the file. The figure 0.00001415 comes out only if both sources are
    // joined.
    const Outcome batch = RunInProcess({"batch", "--from", saved}, "height\n5\n");
    EXPECT_EQ(batch.code, 0) << batch.err;
    const auto rows = ReadCsv(batch.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], "5");
    EXPECT_NE(batch.out.find("0.00001415"), std::string::npos) << batch.out;

    // The range 5:5:1 starts and ends at 5, so it covers the same height as the batch row and must
    // reach the same figure.
    const Outcome sweep = RunInProcess({"sweep", "--from", saved, "--height", "5:5:1", "--occupancy", "1",
                                        "--construction", "0", "--contents", "2", "--location", "0",
                                        "--topography", "0"});
    EXPECT_EQ(sweep.code, 0) << sweep.err;
    EXPECT_NE(sweep.out.find("0.00001415"), std::string::npos) << sweep.out;
}

TEST(AssessmentFile, a_bad_file_or_a_failed_save_stops_with_a_message_and_keeps_what_was_there)
{
    TemporaryFolder folder;
    const std::string bad = folder.file("bad.lrisk");
    // The text is valid JSON, so the refusal comes from the format number and not from the parser.
    WriteWholeFile(bad, "{\"format\": 7}");
    const Outcome refused = RunInProcess({"compute", "--from", bad});
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "lightning-risk-cli: " + bad +
                               ": format 7 is not one this program reads (it reads format 1)\n");

    const Outcome missing = RunInProcess({"batch", "--from", folder.file("none.lrisk")}, "height\n5\n");
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(missing.err, "lightning-risk-cli: " + folder.file("none.lrisk") + ": cannot be read\n");

    // A save that fails leaves the old file as it was.
    const std::string kept = folder.file("kept.lrisk");
    // Without a length and a width the run ends with exit code 1, yet it leaves a file behind,
    // which is all the checks below need. Exit code 2 is kept for files that cannot be read or
    // written.
    ASSERT_EQ(RunInProcess({"compute", "--thunder-days", "30", "--height", "5", "--save", kept}).code, 1);
    const std::string before = ReadWholeFile(kept);
    // On Linux, /dev/full can be opened but fails each write as if the disk were full, which makes
    // the save fail after the inputs have been read.
    const Outcome full = RunInProcess({"compute", "--from", kept, "--save", "/dev/full"});
    EXPECT_EQ(full.code, 2);
    EXPECT_NE(full.err.find("/dev/full"), std::string::npos) << full.err;
    // The byte FF occurs nowhere in UTF-8, so this text cannot go into the file. The same path is
    // read and saved to, so a save that emptied its target first would lose the old inputs.
    const Outcome notUtf8 = RunInProcess({"compute", "--from", kept, "--height", "5\xff", "--save", kept});
    EXPECT_EQ(notUtf8.code, 2);
    EXPECT_EQ(ReadWholeFile(kept), before);
}

// --save refuses what --from would refuse, and keeps the old file.
TEST(AssessmentFile, a_save_the_program_would_not_open_again_is_refused_and_the_old_file_kept)
{
    TemporaryFolder folder;
    const std::string kept = folder.file("kept.lrisk");
    ASSERT_EQ(RunInProcess(WorkedOptions({"compute", "--save", kept})).code, 0);
    const std::string before = ReadWholeFile(kept);
    struct Case {
        const char* option;
        const char* value;
        const char* message;
    };
    // The message names the field by its place in the file, "inputs." and the option's name
    // without dashes. A tab counts as a control character just as an escape does.
    const Case cases[] = {
        {"--thunder-days", "3\t0", "not saved: inputs.thunder-days: holds a control character"},
        {"--height", "5\x1b[2J", "not saved: inputs.height: holds a control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const Outcome outcome = RunProgram({"compute", "--from", kept, c.option, c.value, "--save", kept});
        EXPECT_EQ(outcome.code, 2);
        // A refused save also holds back the report, so a script reading the output does not take
        // the run for a good one.
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "lightning-risk-cli: \"" + kept + "\": " + c.message + "\n");
        EXPECT_EQ(ReadWholeFile(kept), before);
        // The old file must be the sole entry in the folder, so a partly written or temporary file
        // left beside it fails the test too.
        EXPECT_EQ(folder.names(), std::vector<std::string>{"kept.lrisk"});
    }
}

// Hostile files given to --from, each run as a program of its own so that a
// crash shows as one: each stops with exit 2 and a message naming the file,
// writing nothing.
TEST(AssessmentFile, a_hostile_file_is_refused_by_name_in_every_command_that_reads_one)
{
    TemporaryFolder folder;
    const std::string path = folder.file("hostile.lrisk");
    // The report command is told to write here, and the folder listing at the end of each case
    // shows that it did not.
    const std::string out = folder.file("out.html");
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // The nesting is far beyond the limit of 8 levels, deep enough to exhaust the stack of a
    // parser that recursed without one. 1e999999 is beyond the range of a double. In "no" the n is
    // column 12 and could begin null, so the error is at the o, column 13. The NUL is added as a
    // character because a literal passed as a C string would end at it, and it is reported ahead
    // of the unknown format 7.
    const Case cases[] = {
        {"lists a hundred thousand deep",
         "{\"format\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "not an assessment file (objects and lists nest deeper than 8 levels)"},
        {"a number too large", "{\"format\": 1e999999}", "not an assessment file (a number is too large to read)"},
        {"not JSON", "{\"format\": no}", "not an assessment file (not JSON: unexpected text at line 1, column 13)"},
        {"JSON cut short", "{\"format\": 1,\n", "not an assessment file (not JSON: it ends at line 2, column 1 before the JSON does)"},
        {"a NUL after the text", std::string("{\"format\": 7}") + '\0' + "{}",
         "not an assessment file (it holds a NUL byte)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same path, so the folder should hold one name throughout.
        WriteWholeFile(path, c.text);
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"compute", "--from", path}, {"report", "--from", path, "-o", out}}) {
            SCOPED_TRACE(arguments[0]);
            const Outcome outcome = RunProgram(arguments);
            EXPECT_EQ(outcome.code, 2);
            EXPECT_EQ(outcome.out, "");
            EXPECT_EQ(outcome.err, "lightning-risk-cli: " + path + ": " + c.message + "\n");
        }
        EXPECT_EQ(folder.names(), std::vector<std::string>{"hostile.lrisk"});
    }
}

} // namespace
} // namespace lightning::cli::test
