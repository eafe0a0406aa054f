/*
 * Checks the rounding, writing and reading back of decimal figures against tables of expected
 * text, hand-picked edge cases and seeded random numbers. The tests of RoundToDecimalForm look at
 * digits and exponent before any text exists; those of WriteFixedText and WritePictureText look at
 * the finished text, where marks, padding and grouping come in. ReadDecimalText turns written text
 * back into a number to close the circle. The writing tests hand in their marks explicitly, except
 * the last one, which changes the current marks and puts them back.
 */
#include "numtext/WriteDecimalText.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/Errors.h"
#include "numtext/DecimalForm.h"
#include "numtext/ReadDecimalText.h"

namespace lightning {
namespace {

// The decimal mark comes first, the group mark second. An empty group mark leaves the digits
// unbroken, so 1234567.5 becomes 1234568 under CommaNoGroup.
const RegionalMarks CommaMarks{",", "."};
const RegionalMarks PointMarks{".", ","};
const RegionalMarks CommaNoGroup{",", ""};

// The two texts stand without their padding; blanksAfter says how many blanks the test appends, so
// they can be counted here rather than seen. For %-03.0f and 25.49 the text is 25 and one blank
// fills the width of 3.
struct FixedCase {
    const char* format;
    Number number;
    const char* withComma;
    const char* withPoint;
    int blanksAfter;
};

// Rounding goes to 18 significant digits first, then half away from zero at the format's last
// place. So 0.0005, which binary cannot hold exactly, becomes an exact 5 in the fourth place and
// goes up to 0.001. A result of zero has no minus sign: -0.0004 gives 0.000, but -0.0005 gives
// -0.001. From 10^18 on an exponent is written, with three digits under %-05.3f (1E018) and two
// under %-6.2f (1E20).
const FixedCase FixedCases[] = {
    {"%-03.0f", 25.49L, "25", "25", 1},
    {"%-03.0f", 2.5L, "3", "3", 2},
    {"%-03.0f", -2.5L, "-3", "-3", 1},
    {"%-03.0f", 0.4L, "0", "0", 2},
    {"%-03.0f", -0.4L, "0", "0", 2},
    {"%-03.0f", 1234.5L, "1235", "1235", 0},
    {"%-05.3f", 0.04L, "0,040", "0.040", 0},
    {"%-05.3f", 1.5L, "1,500", "1.500", 0},
    {"%-05.3f", 1234.5678L, "1234,568", "1234.568", 0},
    {"%-05.3f", 0.0005L, "0,001", "0.001", 0},
    {"%-05.3f", -0.0004L, "0,000", "0.000", 0},
    {"%-05.3f", -0.0005L, "-0,001", "-0.001", 0},
    {"%-05.3f", 0.0L, "0,000", "0.000", 0},
    {"%-05.3f", -0.0L, "0,000", "0.000", 0},
    {"%-05.3f", 1e18L, "1E018", "1E018", 0},
    {"%-05.3f", -1.5e20L, "-1,5E020", "-1.5E020", 0},
    {"%-9.6f", 0.001234L, "0,001234", "0.001234", 1},
    {"%-9.6f", 12.5L, "12,500000", "12.500000", 0},
    {"%-9.5f", 0.0123456L, "0,01235", "0.01235", 2},
    {"%-9.5f", 0.000004L, "0,00000", "0.00000", 2},
    {"%-9.8f", 1.5e-7L, "0,00000015", "0.00000015", 0},
    {"%-9.8f", 4e-9L, "0,00000000", "0.00000000", 0},
    {"%-9.8f", 1.234L, "1,23400000", "1.23400000", 0},
    {"%-6.2f", 0.125L, "0,13", "0.13", 2},
    {"%-6.2f", 1234.5L, "1234,50", "1234.50", 0},
    {"%-6.2f", 1e20L, "1E20", "1E20", 2},
    {"%-6.2f", 1.5e20L, "1,5E20", "1.5E20", 0},
    // Just below 10^18, rounding to 18 digits reaches 10^18 itself.
    {"%-05.3f", 999999999999999999.9L, "1E018", "1E018", 0},
    {"%-6.2f", 100000000000000000.5L, "100000000000000000,00", "100000000000000000.00", 0},
    {"%-9.8f", 0.000842525034955458L, "0,00084253", "0.00084253", 0},
    {"%-9.5f", 0.000842525034955458L, "0,00084", "0.00084", 2},
    {"%-9.6f", 0.0003L, "0,000300", "0.000300", 1},
    {"%-6.2f", 1186.90835110065L, "1186,91", "1186.91", 0},
    {"%-05.3f", 1e-30L, "0,000", "0.000", 0},
    {"%-05.3f", 1e-4940L, "0,000", "0.000", 0}, // subnormal
    {"%-05.3f", 999.9996L, "1000,000", "1000.000", 0},
};

TEST(WriteFixedText, writes_the_edge_case_table_under_both_marks)
{
    for (const FixedCase& c : FixedCases) {
        for (const bool comma : {true, false}) {
            const std::string expected = std::string(comma ? c.withComma : c.withPoint) +
                                         std::string(static_cast<std::size_t>(c.blanksAfter), ' ');
            // The trace is only a label: it goes through double and shows six decimals, so 1e-30
            // appears as 0.000000. The comparison below uses the full number.
            SCOPED_TRACE(std::string(c.format) + " of " + std::to_string(static_cast<double>(c.number)) +
                         (comma ? " with mark ','" : " with mark '.'"));
            EXPECT_EQ(WriteFixedText(c.format, c.number, comma ? CommaMarks : PointMarks), expected);
        }
    }
}

// The width is a minimum, so %2.3F still gives all five characters of 1.500. In the last case the
// mark takes three bytes in UTF-8 but counts as one character: 1, mark, 5 and 0 make four, which
// leaves two blanks up to 6.
TEST(WriteFixedText, pads_before_the_text_without_minus_and_never_cuts)
{
    EXPECT_EQ(WriteFixedText("%8.2f", 1.5L, PointMarks), "    1.50");
    EXPECT_EQ(WriteFixedText("%2.3F", 1.5L, PointMarks), "1.500");
    EXPECT_EQ(WriteFixedText("%.0f", 7.0L, PointMarks), "7");
    // A missing precision, or one above 18, means 2.
    EXPECT_EQ(WriteFixedText("%-5.f", 1.0L, PointMarks), "1.00 ");
    EXPECT_EQ(WriteFixedText("%-5.19f", 1.0L, PointMarks), "1.00 ");
    // The width counts characters, not the bytes of a wide mark.
    EXPECT_EQ(WriteFixedText("%-6.2f", 1.5L, RegionalMarks{"\u202F", ""}), "1\u202F" "50  ");
}

TEST(WriteFixedText, rejects_a_format_of_another_shape)
{
    // Each format breaks the shape in one way: no percent sign, nothing after it, another letter,
    // no letter, text after the letter, a comma for the point, or a plus flag.
    for (const char* format : {"", "%", "%d", "%-5.2", "%-5.2fx", "5.2f", "%-5,2f", "%+5.2f"}) {
        SCOPED_TRACE(format);
        EXPECT_THROW(WriteFixedText(format, 1.0L, PointMarks), Exception);
    }
}

TEST(WriteFixedText, writes_infinities_and_nan_padded_to_the_width)
{
    // These words have no digits to round, so the precision plays no part, yet the width still
    // does: INF gets two blanks to reach 5 and NAN six to reach 9. A picture has no width and
    // gives the bare word.
    const Number inf = std::numeric_limits<Number>::infinity();
    EXPECT_EQ(WriteFixedText("%-05.3f", inf, PointMarks), "INF  ");
    EXPECT_EQ(WriteFixedText("%-05.3f", -inf, PointMarks), "-INF ");
    EXPECT_EQ(WriteFixedText("%-9.8f", std::numeric_limits<Number>::quiet_NaN(), PointMarks), "NAN      ");
    EXPECT_EQ(WritePictureText("##,##0", -inf, PointMarks), "-INF");
}

TEST(WriteFixedText, without_a_decimal_mark_writes_whole_numbers)
{
    // With no mark to put between whole and broken part, the precision gives way and 2.808 is
    // written as 3. In exponent form the digits are kept by moving the point instead: -1.5e20
    // becomes -15 times 10^19, which reads back as the same number.
    const RegionalMarks none{"", ","};
    EXPECT_EQ(WriteFixedText("%-05.3f", 2.808L, none), "3    ");
    EXPECT_EQ(WriteFixedText("%-9.8f", 0.00001415L, none), "0        ");
    EXPECT_EQ(WriteFixedText("%-05.3f", -1.5e20L, none), "-15E019");
    EXPECT_EQ(ReadDecimalText("-15E019", ""), -1.5e20L);
}

struct PictureCase {
    Number number;
    const char* commaPoint;  // decimal ",", group "."
    const char* pointComma;  // decimal ".", group ","
    const char* commaNone;   // decimal ",", no group mark
};

// Pictures round to whole numbers, half away from zero, and again drop the minus sign of a zero.
// From 10^18 on the groups give way to an exponent form with at most 15 digits, so
// 123456789012345683968 ends in ...346E20. In 100000000000000000.5 the .5 lies past the 18th digit
// and is already gone before the rounding to a whole number.
const PictureCase PictureCases[] = {
    {0.0L, "0", "0", "0"},
    {0.4L, "0", "0", "0"},
    {-0.4L, "0", "0", "0"},
    {0.5L, "1", "1", "1"},
    {-0.5L, "-1", "-1", "-1"},
    {2.5L, "3", "3", "3"},
    {999.5L, "1.000", "1,000", "1000"},
    {1234.4L, "1.234", "1,234", "1234"},
    {-1234.4L, "-1.234", "-1,234", "-1234"},
    {1234567.5L, "1.234.568", "1,234,568", "1234568"},
    {123456789.0L, "123.456.789", "123,456,789", "123456789"},
    {1e18L, "1E18", "1E18", "1E18"},
    {1.5e18L, "1,5E18", "1.5E18", "1,5E18"},
    {-1.5e18L, "-1,5E18", "-1.5E18", "-1,5E18"},
    {123456789012345683968.0L, "1,23456789012346E20", "1.23456789012346E20", "1,23456789012346E20"},
    {100000000000000000.5L, "100.000.000.000.000.000", "100,000,000,000,000,000", "100000000000000000"},
    {70649.306613134L, "70.649", "70,649", "70649"},
    {11869083.5110065L, "11.869.084", "11,869,084", "11869084"},
};

TEST(WritePictureText, writes_the_edge_case_table_under_three_mark_settings_and_both_pictures)
{
    for (const PictureCase& c : PictureCases) {
        // Both pictures must give the same text, because the count of # signs sets no limit on the
        // digits and the comma's place does not matter, only its presence.
        for (const char* picture : {"##,##0", "##,###,##0"}) {
            SCOPED_TRACE(std::string(picture) + " of " + std::to_string(static_cast<double>(c.number)));
            EXPECT_EQ(WritePictureText(picture, c.number, CommaMarks), c.commaPoint);
            EXPECT_EQ(WritePictureText(picture, c.number, PointMarks), c.pointComma);
            EXPECT_EQ(WritePictureText(picture, c.number, CommaNoGroup), c.commaNone);
        }
    }
}

// The first 0 and the places after it must be filled, so #,000 turns 7 into 007, while ### has no
// such place and leaves 0 empty. The comma in a picture just asks for groups of three; the mark
// written comes from the RegionalMarks. A point in the picture is refused.
TEST(WritePictureText, fills_the_places_from_the_first_zero_and_groups_only_with_a_comma)
{
    EXPECT_EQ(WritePictureText("#,000", 7.0L, PointMarks), "007");
    EXPECT_EQ(WritePictureText("###", 0.0L, PointMarks), "");
    EXPECT_EQ(WritePictureText("###0", 12345.0L, PointMarks), "12345");
    EXPECT_EQ(WritePictureText("0,#", 12345.0L, RegionalMarks{",", "\u202F"}), "12\u202F" "345");
    EXPECT_THROW(WritePictureText("##.##0", 1.0L, PointMarks), Exception);
}

TEST(DecimalForm, rounds_to_eighteen_digits_then_half_away_from_zero)
{
    // The value of a form is 0.digits times 10^exponent, with no zeros at the end of the digits.
    // So 0.13 is 13 with exponent 0, and 0.001 is 1 with exponent -2.
    const DecimalForm eighth = RoundToDecimalForm(0.125L, 18, 2);
    EXPECT_EQ(eighth.digits(), "13");
    EXPECT_EQ(eighth.exponent, 0);
    const DecimalForm small = RoundToDecimalForm(0.0012L, 18, 3);
    EXPECT_EQ(small.digits(), "1");
    EXPECT_EQ(small.exponent, -2);
    // Rounding -99.96 to one decimal carries through every digit to -100.0, which leaves the
    // single digit 1 and raises the exponent from 2 to 3.
    const DecimalForm carry = RoundToDecimalForm(-99.96L, 18, 1);
    EXPECT_EQ(carry.digits(), "1");
    EXPECT_EQ(carry.exponent, 3);
    EXPECT_TRUE(carry.negative);
    EXPECT_TRUE(RoundToDecimalForm(-0.0004L, 18, 3).isZero());
    EXPECT_FALSE(RoundToDecimalForm(-0.0004L, 18, 3).negative);
    // The largest and smallest normal numbers keep at most 18 digits.
    const DecimalForm largest = RoundToDecimalForm(std::numeric_limits<Number>::max(), 18, 0);
    EXPECT_EQ(largest.exponent, 4933);
    EXPECT_EQ(largest.digits().substr(0, 12), "118973149535");
    const DecimalForm smallest = RoundToDecimalForm(std::numeric_limits<Number>::min(), 18, UnlimitedDecimals);
    EXPECT_EQ(smallest.exponent, -4931);
    EXPECT_EQ(smallest.digits().substr(0, 6), "336210");
}

TEST(DecimalForm, keeps_the_same_digits_on_either_side_of_nine)
{
    // 123456789.0123456789 (exactly representable to 18 digits): nine
    // digits before the point, so the cut moves past the ninth digit with
    // the decimals.
    const Number x = 123456789.0123456789L;
    EXPECT_EQ(RoundToDecimalForm(x, 18, 0).digits(), "123456789");
    EXPECT_EQ(RoundToDecimalForm(x, 18, 1).digits(), "123456789");
    EXPECT_EQ(RoundToDecimalForm(x, 18, 2).digits(), "12345678901");
    EXPECT_EQ(RoundToDecimalForm(x, 18, 4).digits(), "1234567890123");
    EXPECT_EQ(RoundToDecimalForm(x, 9, 4).digits(), "123456789");
    EXPECT_EQ(RoundToDecimalForm(x, 8, 4).digits(), "12345679");
    EXPECT_EQ(RoundToDecimalForm(x, 10, 4).digits(), "123456789");
    // A carry at the ninth digit runs through all of them, and one at the
    // tenth stops in the ninth.
    const DecimalForm carry = RoundToDecimalForm(999999999.5L, 18, 0);
    EXPECT_EQ(carry.digits(), "1");
    EXPECT_EQ(carry.exponent, 10);
    EXPECT_EQ(RoundToDecimalForm(999999999.5L, 18, 1).digits(), "9999999995");
    EXPECT_EQ(RoundToDecimalForm(123456789.96L, 18, 1).digits(), "12345679");
    EXPECT_EQ(RoundToDecimalForm(123456789.96L, 18, 1).exponent, 9);
    EXPECT_EQ(RoundToDecimalForm(0.1234567891L, 18, 9).digits(), "123456789");
    EXPECT_EQ(RoundToDecimalForm(0.1234567891L, 18, 10).digits(), "1234567891");
}

// Whole numbers below 10^18 are exact in the 80-bit format and scale
// exactly to eighteen digits, so their forms are their decimal digits;
// each half of nine digits is split with every digit value in each place.
TEST(DecimalForm, gives_the_exact_digits_of_whole_numbers)
{
    std::vector<std::uint64_t> values;
    // The last step takes power to 10^19, which still fits in 64 bits, so the loop ends without
    // wrapping round. Zero and values from 10^18 up get into the list here and are skipped when it
    // is checked.
    for (std::uint64_t power = 1; power <= 1000000000000000000u; power *= 10)
        for (const std::uint64_t value : {power - 1, power, power + 1, 9 * power, 5 * power + 5})
            values.push_back(value);
    for (const std::uint64_t value : {100000001u, 909090909u, 123456789u, 987654321u, 999999998u, 500000000u})
        for (const std::uint64_t low : {0u, 1u, 99999999u, 999999999u, 100000000u, 123456789u})
            values.push_back(value * 1000000000u + low);
    // The fixed seed makes a failure repeatable.
    std::mt19937_64 random(42);
    for (int i = 0; i < 200000; ++i) {
        // The length is drawn first, so short numbers turn up as often as long ones. For one digit
        // limit is 10 and the value 1 + (0 to 8), so it is neither zero nor longer than asked.
        const int digits = 1 + static_cast<int>(random() % 18);
        std::uint64_t limit = 1;
        for (int d = 0; d < digits; ++d)
            limit *= 10;
        values.push_back(1 + random() % (limit - 1));
    }
    for (const std::uint64_t value : values) {
        if (value == 0 || value >= 1000000000000000000u)
            continue;
        std::string expected = std::to_string(value);
        // The exponent must be taken before the end zeros are erased: 1200 has exponent 4 and
        // digits 12. Taken after, it would be 2.
        const auto exponent = static_cast<int>(expected.size());
        expected.erase(expected.find_last_not_of('0') + 1);
        const DecimalForm form = RoundToDecimalForm(static_cast<Number>(value), 18, 0);
        ASSERT_EQ(form.digits(), expected) << value;
        ASSERT_EQ(form.exponent, exponent) << value;
    }
}

TEST(DecimalForm, never_exceeds_eighteen_digits_just_below_a_power_of_ten)
{
    for (int k = -300; k <= 300; ++k) {
        const Number power = std::pow(10.0L, static_cast<Number>(k));
        // Visits the power itself and its three nearest neighbours below, where digits such as
        // 999... may round up and need one more place. i is a Number too, as both are declared
        // together.
        for (Number x = power, i = 0; i < 4; ++i, x = std::nextafter(x, Number{0})) {
            const DecimalForm form = RoundToDecimalForm(x, 18, UnlimitedDecimals);
            ASSERT_LE(form.digitCount, 18);
            ASSERT_GE(form.digitCount, 1);
            ASSERT_NE(form.digits().front(), '0');
            ASSERT_NE(form.digits().back(), '0');
            // The form stands for the same number to 17 significant digits.
            const Number back = std::stold(std::string(form.digits()) + "e" +
                                           std::to_string(form.exponent - form.digitCount));
            ASSERT_LE(std::fabs(back - x), std::fabs(x) * 1e-17L) << "k " << k;
        }
    }
}

// A written figure reads back as the number rounded to the format's place.
TEST(WriteDecimalText, round_trips_under_several_mark_sets_fake_ones_included)
{
    // Marks that no region uses, marks of several bytes and an empty group mark show that nothing
    // depends on a comma or point. WriteFixedText writes no groups, so reading back needs just the
    // decimal mark.
    const RegionalMarks markSets[] = {
        {",", "."}, {".", ","}, {"?", "~"}, {"\u202F", "\u00A0"}, {",", ""},
    };
    // The precision repeats the digit after the point in the format and must be changed along with
    // it, since the allowed error is worked out from it.
    const struct {
        const char* format;
        int precision;
    } formats[] = {{"%-03.0f", 0}, {"%-05.3f", 3}, {"%-9.6f", 6}, {"%-9.5f", 5}, {"%-9.8f", 8}, {"%-6.2f", 2}};
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    // Sizes run from far below the last place of each format up to about 10^18, where the exponent
    // form begins.
    std::uniform_int_distribution<int> scale(-12, 17);
    for (int i = 0; i < 3000; ++i) {
        const Number x = static_cast<Number>(mantissa(random)) * std::pow(10.0L, scale(random));
        for (const RegionalMarks& marks : markSets) {
            for (const auto& format : formats) {
                const std::string text = WriteFixedText(format.format, x, marks);
                const Number back = ReadDecimalText(text, marks.decimal);
                const Number place = std::pow(10.0L, -format.precision);
                // Half a place is the most that rounding to the format may move the number: with
                // three decimals 2.8084 reads back as 2.808, off by 0.0004 of an allowed 0.0005.
                // The second part covers the 18-digit cut, which outweighs the first for large
                // numbers.
                ASSERT_LE(std::fabs(back - x), place / 2 + std::fabs(x) * 1e-17L)
                    << format.format << " of " << static_cast<double>(x) << " wrote \"" << text << "\"";
            }
        }
    }
}

TEST(WriteDecimalText, uses_the_current_marks_without_explicit_ones)
{
    // The current marks outlast this test, so they are saved and set back for the tests that
    // follow. EXPECT lets the run reach that last line even after a mismatch.
    const RegionalMarks saved = CurrentRegionalMarks();
    SetRegionalMarks({"?", "~"});
    EXPECT_EQ(WriteFixedText("%-05.3f", 2.80841678318486L), "2?808");
    EXPECT_EQ(WritePictureText("##,##0", 1234567.0L), "1~234~567");
    SetRegionalMarks(saved);
}

} // namespace
} // namespace lightning
