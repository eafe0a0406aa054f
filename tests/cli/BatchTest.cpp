/*
 * Checks the batch command, which reads rows of inputs as CSV and writes each row back with the
 * run's results after it. Most tests hand a CSV text to RunInProcess and read the output back as
 * CSV; the last calls RunBatch directly, with its reader, sinks and progress callback. The exit
 * code is 0 when no row failed, 1 when at least one did, and 2 when the header cannot be used, in
 * which case nothing is written. A failing row does not stop the batch, and no row may be affected
 * by the one before.
 */
#include "cli/Batch.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "cli/Options.h"

namespace lightning::cli {
namespace {

using test::ReadCsv;
using test::RunInProcess;

// The columns of a batch's output after the inputs.
constexpr std::size_t OutputColumns = 20;

// Finds a column by its heading, so the tests do not depend on the order of the outputs. A missing
// name records a failure and gives 0, so the caller goes on with the first column and may report
// further failures there. Case counts: "height" is the input's column, "Height" the window's field
// after the run.
std::size_t Column(const std::vector<std::string>& header, const std::string& name)
{
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == name)
            return i;
    ADD_FAILURE() << "no column " << name;
    return 0;
}

TEST(Batch, computes_good_rows_and_reports_bad_ones_in_their_row_and_on_stderr)
{
    const std::string input = "thunder-days,density,length,width,height,occupancy,use-measurements\n"
                              "30,0,10,10,5,1,no\n"                        // line 2: the worked run
                              "30,\"2,5\",10,10,5,1,no\n"                  // 3: no number under "."
                              "30,0,0,0,0,1,no\n"                          // 4: R = 0
                              "30,0,10,10,5,Hills,no\n"                    // 5: no item of the first list
                              "30,0,10,10,5,1,maybe\n"                     // 6: no tick value
                              "30,0,10\n"                                  // 7: too few fields
                              "\"30\n\",0,10,10,5,1,no\n"                  // 8-9: a text with a line break
                              "30,0,10,10,5,1,no,extra\n"                  // 10: too many fields
                              "30,0,10,10,\"5\"x,1,no\n"                   // 11: malformed
                              "1,2.5,20,15,10,Factories\\, Workshops,no\n" // 12: a quote-less comma: 8 fields
                              "4000,0,10,10,5,1,no\n";                     // 13: a needed one
    const test::Outcome outcome = RunInProcess({"batch"}, input);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.err, "line 3: '2,5' is not a valid floating point value.\n"
                           "line 4: Floating point division by zero.\n"
                           "line 5: The text \"Hills\" is no item of the list \"Tipo de Ocupação\"\n"
                           "line 6: use-measurements: \"maybe\" is no tick value (yes, no, 1, 0, true, false, on, off)\n"
                           "line 7: 3 fields where the header has 7\n"
                           "line 8: '30\\x0a' is not a valid floating point value.\n"
                           "line 10: 8 fields where the header has 7\n"
                           "line 11: the row has text after a closing quote\n"
                           "line 12: 8 fields where the header has 7\n");

    const auto rows = ReadCsv(outcome.out);
    // Ends the test on a wrong count, because fixed row numbers up to 11 are used below.
    ASSERT_EQ(rows.size(), 12u) << "a header and a row for every input row";
    const auto& header = rows[0];
    ASSERT_EQ(header.size(), 7 + OutputColumns);
    for (const auto& row : rows)
        EXPECT_EQ(row.size(), header.size());
    const std::size_t risk = Column(header, "Risk"), colour = Column(header, "Risk colour"),
                      verdict = Column(header, "verdict"), error = Column(header, "error"),
                      density = Column(header, "Lightning Density"), ae = Column(header, "Ae"),
                      ac = Column(header, "Ac"), inverseRisk = Column(header, "1 /");

    EXPECT_EQ(rows[1][risk], "0.00001415");
    EXPECT_EQ(rows[1][colour], "clGreen");
    EXPECT_EQ(rows[1][verdict], "optional");
    // Taken from the unrounded risk: 1 / 0.0000141544 is about 70,649, whereas the shown
    // 0.00001415 would give about 70,671.
    EXPECT_EQ(rows[1][inverseRisk], "70,649");
    EXPECT_EQ(rows[1][error], "");

    EXPECT_EQ(rows[2][1], "2,5") << "the input as it was";
    EXPECT_EQ(rows[2][density], "2,5") << "nothing written: the window keeps the text";
    EXPECT_EQ(rows[2][colour], "clWindowText");
    EXPECT_EQ(rows[2][error], "'2,5' is not a valid floating point value.");

