// A batch or sweep on several threads writes what one thread writes: the
// text is cut into blocks only where a record ends, however the quotes,
// line ends and reads fall, and the blocks go out in the order read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "cli/Batch.h"
#include "cli/Csv.h"
#include "cli/Options.h"
#include "cli/OrderedWork.h"
#include "cli/Quoted.h"
#include "model/FloatingPoint.h"

namespace lightning::cli {
namespace {

using test::RunInProcess;

// Checks that the number of threads never shows in what a batch or sweep writes. The helper below
// runs a batch over a text held in memory and collects output, messages, counts and any refusal,
// so that two runs can be compared as wholes; the one-thread run is the reference. Further tests
// take the parts on their own: finding where records end in text that arrives in pieces, and
// handing pieces of work to threads and taking them back in order. The command line tests cover
// the --jobs option itself.
struct Written {
    std::string out;
    std::string err;
    BatchCounts counts;
    std::string refused; // the UsageError's message, if the batch was refused
};

// A batch of `text`, the source handing out `chunk` bytes a read.
Written Batch(const std::string& text, int jobs, std::size_t blockBytes, std::size_t chunk, bool extraColumns)
{
    // The marks are fixed here, so the results do not depend on the locale of the machine.
    const RegionalMarks marks{".", ","};
    BatchSettings settings{CalculatorRecord::AtStart(marks), marks, extraColumns};
    settings.jobs = jobs;
    settings.blockBytes = blockBytes;
    StringSource source(text, chunk);
    StringSink out, err;
    Written written;
    // A refusal is recorded rather than passed on, so that refused runs can be compared like
    // others. Its counts then keep their initial values. Other exceptions leave the helper and
    // fail the test.
    try {
        written.counts = RunBatch(source, out, err, settings);
    } catch (const UsageError& error) {
        written.refused = error.what();
    }
    // Taken after a refusal too: what was written before it is part of the comparison.
    written.out = out.text;
    written.err = err.text;
    return written;
}

// Eight columns, in the order in which Rows writes its fields.
const std::string Header = "thunder-days,density,length,width,height,occupancy,construction,contents\n";

// The fields repeat with different periods, so no two of the first 12600 rows are alike and a
// lost, doubled or swapped block changes the output. Row 0 is "1,0,5,10,1.5,0,0,1" and row 200 is
// "1,0,25,10,21.5,2,4,1".
std::string Rows(int count, const std::string& end = "\n")
{
    std::string rows;
    for (int i = 0; i < count; ++i)
        rows += std::to_string(1 + i % 200) + ",0," + std::to_string(5 + i % 90) + ",10," +
                std::to_string(1 + i % 60) + ".5," + std::to_string(i % 6) + "," + std::to_string(i % 7) + ",1" + end;
    return rows;
}

// The cases put line ends, quotes and byte order marks where a cut could fall badly. A cut inside
// a quoted field would turn one record into two, and a cut between CR and LF could count a line
// twice, which the line numbers in the messages would reveal.
TEST(Jobs, a_batch_on_several_threads_writes_the_bytes_of_one_thread_however_its_text_is_cut)
{
    const std::string longField(3 * CsvReader::MaxRecordBytes, 'x'); // longer than any block may grow
    const struct Case {
        const char* name;
        std::string text;
        bool extraColumns = false;
    } cases[] = {
        {"plain rows", Header + Rows(300)},
        // Rows that fail after the others: their line numbers show any line
        // counted twice or not at all.
        {"CR LF line ends", Header + Rows(200, "\r\n") + "30,x,10,10,5,1,0,1\r\n" + Rows(3, "\r\n") + "short\r\n"},
        {"lone CR line ends", "thunder-days,length,width,height\r30,10,10,5\r40,20,10,5\r50,10,20,5\r5,x,1,1\r"},
        {"line breaks inside quotes, across every cut",
         "name,thunder-days,length,width,height\n"
         "\"one\ntwo\",30,10,10,5\n\"a\r\nb\r\n\",40,10,10,5\n\"x\"\"\ny\",30,10,10,5\n"
         "\"\n\n\n\",30,10,10,5\n\"\r\",30,10,10,5\nplain,30,10,10,5\n\"q\"\"\",50,10,10,5\n",
         true},
        {"rows that fail",
         Header + "30,0,10,10,5,1,0,1\n30,\"2,5\",10,10,5,1,0,1\n30,0,0,0,0,1,0,1\n30,0,10,10,5,Hills,0,1\n"
                  "30,0,10\n30,0,10,10,5,1,0,1,extra\n30,0,10,10,\"5\"x,1,0,1\n30,0,1\"0,10,5,1,0,1\n" +
             Rows(40) + "4000,0,10,10,5,1,0,1\n"},
        {"a last line without a line end", Header + Rows(50) + "30,0,10,10,5,1,0,1"},
        {"a last line that is a lone CR short", Header + Rows(5) + "30,0,10,10,5,1,0,1\r"},
        {"an empty text", ""},
        {"only empty lines", "\n\r\n\r\n"},
        {"a header alone", "thunder-days,height"},
        {"a header alone with its line end", "\xEF\xBB\xBFheight\r\n"},
        {"a byte order mark before quotes", "\xEF\xBB\xBF\"height\",\"length\"\n5,10\n\"6\",\"1\n0\"\n"},
        {"a byte order mark alone", "\xEF\xBB\xBF"},
        {"a byte order mark in a later row is text", Header + "\xEF\xBB\xBF" "30,0,10,10,5,1,0,1\n"},
        {"empty lines between rows", "\n\n" + Header + "\n\r\n" + Rows(20) + "\n\n" + Rows(3) + "\r\n\r\n"},
        {"a bad header", "height,colour\n5,red\n"},
        {"a header with a quote never closed", "height,\"length\n5,10\n"},
        {"a quote never closed in the last row", Header + Rows(30) + "\"30,0,10,10,5,1,0,1\n" + Rows(10)},
        {"a record longer than any block, then more rows",
         "name,height\n" + Rows(0) + "a,5\n\"" + longField + "\",5\nb,6\r\nc,\"7\"\n", true},
        {"a quote never closed over megabytes", "name,height\na,5\n\"" + longField + "\nb,6\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One thread, as read from a whole text: what a batch has always written.
        const Written one = Batch(c.text, 1, 1, std::size_t{1} << 16, c.extraColumns);
        // One thread reading a source that hands out tiny pieces, which may
        // split even the byte order mark, reads the same records.
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
            // Leaves out the two texts with the long field, which would need hundreds of thousands
            // of reads or more at these sizes.
            if (c.text.size() > 100000)
                continue;
            SCOPED_TRACE("one thread, read " + std::to_string(chunk));
            const Written pieces = Batch(c.text, 1, 1, chunk, c.extraColumns);
            // Compared inside EXPECT_TRUE, so that a difference does not print both texts in full.
            EXPECT_TRUE(pieces.out == one.out) << "the output differs";
            EXPECT_EQ(pieces.err, one.err);
            EXPECT_EQ(pieces.counts.rows, one.counts.rows);
        }
        // Blocks of 1 to 7 bytes are smaller than nearly all the records, so a block has to grow
        // until its record ends. 2^18 bytes hold the smaller texts whole.
        for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                        std::size_t{64}, std::size_t{1} << 18}) {
            for (const std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{1} << 16}) {
                // For the texts of megabytes this leaves blocks of 64 and 2^18 bytes, both with
                // reads of 65536.
                if (c.text.size() > 100000 && (block < 64 || chunk < 64))
                    continue; // megabytes a byte at a time: the cuts are the same, the test only slower
                SCOPED_TRACE("block " + std::to_string(block) + ", read " + std::to_string(chunk));
                const Written four = Batch(c.text, 4, block, chunk, c.extraColumns);
                // A batch on threads must refuse for the same reason as one thread, and by the
                // next checks after writing the same output and messages.
                EXPECT_EQ(four.refused, one.refused);
                EXPECT_TRUE(four.out == one.out) << "the output differs";
                EXPECT_EQ(four.err, one.err);
                EXPECT_EQ(four.counts.rows, one.counts.rows);
                EXPECT_EQ(four.counts.failed, one.counts.failed);
            }
        }
    }
}

