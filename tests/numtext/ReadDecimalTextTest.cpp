/*
 * Checks how ReadDecimalText turns text into a Number under a given decimal mark, or throws
 * EConvertError. The main table runs each text under a comma and under a point; the tests after it
 * look at what a table of values cannot show: the sign of zero, precision, the message, marks of
 * several bytes and the end of a view. The last test leaves the mark out and so depends on the
 * shared regional marks, which it sets and puts back.
 */
#include "numtext/ReadDecimalText.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

#include "model/Errors.h"

namespace lightning {
namespace {

// nullopt: the text is no number.
struct Case {
    // Each text carries two results, since the same text may be a number under one mark and an
    // error under the other.
    const char* text;
    std::optional<Number> withComma;
    std::optional<Number> withPoint;
};

constexpr auto Error = std::nullopt;

// Rules to keep: only spaces may surround the number, no group marks are taken, a mark without
// digits reads as 0, and an exponent without digits counts as 0 (1e+ is 1). A value beyond the
// range of Number is an error, one too small becomes 0, and a zero stays 0 whatever its exponent.
const Case Cases[] = {
    {"0", 0.0L, 0.0L},
    {"0,0", 0.0L, Error},
    {"0.0", Error, 0.0L},
    {"", Error, Error},
    {"   ", Error, Error},
    {" 12,5 ", 12.5L, Error},
    {"12.5", Error, 12.5L},
    {"1e3", 1000.0L, 1000.0L},
    {"1E3", 1000.0L, 1000.0L},
    {"1e+3", 1000.0L, 1000.0L},
    {"-3", -3.0L, -3.0L},
    {"+3", 3.0L, 3.0L},
    {"007", 7.0L, 7.0L},
    {"1.234,5", Error, Error},
    {"1,234.5", Error, Error},
    {"1 234", Error, Error},
    {",", 0.0L, Error},
    {",5", 0.5L, Error},
    {"5,", 5.0L, Error},
    {"1e", 1.0L, 1.0L},
    {"1e+", 1.0L, 1.0L},
    {"e3", Error, Error},
    {"- 5", Error, Error},
    {"--1", Error, Error},
    {"+-1", Error, Error},
    {"\t5", Error, Error},
    {"5\t", Error, Error},
    {"\xC2\xA0" "5", Error, Error}, // a non-breaking space is no blank
    {"1,5e-3", 0.0015L, Error},
    {"1e4933", Error, Error},
    {"1e5000", Error, Error},
    {"1e-4999", 0.0L, 0.0L},
    {"1,2,3", Error, Error},
    {"0x10", Error, Error},
    {"30", 30.0L, 30.0L},
    {"2.5", Error, 2.5L},
    {"0,1", 0.1L, Error},
    {"5  ", 5.0L, 5.0L}, // a left-aligned written figure reads back
    {"0,00084  ", 0.00084L, Error},
    {"123456789012345678", 123456789012345678.0L, 123456789012345678.0L},
    {"-", Error, Error},
    {"+", Error, Error},
    {".", Error, 0.0L},
    {"1e-", 1.0L, 1.0L},
    {"1e4999", Error, Error},
    {"0e4999", 0.0L, 0.0L},
};

TEST(ReadDecimalText, reads_the_edge_case_table_under_both_marks)
{
    for (const Case& c : Cases) {
        for (const bool comma : {true, false}) {
            const std::optional<Number> expected = comma ? c.withComma : c.withPoint;
            const char* mark = comma ? "," : ".";
            SCOPED_TRACE(std::string("text \"") + c.text + "\" with mark '" + mark + "'");
            if (expected) {
                // No row expects -1, so a value that was never assigned cannot pass for a result.
                Number value = -1;
                ASSERT_NO_THROW(value = ReadDecimalText(c.text, mark));
                EXPECT_EQ(value, *expected);
                // 0.0 and -0.0 compare equal, so the sign needs a check of its own.
                EXPECT_EQ(std::signbit(value), std::signbit(*expected));
            } else {
                EXPECT_THROW(ReadDecimalText(c.text, mark), EConvertError);
            }
        }
    }
}

TEST(ReadDecimalText, gives_negative_zero_for_a_minus_before_zero)
{
    // The minus applies even when the mark stands alone without a digit.
    EXPECT_TRUE(std::signbit(ReadDecimalText("-,", ",")));
    EXPECT_TRUE(std::signbit(ReadDecimalText("-0", ".")));
    EXPECT_EQ(ReadDecimalText("-,", ","), 0.0L);
}

TEST(ReadDecimalText, reads_huge_and_tiny_exponents_within_a_few_units_in_the_last_place)
{
    // Scaling by a large power of ten may round more than once, so these values are held to a
    // relative error of four epsilons and not to equality.
    const struct {
        const char* text;
        Number about;
    } cases[] = {
        {"1e500", 1e500L},
        {"1e0500", 1e500L},
        {"1,5e-3", 1.5e-3L},
        {"1e4932", 1e4932L},
        {"-2,5e-4000", -2.5e-4000L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Number value = ReadDecimalText(c.text, ",");
        EXPECT_LE(std::fabs(value - c.about), std::fabs(c.about) * 4 * std::numeric_limits<Number>::epsilon());
    }
    // Below the normal range the value becomes subnormal, without error.
    const Number tiny = ReadDecimalText("1e-4950", ",");
    // 1e-4950 lies between the smallest subnormal, about 3.6e-4951, and the smallest normal value,
    // about 3.4e-4932.
    EXPECT_GT(tiny, 0.0L);
    EXPECT_LT(tiny, std::numeric_limits<Number>::min());
}

TEST(ReadDecimalText, quotes_the_whole_untrimmed_text_in_its_message)
{
    // Blanks are skipped for reading but must come back in the message, and a number out of range
    // gets the same wording as a malformed one.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {" 12.5x", "' 12.5x' is not a valid floating point value"},
        {"", "'' is not a valid floating point value"},
        {"  0,0 ", "'  0,0 ' is not a valid floating point value"},
        {"1e4933", "'1e4933' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ReadDecimalText(c.text, ".");
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

TEST(ReadDecimalText, reads_the_nearest_80_bit_value_for_short_texts)
{
    // Up to 19 digits and |n| <= 27 every step is exact but the last.
    const struct {
        // The digits fit a 64-bit significand as a whole number, and so does 10^27 without its
        // factors of two (5^27 is about 7.5e18). 0,04 is thus 4 / 100, rounded once, and must
        // equal the compiler's literal exactly.
        const char* text;
        Number nearest;
    } cases[] = {
        {"0,1", 0.1L},
        {"0,04", 0.04L},
        {"2,80841678318486", 2.80841678318486L},
        {"0,000842525034955458", 0.000842525034955458L},
        {"1234567890123456789", 1234567890123456789.0L},
        {"3,14159265358979324", 3.14159265358979324L},
        {"1e27", 1e27L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadDecimalText(c.text, ","), c.nearest);
    }
}

TEST(ReadDecimalText, accepts_a_mark_of_several_bytes_and_fake_marks)
{
    // U+202F takes three bytes in UTF-8, so the mark must be compared as a whole and skipped as a
    // whole.
    EXPECT_EQ(ReadDecimalText("12\u202F5", "\u202F"), 12.5L);
    EXPECT_EQ(ReadDecimalText("12?5", "?"), 12.5L);
    EXPECT_THROW(ReadDecimalText("12\xE2\x80", "\u202F"), EConvertError); // a cut-off mark
    EXPECT_THROW(ReadDecimalText("12.5", "?"), EConvertError);
}

TEST(ReadDecimalText, without_a_decimal_mark_reads_whole_numbers_and_exponents_only)
{
    EXPECT_EQ(ReadDecimalText("42", ""), 42.0L);
    // The exponent is the way left to write a fraction: 15 * 10^-1 = 1.5.
    EXPECT_EQ(ReadDecimalText("15e-1", ""), 1.5L);
    EXPECT_THROW(ReadDecimalText("1.5", ""), EConvertError);
    EXPECT_THROW(ReadDecimalText("1,5", ""), EConvertError);
    EXPECT_THROW(ReadDecimalText("", ""), EConvertError);
}

TEST(ReadDecimalText, never_reads_past_the_end_of_its_text)
{
    // The view ends inside a longer buffer: what follows must not count.
    const std::string buffer = "12,5xyz";
    // The view holds just 12,5; reading on into the x would make it an error.
    EXPECT_EQ(ReadDecimalText(std::string_view(buffer).substr(0, 4), ","), 12.5L);
    // The view ends after the e, so the result is 1; a reader that ran on to the 5 would give
    // 100000.
    EXPECT_EQ(ReadDecimalText(std::string_view("1e5", 2), ","), 1.0L);
    // A mark cut by the end of the text is no mark.
    EXPECT_THROW(ReadDecimalText(std::string_view("7\u202F5", 2), "\u202F"), EConvertError);
}

TEST(ReadDecimalText, with_no_explicit_marks_uses_the_current_decimal_mark)
{
    // The marks are shared by the whole process, so they are saved first and restored at the end
    // for the tests that follow.
    const RegionalMarks saved = CurrentRegionalMarks();
    SetRegionalMarks({",", "."});
    EXPECT_EQ(ReadDecimalText("2,5"), 2.5L);
    EXPECT_THROW(ReadDecimalText("2.5"), EConvertError);
    // The same two texts swap roles: what was refused above is now the number.
    SetRegionalMarks({".", ","});
    EXPECT_EQ(ReadDecimalText("2.5"), 2.5L);
    // A failed EXPECT does not end the test, so the saved marks still come back after one.
    SetRegionalMarks(saved);
}

} // namespace
} // namespace lightning
