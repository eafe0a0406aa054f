/*
 * Checks that an assessment survives the trip to its JSON text and back, and that unfit text or
 * unfit fields end in an AssessmentError with a set message. Nearly every test starts from the
 * worked building, changes a field or edits the written text, and passes the result through
 * WriteAssessment, ReadAssessment or both. Expected messages are mostly compared by their
 * beginning, so wording that follows may vary. The tests share constants and one comparison helper
 * but no changing state, so they can run in any order.
 */
#include "calculator/Assessment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "WorkedBuilding.h"
#include "calculator/Commands.h"

namespace lightning {
namespace {

using F = TextField;

// The decimal mark comes first and the group mark second. The two pairs mirror each other, so text
// read under the wrong pair shows up at once.
const RegionalMarks Point{".", ","};
const RegionalMarks Comma{",", "."};

using test::WorkedAssessment;

// Only the inputs travel in the file: what the commands write is left out.
void ExpectSameInputs(const CalculatorRecord& a, const CalculatorRecord& b)
{
    // These seven fields are the typed ones. Risk, which ComputeRisks fills in, is not among them,
    // so a computed record and an uncomputed one still compare equal.
    for (const F field : {F::ThunderDays, F::ThundersPerYear, F::AreaSize, F::Density, F::Length, F::Width, F::Height})
        EXPECT_EQ(a[field], b[field]);
    EXPECT_EQ(a.measurements, b.measurements);
    EXPECT_EQ(a.experimentalValues, b.experimentalValues);
    EXPECT_EQ(a.lists, b.lists);
    // A typed list text is compared apart from the selection, because a list can hold text that
    // matches no item, with index -1.
    EXPECT_EQ(a.typedListTexts, b.typedListTexts);
}

TEST(Assessment, keeps_every_input_as_typed_and_the_details_through_a_round_trip)
{
    // The four pairs include one with no marks at all and one whose marks take two bytes each in
    // UTF-8 while still counting as one character.
    for (const RegionalMarks& marks : {Point, Comma, RegionalMarks{"", ""}, RegionalMarks{"\u066B", "\u066C"}}) {
        SCOPED_TRACE(marks.decimal);
        Assessment saved = WorkedAssessment(marks);
        // The blanks are part of what was typed and must come back. With empty marks this becomes
        // " 25 ", with Comma " 2,5 ".
        saved.inputs[F::Density] = " 2" + marks.decimal + "5 ";
        saved.inputs[F::AreaSize] = "";
        // Not a number, and it holds quotes, a backslash and a non-ASCII letter: JSON escaping has
        // to bring back the same bytes, and an input need not parse to be saved.
        saved.inputs[F::ThundersPerYear] = "ten \"strikes\" \\ ünïcode";
        saved.inputs.measurements = true;
        saved.inputs.experimentalValues = 1;
        saved.inputs.selectItem(Field::OccupancyList, 5);
        // Index -1 with a text stands for typed text that is no item of the list. It has to come
        // back as that, not be matched to an item.
        saved.inputs.selectItem(Field::TopographyList, -1, "Hil");
        // Line breaks and a tab are allowed in the last detail, the notes. The same characters in
        // the building's name are refused, as a later test shows.
        saved.details = {"Tower <B> & \"C\"", "Rua 1, São Paulo", "ACME", "J. Doe", "line 1\nline 2\ttabbed"};
        saved.computed = true;

        const Assessment opened = ReadAssessment(WriteAssessment(saved));
        EXPECT_EQ(opened.marks.decimal, marks.decimal);
        EXPECT_EQ(opened.marks.group, marks.group);
        ExpectSameInputs(opened.inputs, saved.inputs);
        EXPECT_EQ(opened.details, saved.details);
        EXPECT_TRUE(opened.computed);
    }
}

TEST(Assessment, holds_the_results_the_window_shows_after_a_computed_run)
{
    Assessment assessment = WorkedAssessment(Comma);
    assessment.computed = true;
    const std::string text = WriteAssessment(assessment);
    for (const char* expected : {"\"format\": 1", "\"Risk\": \"0,00001415\"", "\"Risk colour\": \"clGreen\"",
                                 "\"verdict\": \"optional\"", "\"Prob using LDS 1 /\": \"11.869.084\"",
                                 "\"computed\": true", "\"Risk bold\": true"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    // The flag alone decides whether results are written: the same assessment without it has no
    // "results" member.
    assessment.computed = false;
    EXPECT_EQ(WriteAssessment(assessment).find("\"results\""), std::string::npos);
}

// A number is rewritten by exchanging its decimal mark while blanks and exponent stay, so " 1,5e3"
// becomes " 1.5e3". Text that is no number under the saved marks, or that the new marks cannot
// express, is left as typed.
TEST(Assessment, opened_under_other_marks_its_numbers_mean_the_same)
{
    struct Case {
        RegionalMarks saved;
        const char* typed;
        RegionalMarks opened;
        const char* shown;
    };
    const Case cases[] = {
        {Comma, "2,5", Point, "2.5"},
        {Point, "2.5", Comma, "2,5"},
        {Comma, "30", Point, "30"},
        {Comma, " 1,5e3", Point, " 1.5e3"},
        {Comma, "2.5", Point, "2.5"},    // no number under ",": as typed
        {Comma, "ten", Point, "ten"},
        {Comma, "2,5", RegionalMarks{"", ""}, "2,5"}, // no mark to write a fraction with
        {Point, "2.5", RegionalMarks{"\u066B", "\u066C"}, "2\u066B5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Assessment assessment = WorkedAssessment(c.saved);
        assessment.inputs[F::Height] = c.typed;
        // The assessment goes through its text first, so the conversion has to rely on the marks
        // stored in the file.
        const CalculatorRecord inputs = InputsUnder(ReadAssessment(WriteAssessment(assessment)), c.opened);
        EXPECT_EQ(inputs[F::Height], c.shown);
        EXPECT_EQ(inputs[F::ThunderDays], "30");
    }

    // And the run on the converted inputs gives the same figures.
    CalculatorRecord underPoint = InputsUnder(WorkedAssessment(Comma), Point);
    // A copy of the inputs is needed because ComputeRisks writes its results into the record it is
    // given.
    CalculatorRecord underComma = WorkedAssessment(Comma).inputs;
    ComputeRisks(underPoint, Point);
    ComputeRisks(underComma, Comma);
    EXPECT_EQ(underPoint[F::Risk], "0.00001415");
    EXPECT_EQ(underComma[F::Risk], "0,00001415");
}

TEST(Assessment, refuses_a_bad_file_naming_its_fault)
{
    const std::string good = WriteAssessment(WorkedAssessment(Point));
    // Replaces the first occurrence only; for "index": 1 that is the occupancy list's, as the
    // expected messages show. If the text is not found, the good file comes back unchanged and the
    // case fails twice: here, and because it then reads without an error.
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // The message is the expected beginning of the error. The huge indexes catch narrowing before
    // the range check: 18446744073709551615 cut to a signed 64-bit number is -1, and
    // -9223372036854775808 cut to 32 bits is 0, which would pass for a real item.
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"", "not an assessment file (not JSON: it is empty)"},
        {" \r\n\t", "not an assessment file (not JSON: it is empty)"},
        {"{\"format\": 1,", "not an assessment file (not JSON: it ends at line 1, column 14 before the JSON does)"},
        {"{\n  \"format\": [1,\n", "not an assessment file (not JSON: it ends at line 3, column 1 before the JSON does)"},
        {"no", "not an assessment file (not JSON: unexpected text at line 1, column 2)"},
        {"{\n  \"format\": 1,\n  \u00e9: 2\n}", "not an assessment file (not JSON: unexpected text at line 3, column 3)"},
        {"{\"Gr\u00fc\u00dfe\": \"x\x01\"}", "not an assessment file (not JSON: unexpected text at line 1, column 13)"},
        {"{\"a\": \"\xff\"}", "not an assessment file (not JSON: unexpected text at line 1, column 8)"},
        {"[1, 2]", "not an assessment file (not a JSON object)"},
        {"{}", "the file: \"format\" is missing"},
        {with("\"format\": 1", "\"format\": 2"), "format 2 is not one this program reads (it reads format 1)"},
        {with("\"format\": 1", "\"format\": \"1\""), "format \"1\" is not one this program reads"},
        {with("\"format\": 1", "\"format\": [[1], {\"a\": 2}]"),
         "format is a list, not one this program reads (it reads format 1)"},
        {with("\"format\": 1", "\"format\": \"" + std::string(100, 'x') + "\""),
         "format is a text, not one this program reads (it reads format 1)"},
        {with("\"decimal\": \".\"", "\"decimal\": \"1\""), "marks.decimal: \"1\" is a digit"},
        {with("\"decimal\": \".\"", "\"decimal\": \"..\""), "marks.decimal: is not one character"},
        {with("\"group\": \",\"", "\"group\": \".\""), "marks: the group mark is the decimal mark"},
        {with("\"thunder-days\": \"30\",", ""), "inputs: \"thunder-days\" is missing"},
        {with("\"thunder-days\": \"30\"", "\"thunder-days\": 30"), "inputs.thunder-days: is not a text"},
        {with("\"thunder-days\": \"30\"", "\"thunder-days\": \"3\\u001b[2J0\""),
         "inputs.thunder-days: holds a control character"},
        {with("\"use-measurements\": false", "\"use-measurements\": \"no\""),
         "inputs.use-measurements: is not true or false"},
        {with("\"index\": 1", "\"index\": 6"), "inputs.occupancy.index: 6 is no item of the list (0 to 5)"},
        {with("\"index\": 1", "\"index\": -1"), "inputs.occupancy.index: -1 is no item of the list (0 to 5)"},
        {with("\"index\": 1", "\"index\": 1.5"), "inputs.occupancy.index: is not a whole number or null"},
        {with("\"index\": 1", "\"index\": 18446744073709551615"),
         "inputs.occupancy.index: 18446744073709551615 is no item of the list (0 to 5)"},
        {with("\"index\": 1", "\"index\": -9223372036854775808"),
         "inputs.occupancy.index: -9223372036854775808 is no item of the list (0 to 5)"},
        {with("\"format\": 1", "\"format\": 1e999999"), "not an assessment file (a number is too large to read)"},
        {with("\"format\": 1", "\"format\": -1e999999"), "not an assessment file (a number is too large to read)"},
        {good + '\0' + "{\"format\": 2}", "not an assessment file (it holds a NUL byte)"},
        {'\0' + good, "not an assessment file (it holds a NUL byte)"},
        {"{\"format\": 1}\r\n{}", "not an assessment file (not JSON: unexpected text at line 2, column 1)"},
        {with("\"index\": 1", "\"index\": 0"), "inputs.occupancy.text: is not the text of item 0"},
        {with("\"building\": \"\"", "\"building\": \"a\\nb\""), "details.building: holds a control character"},
        {with("\"computed\": false", "\"computed\": 1"), "computed: is not true or false"},
        {std::string(MaxAssessmentBytes + 1, ' '), "the file is larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            ReadAssessment(c.text);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "read without an error";
        } catch (const AssessmentError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
}

// Nesting is counted before the parser runs: a hostile file nested a
// hundred thousand deep must end in a message, not in a stack overflow.
TEST(Assessment, refuses_nesting_deeper_than_an_assessment_holds_and_counts_no_bracket_in_a_text)
{
    const std::string good = WriteAssessment(WorkedAssessment(Point));
    // Puts the member right after the opening brace. The comma added is valid because the written
    // object already has members behind it.
    const auto withMember = [&](const std::string& member) {
        std::string text = good;
        return text.insert(text.find('{') + 1, member + ",");
    };
    // Wraps the number 1 in the given number of levels: nested(2, "[", "]") gives [[1]].
    const auto nested = [](int levels, const char* open, const char* close) {
        std::string value;
        for (int i = 0; i < levels; ++i)
            value += open;
        value += "1";
        for (int i = 0; i < levels; ++i)
            value += close;
        return value;
    };
    const std::string refused = "not an assessment file (objects and lists nest deeper than 8 levels)";
    struct Case {
        const char* name;
        std::string text;
        std::string message; // empty: read
    };
    // The file's own object is the first level. Eight lists inside it make nine levels and are
    // refused; seven objects make eight and are read. In the last case the escaped quote does not
    // end the text, while the quote after the escaped backslash does, so a counter that mishandles
    // either one loses its place.
    const Case cases[] = {
        {"lists a hundred thousand deep", "{\"format\":" + nested(100000, "[", "]") + "}", refused},
        {"objects a hundred thousand deep", "{\"format\":" + nested(100000, "{\"a\":", "}") + "}", refused},
        {"unclosed lists", "{\"format\":" + std::string(100000, '['), refused},
        {"a tool's member one level too deep", withMember("\"tool\": " + nested(8, "[", "]")), refused},
        {"a tool's member as deep as allowed", withMember("\"tool\": " + nested(7, "{\"a\":", "}")), ""},
        {"brackets in texts", withMember("\"tool\": \"" + std::string(100, '[') + "\\\"{{{{{{{{{{\\\\\""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const Assessment read = ReadAssessment(c.text);
            EXPECT_EQ(c.message, "") << "read without an error";
            // An unknown member is passed over, and the inputs behind it are still read.
            EXPECT_EQ(read.inputs[F::ThunderDays], "30");
        } catch (const AssessmentError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

// The message is the program's own: where the text stops being JSON, not
// the library's words nor what it last read, which may be a long text.
TEST(Assessment, a_message_about_bad_json_carries_no_long_text_of_the_file)
{
    const std::string longText(100000, 'a');
    for (const std::string& text : {"{\"format\": \"" + longText + "\x01\"}", "{\"format\": 1" + longText + "}",
                                    "{\"format\": \"" + longText}) {
        try {
            ReadAssessment(text);
            ADD_FAILURE() << "read without an error";
        } catch (const AssessmentError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("not an assessment file (not JSON: ", 0), 0u) << message;
            EXPECT_NE(message.find(" at line 1, column "), std::string::npos) << message;
            EXPECT_EQ(message.find("aaaa"), std::string::npos) << message;
            for (const char* library : {"json.exception", "parse error", "syntax error", "last read", "literal"})
                EXPECT_EQ(message.find(library), std::string::npos) << message;
        }
    }
}

// A file as large as allowed, filled with the most members it can hold
// (a tool's own, which the reader passes over): it is read like any other.
// Each member costs the reader a look-up, so a reader whose objects search
// their members one by one takes minutes over it.
TEST(Assessment, reads_a_file_of_a_hundred_thousand_members_like_any_other)
{
    const std::string good = WriteAssessment(WorkedAssessment(Point));
    static constexpr char Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The size of the array includes its closing NUL, so one is taken off, leaving 62 digits.
    const std::size_t base = sizeof Digits - 1;
    std::string members;
    for (std::size_t n = 0;; ++n) {
        std::string key;
        // Writes n in base 62, lowest digit first: 0 gives "0", 61 gives "z", 62 gives "01". The
        // test for an empty key is what gives 0 a digit, and no two values of n share a key, so no
        // member is a duplicate.
        for (std::size_t rest = n; key.empty() || rest > 0; rest /= base)
            key += Digits[rest % base];
        const std::string member = "\"" + key + "\":0,";
        // Stops before the limit is passed; a file of exactly MaxAssessmentBytes is still allowed.
        // A member with a three-digit key, such as "001":0, with its comma, takes 8 bytes, hence
        // the six-figure count.
        if (good.size() + members.size() + member.size() > MaxAssessmentBytes)
            break;
        members += member;
    }
    std::string text = good;
    // Position 1 is just behind the opening brace. The last member's trailing comma joins the run
    // to the file's own first member.
    text.insert(1, members);
    const Assessment read = ReadAssessment(text);
    ExpectSameInputs(read.inputs, WorkedAssessment(Point).inputs);
}

TEST(Assessment, names_the_path_of_a_file_it_cannot_read)
{
    try {
        ReadAssessmentFile("/nonexistent/building.lrisk");
        ADD_FAILURE() << "read without an error";
    } catch (const AssessmentError& error) {
        EXPECT_STREQ(error.what(), "/nonexistent/building.lrisk: cannot be read");
    }
    const std::string path = ::testing::TempDir() + "assessment-test-not-json.lrisk";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before it is read.
    std::ofstream(path) << "not json";
    try {
        ReadAssessmentFile(path);
        ADD_FAILURE() << "read without an error";
    } catch (const AssessmentError& error) {
        EXPECT_EQ(std::string(error.what()).rfind(path + ": not an assessment file (not JSON", 0), 0u) << error.what();
    }
    std::remove(path.c_str());
}

// The writer refuses what the reader would: a file that is saved opens.
TEST(Assessment, refuses_to_write_what_it_would_not_read_back)
{
    // Exactly the 65536 bytes a text may have: one more line break is refused, while the last case
    // swaps its first five bytes for others and stays at the limit.
    const std::string longest(64 * 1024, 'n');
    struct Case {
        const char* name;
        std::function<void(Assessment&)> change;
        std::string message; // empty: written, and it reads back
    };
    const Case cases[] = {
        {"a tab in a number", [](Assessment& a) { a.inputs[F::ThunderDays] = "3\t0"; },
         "not saved: inputs.thunder-days: holds a control character"},
        {"an escape in a typed list text",
         [](Assessment& a) { a.inputs.selectItem(Field::TopographyList, -1, "Hil\x1b[2J"); },
         "not saved: inputs.topography.text: holds a control character"},
        {"a line break in the building", [](Assessment& a) { a.details.building = "a\nb"; },
         "not saved: details.building: holds a control character"},
        {"notes past 64 KiB", [&](Assessment& a) { a.details.notes = longest + "\n"; },
         "not saved: details.notes: is longer than 65536 bytes"},
        {"a digit for a mark", [](Assessment& a) { a.marks = RegionalMarks{"1", ""}; },
         "not saved: marks.decimal: \"1\" is a digit"},
        {"texts that escape to more than 1 MiB",
         [](Assessment& a) {
             // Each text is within its own limit, and the twelve together are 786432 bytes.
             // Escaping doubles every quote to make 1572864, over the limit of 1048576, so the
             // size has to be checked on the written text.
             const std::string quotes(64 * 1024, '"');
             for (const F field : {F::ThunderDays, F::ThundersPerYear, F::AreaSize, F::Density, F::Length, F::Width,
                                   F::Height})
                 a.inputs[field] = quotes;
             a.details = {quotes, quotes, quotes, quotes, quotes};
         },
         "not saved: the file is larger than 1048576 bytes"},
        {"notes of 64 KiB with line breaks and tabs",
         [&](Assessment& a) { a.details.notes = "a\tb\r\n" + longest.substr(5); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Assessment assessment = WorkedAssessment(Point);
        c.change(assessment);
        try {
            // An error from either call lands in the same handler; the "not saved: " in the
            // expected messages shows that it was the writer that refused.
            const Assessment read = ReadAssessment(WriteAssessment(assessment));
            EXPECT_EQ(c.message, "") << "written";
            EXPECT_EQ(read.details, assessment.details);
        } catch (const AssessmentError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
            // An empty message is the beginning of any text, so the check above would pass for a
            // case meant to be written. This one makes such a case fail.
            EXPECT_NE(c.message, "");
        }
    }
}

TEST(Assessment, a_text_that_is_not_utf8_cannot_be_saved)
{
    Assessment assessment = WorkedAssessment(Point);
    // The byte 0xFF occurs nowhere in valid UTF-8. The writer has to report it as its own
    // AssessmentError, not let another exception type through.
    assessment.inputs[F::Height] = "5\xff";
    EXPECT_THROW(WriteAssessment(assessment), AssessmentError);
}

} // namespace
} // namespace lightning