    // The zero sizes give an Ae of 0, and the run fails in a division. The density from 30 thunder
    // days was written before that and stays in the row, while the risk and the verdict remain
    // empty.
    EXPECT_EQ(rows[3][density], "2.808") << "what the failed run wrote stays";
    EXPECT_EQ(rows[3][ae], "0.000");
    EXPECT_EQ(rows[3][ac], "0.000000 ");
    EXPECT_EQ(rows[3][risk], "");
    EXPECT_EQ(rows[3][colour], "clNavy");
    EXPECT_EQ(rows[3][verdict], "");

    EXPECT_EQ(rows[4][ac], "0.000300 ") << "the run reached the lists";
    EXPECT_EQ(rows[4][error], "The text \"Hills\" is no item of the list \"Tipo de Ocupação\"");

    EXPECT_EQ(rows[5][density], "") << "a row that cannot be read has empty outputs";
    // The short row keeps its three fields and is filled up to the seven of the header, so that
    // the outputs stay under their own headings.
    EXPECT_EQ(rows[6][0], "30");
    EXPECT_EQ(rows[6][3], "") << "missing fields are written empty";
    EXPECT_EQ(rows[7][0], "30\n");
    EXPECT_EQ(rows[8][6], "no") << "extra fields are cut at the header's width";

    // With 4000 thunder days the same building changes from clGreen and "optional" to clRed and
    // "needed".
    EXPECT_EQ(rows[11][colour], "clRed");
    EXPECT_EQ(rows[11][verdict], "needed");
    EXPECT_EQ(rows[11][Column(header, "status colour")], "clRed");
}

TEST(Batch, starts_every_row_from_a_fresh_window)
{
    // The first row writes a thunder days text; the second, without that
    // column's value changing, must not read it back.
    const std::string input = "density,length,width,height\n2.5,10,10,5\n0,10,10,5\n2.5,10,10,5\n";
    const test::Outcome outcome = RunInProcess({"batch"}, input);
    const auto rows = ReadCsv(outcome.out);
    ASSERT_EQ(rows.size(), 4u);
    const std::size_t days = Column(rows[0], "Thunder Days");
    // A density of 2.5 makes the run write 27 thunder days into the window, with a blank after the
    // number.
    EXPECT_EQ(rows[1][days], "27 ");
    // A "27 " left over from the first row would give this row, whose density is 0, something to
    // compute with. It must see the start text "0" and fail.
    EXPECT_EQ(rows[2][days], "0") << "the start text, not the first row's";
    EXPECT_EQ(rows[2][Column(rows[0], "error")], "Floating point division by zero.");
    // Equal to the first row in each column, so the failed row between them left nothing behind
    // either.
    EXPECT_EQ(rows[3], rows[1]);
    EXPECT_EQ(outcome.code, 1);
}

TEST(Batch, gives_every_row_what_it_gives_alone_whichever_row_came_before)
{
    // The columns' inputs are not put back to the start between rows, only
    // set again: a list left with a typed text, or on another item, must
    // show nothing of it in the next row.
    const std::vector<std::string> rows = {"30,0,Hills", "30,x,3", "30,0,1", "30,0,x", "0,0,2", "30,0,1"};
    // The rows alternate good items with typed texts that are no item ("x"), first in occupancy,
    // then in topography. The last row repeats the third with other rows before it.
    std::string all = "thunder-days,occupancy,topography\n";
    for (const std::string& row : rows)
        all += row + "\n";
    const std::vector<std::string> options = {"batch", "--length", "10", "--width", "10", "--height", "5"};
    const test::Outcome together = RunInProcess(options, all);
    const auto written = ReadCsv(together.out);
    ASSERT_EQ(written.size(), rows.size() + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The expected row comes from a batch of its own with the same options, so no figures need
        // to be written down here.
        const test::Outcome alone =
            RunInProcess(options, "thunder-days,occupancy,topography\n" + rows[i] + "\n");
        const auto expected = ReadCsv(alone.out);
        ASSERT_EQ(expected.size(), 2u);
        EXPECT_EQ(written[i + 1], expected[1]) << "row " << rows[i];
    }
    // The loop would also pass if each row failed alike both times. These two checks make sure
    // that the row with "x" fails and the next one does not.
    EXPECT_NE(written[2][Column(written[0], "error")], "") << "the typed list text is no item";
    EXPECT_EQ(written[3][Column(written[0], "error")], "");
}