// Memory that does not grow with the file: the blocks' buffers are used
// again from block to block, so that however many blocks a text makes, no
// more buffers are made than blocks are ever in flight (2 jobs + 2) and the
// one being handed out. Made
// afresh for every block, megabytes at a time, they scattered the heaps.
TEST(Jobs, a_long_batch_makes_no_more_block_buffers_than_are_in_flight)
{
    const std::string text = Header + Rows(3000);
    const Written one = Batch(text, 1, 1 << 18, 1 << 16, false);
    for (const int jobs : {2, 3, 8}) {
        SCOPED_TRACE(jobs);
        // Blocks of 256 bytes cut the text into more than 200, far above the limits checked below,
        // so buffers made anew for each block would be noticed.
        const Written many = Batch(text, jobs, 256, 1 << 16, false);
        ASSERT_EQ(many.out, one.out);
        EXPECT_EQ(many.counts.rows, 3000);
        // Without a lower bound, a counter that was never raised would pass the limit below.
        EXPECT_GE(many.counts.buffersMade, 1);
        // With 2 jobs the limit is 2 x 2 + 3 = 7 buffers, with 8 jobs it is 19.
        EXPECT_LE(many.counts.buffersMade, 2 * jobs + 3) << "of about " << text.size() / 256 << " blocks";
    }
}

