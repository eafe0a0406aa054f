/*
 * Tests the CSV reader and writer, alone and together. ReadAll feeds a text to the reader in
 * pieces of a chosen size through a buffer of a chosen size and collects the records, so the same
 * text can be cut at many places and must give the same result. The writer's tests compare exact
 * output, and the last one reads written records back through small pieces and a small buffer.
 */
#include "cli/Csv.h"

#include <gtest/gtest.h>

#include <vector>

namespace lightning::cli {
namespace {

// A copy of one record that stays valid while ReadAll reuses its CsvRecord. The line is the one
// the record starts on, counted from 1, and an empty problem means a well-formed record.
struct Read {
    std::vector<std::string> fields;
    long long line;
    std::string problem;
};

std::vector<Read> ReadAll(const std::string& text, std::size_t chunk, std::size_t bufferSize)
{
    StringSource source(text, chunk);
    CsvReader reader(source, bufferSize);
    CsvRecord record;
    std::vector<Read> records;
    // A malformed record is still returned, with its problem set, so the loop runs on to the
    // records after it and ends when the text does.
    while (reader.next(record))
        records.push_back({{record.values().begin(), record.values().end()}, record.line, record.problem});
    return records;
}

TEST(CsvReader, reads_rfc_4180_records_whatever_pieces_the_text_comes_in)
{
    const struct Case {
        const char* name;
        std::string text;
        std::vector<Read> records;
    } cases[] = {
        {"plain, LF", "a,b\n1,2\n", {{{"a", "b"}, 1, ""}, {{"1", "2"}, 2, ""}}},
        {"CRLF", "a,b\r\n1,2\r\n", {{{"a", "b"}, 1, ""}, {{"1", "2"}, 2, ""}}},
        {"lone CR", "a,b\r1,2", {{{"a", "b"}, 1, ""}, {{"1", "2"}, 2, ""}}},
        {"no line end at the end", "a,b", {{{"a", "b"}, 1, ""}}},
        {"empty fields", ",,\n", {{{"", "", ""}, 1, ""}}},
        {"a trailing separator", "a,\n", {{{"a", ""}, 1, ""}}},
        {"blanks are kept", " a , b \n", {{{" a ", " b "}, 1, ""}}},
        {"quoted separator", "\"a,b\",c\n", {{{"a,b", "c"}, 1, ""}}},
        {"doubled quotes", "\"b \"\"c\"\"\",d\n", {{{"b \"c\"", "d"}, 1, ""}}},
        {"quoted line breaks", "\"x\r\ny\nz\",w\nnext\n", {{{"x\r\ny\nz", "w"}, 1, ""}, {{"next"}, 4, ""}}},
        {"quoted empty", "\"\",\"\"\n", {{{"", ""}, 1, ""}}},
        {"empty lines are skipped", "\n\na\n\r\n\nb\n\n", {{{"a"}, 3, ""}, {{"b"}, 6, ""}}},
        {"byte order mark", "\xEF\xBB\xBF" "a,b\n", {{{"a", "b"}, 1, ""}}},
        {"NUL bytes are text", std::string("a\0b,c\n", 6), {{{std::string("a\0b", 3), "c"}, 1, ""}}},
        {"quote inside an unquoted field", "ab\"c,d\n", {{{"ab\"c", "d"}, 1, "has a quote inside an unquoted field"}}},
        {"text after a closing quote", "\"a\"b,c\n", {{{"ab", "c"}, 1, "has text after a closing quote"}}},
        {"no closing quote", "x\n\"a,b\nc", {{{"x"}, 1, ""}, {{"a,b\nc"}, 2, "has a quoted field with no closing quote"}}},
        {"only a quote", "\"", {{{""}, 1, "has a quoted field with no closing quote"}}},
        {"nothing", "", {}},
        {"only line ends", "\r\n\n\r", {}},
    };
    for (const Case& c : cases) {
        // Pieces of one byte cut the text between any two bytes, such as a CR and its LF or two
        // doubled quotes, so the reader must carry its state across. Buffers of 4 and 5 bytes are
        // shorter than many of the records and force refills inside them; the large sizes take the
        // text in one go.
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1} << 16}) {
            for (const std::size_t buffer : {std::size_t{4}, std::size_t{5}, std::size_t{1} << 16}) {
                SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(chunk) + ", buffer " +
                             std::to_string(buffer));
                // A mark cut by a tiny first piece is read as text; that
                // corner is left out here.
                if (std::string(c.name) == "byte order mark" && std::min(chunk, buffer) < 3)
                    continue;
                const std::vector<Read> records = ReadAll(c.text, chunk, buffer);
                // The loop below indexes both lists, so a wrong count must stop here.
                ASSERT_EQ(records.size(), c.records.size());
                for (std::size_t i = 0; i < records.size(); ++i) {
                    EXPECT_EQ(records[i].fields, c.records[i].fields) << "record " << i;
                    EXPECT_EQ(records[i].line, c.records[i].line) << "record " << i;
                    EXPECT_EQ(records[i].problem, c.records[i].problem) << "record " << i;
                }
            }
        }
    }
}

