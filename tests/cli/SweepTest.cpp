/*
 * Checks the sweep command through its CSV output and the Range class directly. The sweep tests
 * run the command in this process, read the CSV back into rows and look at the number of rows, the
 * verdicts and the failed combinations. The Range tests need no run: they parse one FROM:TO:STEP
 * text and compare the values or the refusal. Columns are addressed by position, so a change in
 * their order reaches most of the sweep checks.
 */
#include "cli/Sweep.h"

#include <gtest/gtest.h>

#include <set>

#include "TestSupport.h"
#include "numtext/ReadDecimalText.h"

namespace lightning::cli {
namespace {

using test::ReadCsv;
using test::RunInProcess;

// The base for every sweep below. It fixes none of the five lists, so a case decides by its own
// options what is left to vary.
const std::vector<std::string> WorkedSite = test::WorkedOptions({"sweep", "--density", "0"});

// Takes the first list by value, so appending to it leaves the shared WorkedSite unchanged.
std::vector<std::string> With(std::vector<std::string> arguments, const std::vector<std::string>& more)
{
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST(Sweep, runs_every_combination_of_the_lists_that_no_option_fixes)
{
    const struct Case {
        const char* name;
        std::vector<std::string> more;
        // The product of the free list lengths 6, 7, 5, 3 and 4, times the length of each range.
        // Fixing occupancy leaves 2520 / 6 = 420, and fixing topography too leaves 420 / 4 = 105.
        // The two ranges give 2 * 3 * 420 = 2520.
        std::size_t rows;
    } cases[] = {
        {"every list free", {}, 2520},
        {"occupancy fixed", {"--occupancy", "2"}, 420},
        {"occupancy and topography fixed", {"--occupancy", "2", "--topography", "Hills"}, 105},
        {"every list fixed", {"--occupancy", "0", "--construction", "0", "--contents", "0", "--location", "0",
                              "--topography", "0"}, 1},
        {"a height range of 3", {"--height", "1:3:1"}, 7560},
        {"two ranges", {"--height", "1:2:1", "--thunder-days", "10:30:10", "--occupancy", "1"}, 2520},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::Outcome outcome = RunInProcess(With(WorkedSite, c.more));
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        const auto rows = ReadCsv(outcome.out);
        // One more than the runs because of the header. It must hold before the loop, which
        // compares every row with rows[0].
        ASSERT_EQ(rows.size(), c.rows + 1);
        std::set<std::vector<std::string>> distinct;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].size(), rows[0].size());
            EXPECT_EQ(rows[i].back(), "") << "no run failed";
            // The last six columns are results, from P to error. Without them a row is just its
            // choices, so a combination run twice would make the set smaller than the number of
            // rows.
            distinct.insert(std::vector<std::string>(rows[i].begin(), rows[i].end() - 6));
        }
        EXPECT_EQ(distinct.size(), c.rows) << "every combination once";
    }
}

TEST(Sweep, shows_the_verdict_flip_between_two_neighbour_choices)
{
    const test::Outcome outcome = RunInProcess(WorkedSite);
    const auto rows = ReadCsv(outcome.out);
    ASSERT_EQ(rows.size(), 2521u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"occupancy", "construction", "contents", "location", "topography",
                                                 "P", "R", "Risk", "Risk colour", "verdict", "error"}));
    // The start selections but for the first list: "Neighbour houses with
    // same size" (0.3) is not needed, the start item (0.7) optional.
    const auto find = [&](const std::string& occupancy) {
        // All five choices are compared, so at most one row can match in a complete sweep.
        for (const auto& row : rows)
            if (row[0] == occupancy && row[1] == "Still, non metal roof" &&
                row[2] == "Station of Electricity, Factory, Radio Station" && row[3] == "Height <= great neighborhood" &&
                row[4] == "Plans")
                return row;
        // An empty row stands for not found, which the assertions below check before any column is
        // read.
        return std::vector<std::string>{};
    };
    const auto notNeeded = find("Neighbour houses with same size");
    const auto optional = find("Neighbour with same size + antenna");
    ASSERT_FALSE(notNeeded.empty());
    ASSERT_FALSE(optional.empty());
    // The two rows differ only in the first factor: 0.7 * 0.024 is 0.0168, and 0.3 * 0.024 is
    // 0.0072.
    EXPECT_EQ(optional[5], "0.0168");
    EXPECT_EQ(optional[6], "0.000014154420587251687");
    EXPECT_EQ(optional[7], "0.00001415");
    EXPECT_EQ(optional[8], "clGreen");
    EXPECT_EQ(optional[9], "optional");
    // The doubles of 0.3, 0.2 and 0.4 put their product a hair above the
    // double nearest 0.0072; P is shown as the run holds it.
    EXPECT_EQ(notNeeded[5], "0.007200000000000001");
    EXPECT_EQ(notNeeded[7], "0.00000607");
    EXPECT_EQ(notNeeded[8], "clGreen");
    EXPECT_EQ(notNeeded[9], "not-needed");

    // Every verdict appears, and each agrees with its R.
    std::set<std::string> verdicts;
    // Starts at 1 to pass over the header.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        verdicts.insert(rows[i][9]);
        // Reads R from its full text in column 6 and not from the rounded Risk beside it, since
        // rounding could move a value across a limit.
        const long double r = ReadDecimalText(rows[i][6], ".");
        // Both limits belong to the middle verdict. An R of about 0.00001415 is optional, and one
        // of about 0.00000607 lies below 0.00001 and is not needed.
        const std::string expected = r > 0.001L ? "needed" : r < 0.00001L ? "not-needed" : "optional";
        EXPECT_EQ(rows[i][9], expected) << rows[i][6];
    }
    // The loop would also pass if one verdict never came up, so the set makes sure that all three
    // branches were met.
    EXPECT_EQ(verdicts, (std::set<std::string>{"needed", "optional", "not-needed"}));
}