TEST(Batch, takes_options_for_the_columns_it_lacks_and_writes_the_marks_it_is_given)
{
    const std::string input = "height,location\n5,0\n5,\"Isolated structure > neighbors\"\n";
    const test::Outcome outcome = RunInProcess(
        {"batch", "--thunder-days", "30", "--density", "0", "--length", "10", "--width", "10",
         "--location", "1", "--decimal-mark", ",", "--group-mark", "."},
        input);
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    const auto rows = ReadCsv(outcome.out);
    ASSERT_EQ(rows.size(), 3u);
    // --location is a default for batches without that column; here the column is present and
    // wins.
    EXPECT_EQ(rows[1][Column(rows[0], "Risk")], "0,00001415") << "the column's 0 beats the option's 1";
    EXPECT_EQ(rows[1][Column(rows[0], "1 /")], "70.649");
    // Just the location differs between the rows, and it makes the risk five times as large: 5 x
    // 0.0000141544 is 0.000070772, shown with eight decimals.
    EXPECT_EQ(rows[2][Column(rows[0], "Risk")], "0,00007077");
    // The decimal mark is also the CSV separator here, so without quotes the number would fall
    // into two fields.
    EXPECT_NE(outcome.out.find("\"0,00001415\""), std::string::npos) << "a field with the decimal mark is quoted";
}

TEST(Batch, passes_extra_columns_through_when_asked)
{
    const std::string input = "id,height,note\nA-1,5,\"east, wing\"\n";
    // Without --extra-columns the unknown "id" and "note" make the header unusable.
    const test::Outcome plain = RunInProcess({"batch"}, input);
    EXPECT_EQ(plain.code, 2);
    EXPECT_EQ(plain.out, "") << "nothing is written before the header is known good";

    const test::Outcome outcome = RunInProcess({"batch", "--extra-columns"}, input);
    const auto rows = ReadCsv(outcome.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "id");
    EXPECT_EQ(rows[1][0], "A-1");
    // The extra columns keep their places among the inputs, and a comma inside a quoted field does
    // not split it.
    EXPECT_EQ(rows[1][2], "east, wing");
    EXPECT_EQ(rows[1][Column(rows[0], "Height")], "5");
}

TEST(Batch, refuses_a_header_it_cannot_use)
{
    const struct Case {
        const char* name;
        std::string input;
        const char* message;
    } cases[] = {
        {"no input", "", "line 1: no header row (the first row names the columns)"},
        {"only empty lines", "\n\r\n", "line 1: no header row (the first row names the columns)"},
        {"unknown column", "height,heigth\n",
         "line 1: unknown column \"heigth\" (the columns are thunder-days, density, thunders-per-year, area, "
         "use-measurements, length, width, height, abstract-values, occupancy, construction, contents, location, "
         "topography; --extra-columns passes other columns through)"},
        {"a caption is no column", "Height\n",
         "line 1: unknown column \"Height\" (the columns are thunder-days, density, thunders-per-year, area, "
         "use-measurements, length, width, height, abstract-values, occupancy, construction, contents, location, "
         "topography; --extra-columns passes other columns through)"},
        {"a column twice", "height,width,height\n", "line 1: the column \"height\" appears twice"},
        {"a malformed header", "height,\"width\n", "line 1: the header row has a quoted field with no closing quote"},
        {"header after empty lines", "\n\nheight,x\n",
         "line 3: unknown column \"x\" (the columns are thunder-days, density, thunders-per-year, area, "
         "use-measurements, length, width, height, abstract-values, occupancy, construction, contents, location, "
         "topography; --extra-columns passes other columns through)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::Outcome outcome = RunInProcess({"batch"}, c.input);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, std::string("lightning-risk-cli: ") + c.message +
                                   "\n(lightning-risk-cli --help shows the options)\n");
    }
}

TEST(Batch, reads_a_header_alone_as_a_batch_of_no_rows)
{
    // Begins with the three bytes of the UTF-8 byte order mark and ends the line with a carriage
    // return and a line feed; neither may get into the column's name. With no rows there is
    // nothing to fail, so the code is 0.
    const test::Outcome outcome = RunInProcess({"batch"}, "\xEF\xBB\xBFheight\r\n");
    EXPECT_EQ(outcome.code, 0);
    const auto rows = ReadCsv(outcome.out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "height") << "the byte order mark is not part of the name";
}

TEST(Batch, calls_progress_with_the_rows_so_far)
{
    std::string input = "height\n";
    for (int i = 0; i < 40000; ++i)
        input += "5\n";
    StringSource source(input);
    CsvReader reader(source);
    StringSink out, errors;
    std::vector<long long> calls;
    const RegionalMarks marks{".", ","};
    const BatchSettings settings{CalculatorRecord::AtStart(marks), marks, false};
    const BatchCounts counts = RunBatch(reader, out, errors, settings, [&](long long rows) { calls.push_back(rows); });
    EXPECT_EQ(counts.rows, 40000);
    EXPECT_EQ(counts.failed, 40000) << "a start window stops at the risk";
    // The callback comes after each 16384 rows and once more at the end with the total, here 7232
    // rows after the second call. Failed rows count as well: none of these succeeded.
    EXPECT_EQ(calls, (std::vector<long long>{16384, 32768, 40000}));
}

} // namespace
} // namespace lightning::cli