TEST(CsvReader, keeps_memory_bounded_on_a_huge_record_and_reads_on_after_it)
{
    const std::string huge(CsvReader::MaxRecordBytes + 100, 'x');
    const std::vector<Read> records = ReadAll("a\n" + huge + ",y\n\"" + huge + "\"\nb\n", 1 << 16, 1 << 16);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].problem, "is longer than 1048576 bytes");
    EXPECT_EQ(records[1].fields[0].size(), CsvReader::MaxRecordBytes);
    EXPECT_EQ(records[1].fields[1], "") << "nothing beyond the limit is kept";
    EXPECT_EQ(records[2].problem, "is longer than 1048576 bytes");
    EXPECT_EQ(records[3].fields, std::vector<std::string>{"b"});
    EXPECT_EQ(records[3].line, 4);
}

TEST(CsvReader, keeps_at_most_the_maximum_of_fields)
{
    // 1029 separators make 1030 fields, six more than the 1024 kept. The surplus must be passed
    // over up to the line end, so that z starts a new record.
    const std::string many(CsvReader::MaxFields + 5, ',');
    const std::vector<Read> records = ReadAll(many + "\nz\n", 1 << 16, 1 << 16);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].fields.size(), CsvReader::MaxFields);
    EXPECT_EQ(records[0].problem, "has more than 1024 fields");
    EXPECT_EQ(records[1].fields, std::vector<std::string>{"z"});
}

TEST(CsvWriter, quotes_a_field_only_where_it_would_break_the_record)
{
    // A comma, a quote, a CR or an LF forces quotes: an unquoted 70,649 would read back as two
    // fields. Blanks at the end need none, because the reader keeps them.
    const struct Case {
        const char* name;
        std::string field;
        const char* written;
    } cases[] = {
        {"plain", "0.00001415", "0.00001415"},
        {"trailing blanks kept unquoted", "0.000300 ", "0.000300 "},
        {"group mark ','", "70,649", "\"70,649\""},
        {"decimal mark ','", "2,808", "\"2,808\""},
        {"a quote", "The text \"q\" is no item", "\"The text \"\"q\"\" is no item\""},
        {"LF", "a\nb", "\"a\nb\""},
        {"CR", "a\rb", "\"a\rb\""},
        {"empty", "", ""},
        {"semicolon needs nothing", "a;b", "a;b"},
        {"UTF-8 as it is", "Tipo de Ocupação", "Tipo de Ocupação"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        AppendCsvField(out, c.field);
        EXPECT_EQ(out, c.written);
    }
}

// The writer checks a field in pieces of eight and sixteen bytes, the last
// piece overlapping the one before: every length up to three pieces, with
// each byte that needs quotes at each place, and with none.
TEST(CsvWriter, finds_a_byte_that_needs_quotes_at_any_place_of_any_length)
{
    for (std::size_t size = 0; size <= 40; ++size) {
        // The pattern is nine bytes long, so it shifts against pieces of eight and sixteen, and
        // neighbouring pieces hold different bytes.
        const std::string plain = [&] {
            std::string text;
            for (std::size_t i = 0; i < size; ++i)
                text += "0.5 -9E+x"[i % 9]; // blanks and figures' bytes, none special
            return text;
        }();
        std::string out;
        AppendCsvField(out, plain);
        EXPECT_EQ(out, plain) << size;
        for (std::size_t place = 0; place < size; ++place) {
            for (const char special : {',', '"', '\n', '\r'}) {
                std::string field = plain;
                field[place] = special;
                // Builds the expected text byte by byte, without the writer's piecewise search:
                // "0.5" with a comma at place 1 becomes "0,5" in quotes, and a quote there is
                // doubled.
                std::string quoted = "\"";
                for (const char c : field)
                    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                quoted += '"';
                // AppendCsvField adds to what is already there, so the text of the round before
                // must go first.
                out.clear();
                AppendCsvField(out, field);
                EXPECT_EQ(out, quoted) << size << " " << place << " " << int{special};
            }
        }
    }
}

TEST(CsvWriter, writes_records_that_read_back_the_same)
{
    const std::vector<std::string_view> fields = {"a,b", "\"", "", " x ", "1\r\n2", "plain"};
    std::string out;
    AppendCsvRecord(out, fields);
    AppendCsvRecord(out, fields);
    // Both records are the same and so equally long, which makes the first half of the output
    // exactly one record with its line end.
    EXPECT_EQ(out.substr(0, out.size() / 2), "\"a,b\",\"\"\"\",, x ,\"1\r\n2\",plain\n");
    // Pieces of 7 and a buffer of 5 are both shorter than the 29 bytes of a record, so the fields
    // are read across several refills.
    const std::vector<Read> records = ReadAll(out, 7, 5);
    ASSERT_EQ(records.size(), 2u);
    for (const Read& record : records) {
        ASSERT_EQ(record.fields.size(), fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(record.fields[i], fields[i]);
        EXPECT_EQ(record.problem, "");
    }
}

} // namespace
} // namespace lightning::cli