TEST(Sweep, writes_ranged_values_as_exact_texts_and_reports_failed_combinations)
{
    // Four lists are fixed and topography stays free, so each of the three heights gets four rows.
    const test::Outcome outcome =
        RunInProcess(With(WorkedSite, {"--height", "0:1:0.5", "--length", "0", "--occupancy", "1",
                                       "--construction", "0", "--contents", "2", "--location", "0"}));
    EXPECT_EQ(outcome.code, 1) << "height 0 fails";
    const auto rows = ReadCsv(outcome.out);
    // The height is the slowest to change: rows 1 to 4 have 0.0, rows 5 to 8 have 0.5 and rows 9
    // to 12 have 1.0.
    ASSERT_EQ(rows.size(), 1u + 3 * 4);
    EXPECT_EQ(rows[0][0], "height");
    // The step has one decimal, so every value is written with one, and the 0 given as FROM comes
    // out as "0.0".
    EXPECT_EQ(rows[1][0], "0.0");
    EXPECT_EQ(rows[1].back(), "Floating point division by zero.");
    // The height column in front moves the results by one, so 8 is Risk and 10 the verdict. A
    // failed run leaves both empty and fills only the error.
    EXPECT_EQ(rows[1][8], "");
    EXPECT_EQ(rows[1][10], "");
    EXPECT_EQ(rows[5][0], "0.5");
    EXPECT_EQ(rows[5].back(), "");
    EXPECT_EQ(rows[9][0], "1.0");
}

TEST(Range, reads_from_to_step_as_exact_decimal_texts)
{
    const struct Case {
        const char* text;
        const char* mark;
        // The part with the most decimals sets how many each value gets: 0.25 makes 1 into "1.00".
        // TO is included only when a step lands on it, so 0:10:3 stops at 9.
        std::vector<std::string> values;
    } cases[] = {
        {"1:2:0.25", ".", {"1.00", "1.25", "1.50", "1.75", "2.00"}},
        {"0:10:3", ".", {"0", "3", "6", "9"}},
        {"-1:1:1", ".", {"-1", "0", "1"}},
        {"-0.5:0.5:0.5", ".", {"-0.5", "0.0", "0.5"}},
        {"1,5:2:0,25", ",", {"1,50", "1,75", "2,00"}},
        {"5:5:1", ".", {"5"}},
        {"+1:3:2", ".", {"1", "3"}},
        {".5:1.:.5", ".", {"0.5", "1.0"}},
        {"10:30:10", "", {"10", "20", "30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Range> range = Range::Parse("height", c.text, c.mark);
        ASSERT_TRUE(range.has_value());
        // The count is the whole steps that fit, plus one: for 1:2:0.25 that is 100 / 25 + 1 = 5,
        // reckoned in hundredths.
        ASSERT_EQ(range->count(), static_cast<std::int64_t>(c.values.size()));
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(range->text(static_cast<std::int64_t>(i)), c.values[i]);
    }
    // An empty result and not an exception, so the caller can go on to treat the text as an
    // ordinary value.
    EXPECT_FALSE(Range::Parse("height", "5", ".").has_value()) << "no colon: a plain text";
}

TEST(Range, refuses_what_is_no_range)
{
    // A text with a colon that cannot be used is refused, not passed on as plain text. The mark
    // matters: "1.5" is no number while the decimal mark is empty, and a ":" as the mark could not
    // be told from the separator.
    const struct Case {
        const char* text;
        const char* mark;
        const char* message;
    } cases[] = {
        {"1:2", ".", "--height: \"1:2\" is no range FROM:TO:STEP"},
        {"1:2:3:4", ".", "--height: \"1:2:3:4\" is no range FROM:TO:STEP"},
        {"1:2:x", ".", "--height: \"1:2:x\" is no range FROM:TO:STEP of plain numbers (\"x\")"},
        {"1e1:2:1", ".", "--height: \"1e1:2:1\" is no range FROM:TO:STEP of plain numbers (\"1e1\")"},
        {"::", ".", "--height: \"::\" is no range FROM:TO:STEP of plain numbers (\"\")"},
        {"1:2:0", ".", "--height: \"1:2:0\" needs a STEP above 0"},
        {"1:2:-1", ".", "--height: \"1:2:-1\" needs a STEP above 0"},
        {"3:2:1", ".", "--height: \"3:2:1\" needs TO at or above FROM"},
        {"0:99999999999999999999:1", ".", "--height: \"0:99999999999999999999:1\" has more than 17 digits in a value"},
        {"1.5:2:1", "", "--height: \"1.5:2:1\" is no range FROM:TO:STEP of plain numbers (\"1.5\")"},
        {"1:2:1", ":", "--height: \"1:2:1\" cannot be a range while the decimal mark is \":\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Range::Parse("height", c.text, c.mark);
            // Reached only when Parse accepts the text. Without it such a case would pass in
            // silence.
            ADD_FAILURE() << "no error";
        } catch (const UsageError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

} // namespace
} // namespace lightning::cli