TEST(Jobs, the_progress_moves_with_the_blocks_written)
{
    const RegionalMarks marks{".", ","};
    BatchSettings settings{CalculatorRecord::AtStart(marks), marks, false};
    settings.jobs = 4;
    // Small blocks against some 60 KB of rows, so that there are blocks to report before the last
    // one.
    settings.blockBytes = 4096;
    const std::string text = Header + Rows(3000);
    StringSource source(text);
    StringSink out, err;
    std::vector<long long> calls;
    // The callback receives the running total of rows, not the number added since the last call;
    // that is why the last value must equal the final count.
    const BatchCounts counts = RunBatch(source, out, err, settings, [&](long long rows) { calls.push_back(rows); });
    // Stops the test if there were no calls, since front and back of an empty vector are
    // undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_LT(calls.front(), counts.rows) << "heard of before the end";
    EXPECT_EQ(calls.back(), counts.rows);
    EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
}

TEST(Jobs, record_ends_are_found_where_the_reader_ends_records)
{
    const struct Case {
        const char* name;
        std::vector<std::string> pieces; // the text as it arrives
        // Both ends are offsets just past a record's line end, counted from the start of the whole
        // text. In "a,b\nc,d\ne" the first record ends at 4 and the last complete one at 8; the
        // "e" is still open. Empty lines are no records, so in the case of "\n\r\n" followed by a
        // quoted empty field the first end is 6.
        std::size_t lastEnd;
        std::size_t firstRecordEnd;
    } cases[] = {
        {"plain lines", {"a,b\nc,d\ne"}, 8, 4},
        {"a line break in quotes", {"\"a\nb\",c\nd"}, 8, 8},
        {"a doubled quote keeps the field open", {"\"a\"\"\n\",c\n"}, 9, 9},
        {"a quote inside an unquoted field opens nothing", {"a\"b\nc"}, 4, 4},
        {"text after a closing quote", {"\"a\"b\"\nc"}, 6, 6},
        {"a CR waits for its LF", {"a\r"}, CsvRecordEnds::None, CsvRecordEnds::None},
        {"CR LF split between reads", {"a\r", "\nb"}, 3, 3},
        {"a lone CR, the next read says", {"a\r", "b"}, 2, 2},
        {"empty lines are no record", {"\n\r\n\"\"\n"}, 6, 6},
        {"a byte order mark before a quote", {"\xEF\xBB\xBF\"a\nb\"\n"}, 9, 9},
        {"plain pieces after the first record", {"a,b\n", "c,d\ne,", "f\n"}, 12, 4},
        {"a quote opening the field a plain piece began", {"a\n", "b,", "\"x\ny\"\n"}, 10, 2},
        {"a quote inside the field a plain piece began", {"a\n", "b", "\"x\ny\n"}, 8, 2},
        {"a quote after a plain piece that ended a line", {"a\n", "b\n", "\"x\ny\"\n"}, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CsvRecordEnds ends(true);
        std::string text;
        for (const std::string& piece : c.pieces) {
            text += piece;
            // The scan is given the whole text so far, not just the new piece. A CR at the end
            // decides nothing yet: after "a\r" there is no end, a following "\n" puts it at 3, and
            // a following "b" puts it at 2.
            ends.scan(text, false);
        }
        EXPECT_EQ(ends.lastEnd(), c.lastEnd);
        EXPECT_EQ(ends.firstRecordEnd(), c.firstRecordEnd);
    }
}

TEST(Jobs, the_command_line_takes_a_count_of_threads_and_writes_the_same_with_any)
{
    std::string input = Header + Rows(3000) + "30,\"2,5\",10,10,5,1,0,1\n" + Rows(2000, "\r\n");
    const test::Outcome one = RunInProcess({"batch", "--jobs", "1"}, input);
    EXPECT_EQ(one.code, 1) << "a row failed";
    for (const char* jobs : {"2", "4", "64"}) {
        SCOPED_TRACE(jobs);
        const test::Outcome many = RunInProcess({"batch", "-j", jobs}, input);
        EXPECT_EQ(many.code, one.code);
        EXPECT_TRUE(many.out == one.out) << "the output differs";
        EXPECT_EQ(many.err, one.err);
    }
    // With no --jobs the program picks the number of threads itself, and the output must still be
    // the same.
    const test::Outcome byDefault = RunInProcess({"batch"}, input);
    EXPECT_TRUE(byDefault.out == one.out);

    std::vector<std::string> sweepOne = test::WorkedOptions({"sweep"}), sweepMany = sweepOne;
    // Heights from 5 to 30 in steps of 2.5 are 11 values. The check below makes sure that this
    // gives more than 6144 lines, enough to keep several threads busy.
    sweepOne.insert(sweepOne.end(), {"--height", "5:30:2.5", "--jobs", "1"});
    sweepMany.insert(sweepMany.end(), {"--height", "5:30:2.5", "--jobs=4"});
    const test::Outcome sweptOne = RunInProcess(sweepOne);
    const test::Outcome sweptMany = RunInProcess(sweepMany);
    EXPECT_GT(std::count(sweptOne.out.begin(), sweptOne.out.end(), '\n'), 3 * 2048) << "pieces of rows for every thread";
    EXPECT_EQ(sweptMany.code, sweptOne.code);
    EXPECT_TRUE(sweptMany.out == sweptOne.out) << "the sweep's output differs";
    EXPECT_EQ(sweptMany.err, sweptOne.err);
}

TEST(Jobs, a_count_of_threads_that_is_none_is_refused)
{
    for (const char* command : {"batch", "sweep"}) {
        // 65 is one above the limit, and the row of nines does not fit in 64 bits. A leading blank
        // or plus sign is refused too, although common number parsers such as strtol accept both.
        for (const char* jobs : {"0", "-1", "x", "1.5", "", " 2", "65", "99999999999999999999", "+3"}) {
            SCOPED_TRACE(std::string(command) + " --jobs " + Quoted(jobs));
            // The input is a batch that would compute, so the count of threads is what the refusal
            // is about.
            const test::Outcome outcome = RunInProcess({command, "--jobs", jobs}, "height\n5\n");
            EXPECT_EQ(outcome.code, 2);
            EXPECT_EQ(outcome.out, "");
            EXPECT_NE(outcome.err.find("--jobs: " + Quoted(jobs) + " is no count of threads (1 to 64)"),
                      std::string::npos)
                << outcome.err;
        }
    }
    EXPECT_EQ(RunInProcess({"compute", "--jobs", "2"}).code, 2) << "compute runs once: no --jobs";
}

TEST(Jobs, every_thread_computes_with_the_programs_control_word_whatever_it_started_with)
{
    // 53-bit precision, as a thread starts on 64-bit Windows, here on the
    // thread that starts the others.
    ResetFloatingPoint();
    const std::uint16_t program = CurrentControlWord();
    // Bits 8 and 9 of the x87 control word set the precision: both bits are cleared, then 0x0200
    // selects 53 bits.
    const std::uint16_t doublePrecision = static_cast<std::uint16_t>((LoadedControlWord & ~0x0300) | 0x0200);
    asm volatile("fldcw %0" : : "m"(doublePrecision));
    // Read back to confirm that the changed word was really loaded; the comparison waits until the
    // test's own thread has been restored.
    const std::uint16_t elsewhere = CurrentControlWord();

    struct Piece {
        std::uint16_t controlWord = 0;
    };
    std::vector<std::uint16_t> seen;
    {
        // The threads are started while the changed word is in force. On Linux a new thread
        // inherits the floating-point state of the one that creates it, so they get the right word
        // only if the work sets it for them.
        OrderedWork<Piece> work(3, 4, [] {
            return [](Piece& piece) { piece.controlWord = CurrentControlWord(); };
        });
        // Runs on the test's own thread, from add or finish, which is why the vector needs no
        // lock.
        const auto done = [&](Piece& piece) { seen.push_back(piece.controlWord); };
        for (int i = 0; i < 12; ++i)
            work.add(std::make_unique<Piece>(), done);
        work.finish(done);
    }
    // Restored before the first assertion, because an ASSERT that fails leaves the test at once
    // and later tests would compute with 53 bits.
    ResetFloatingPoint();
    // If both words were the same, the comparison of the twelve pieces would prove nothing.
    ASSERT_NE(elsewhere, program);
    EXPECT_EQ(seen, std::vector<std::uint16_t>(12, program));
}

// An exception on a worker thread would end the program if it left the thread. It is expected to
// be kept with its piece and thrown again when that piece's turn to be written comes.
TEST(Jobs, a_piece_that_fails_fails_on_the_thread_that_writes_in_its_turn)
{
    struct Piece {
        int number = 0;
    };
    std::vector<int> written;
    OrderedWork<Piece> work(2, 3, [] {
        return [](Piece& piece) {
            if (piece.number == 5)
                throw std::runtime_error("piece 5");
        };
    });
    const auto done = [&](Piece& piece) { written.push_back(piece.number); };
    // Depending on timing, the failure can come out of add or of finish, so both calls are inside
    // the try.
    try {
        for (int i = 0; i < 10; ++i) {
            auto piece = std::make_unique<Piece>();
            piece->number = i;
            // The piece is handed over with its ownership and must not be used here afterwards.
            work.add(std::move(piece), done);
        }
        work.finish(done);
        ADD_FAILURE() << "the failure never arrived";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "piece 5");
    }
    // Pieces 6 to 9 may have been computed by the time piece 5 fails, but they must not be
    // written, or the output would have a gap.
    EXPECT_EQ(written, (std::vector<int>{0, 1, 2, 3, 4})) << "the pieces before it, in order, and none after";
}

} // namespace
} // namespace lightning::cli
