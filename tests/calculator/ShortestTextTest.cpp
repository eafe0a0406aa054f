/*
 * Checks the shortest decimal text that still identifies one floating point number, for double and
 * long double and under several decimal marks. The first two tests pin exact texts; the last sends
 * texts through ReadDecimalText and expects the number it started from.
 */
#include "calculator/ShortestText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "numtext/ReadDecimalText.h"

namespace lightning {
namespace {

const RegionalMarks Point{".", ","};
const RegionalMarks Comma{",", "."};
const RegionalMarks NoMark{"", ","};
const RegionalMarks Fake{"?", "~"};

TEST(ShortestText, writes_the_fewest_digits_in_plain_positions_or_with_an_exponent)
{
    // Plain positions reach from 1e-6 up to at least 1.5e20; 1e-7 and 1.5e21 take an exponent.
    // Without a decimal mark a fraction becomes whole digits with an exponent, so 2.5 is "25e-1".
    // Group marks do not appear, even in 150000000000000000000.
    const struct Case {
        const char* name;
        double value;
        const RegionalMarks& marks;
        const char* text;
    } cases[] = {
        {"a tenth", 0.1, Point, "0.1"},
        {"a whole number", 300.0, Point, "300"},
        {"zero", 0.0, Point, "0"},
        {"negative zero", -0.0, Point, "-0"},
        {"negative", -2.5, Point, "-2.5"},
        {"small, still plain", 1.4154420587251699e-05, Point, "0.000014154420587251699"},
        {"a millionth is plain", 1e-6, Point, "0.000001"},
        {"a ten-millionth has an exponent", 1e-7, Point, "1e-7"},
        {"large, still plain", 1.5e20, Point, "150000000000000000000"},
        {"1e21 has an exponent", 1.5e21, Point, "1.5e21"},
        {"the largest double", DBL_MAX, Point, "1.7976931348623157e308"},
        {"the smallest subnormal", 4.9406564584124654e-324, Point, "5e-324"},
        {"mark ','", 2.5, Comma, "2,5"},
        {"fake mark", 0.0003, Fake, "0?0003"},
        {"no mark, a fraction", 2.5, NoMark, "25e-1"},
        {"no mark, a whole number", 300.0, NoMark, "300"},
        {"no mark, small", 0.0003, NoMark, "3e-4"},
        {"infinity", INFINITY, Point, "INF"},
        {"minus infinity", -INFINITY, Point, "-INF"},
        {"not a number", NAN, Point, "NAN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShortestText(c.value, c.marks), c.text);
    }
}

TEST(ShortestText, writes_80_bit_numbers_with_the_digits_they_need)
{
    // The L suffix makes these long double. The digits expected here hold where that type is the
    // 80-bit format.
    EXPECT_EQ(ShortestText(0.1L, Point), "0.1");
    // 19 digits are 4e-20 off the 80-bit third, more than half its spacing
    // of 2.7e-20; the 20th digit pins it.
    EXPECT_EQ(ShortestText(1.0L / 3.0L, Point), "0.33333333333333333334");
    // The double third held at 80 bits needs as many: its own digits.
    EXPECT_EQ(ShortestText(static_cast<long double>(1.0 / 3.0), Point), "0.33333333333333331483");
}

TEST(ShortestText, reads_back_as_the_same_number_under_every_mark)
{
    const double values[] = {0.1, 2.808416783184859, 1e-7, 123456789.125, 6.02214076e23, 5e-324, -0.0003, 1e300};
    for (const RegionalMarks& marks : {Point, Comma, NoMark, Fake}) {
        for (const double value : values) {
            // std::to_string gives six decimals, so 1e-7 is traced as 0.000000; the text printed
            // on failure tells such values apart.
            SCOPED_TRACE(marks.decimal + " " + std::to_string(value));
            const std::string text = ShortestText(value, marks);
            // Compares exactly: EXPECT_DOUBLE_EQ would let a neighbouring double pass, which is a
            // different number here.
            EXPECT_EQ(static_cast<double>(ReadDecimalText(text, marks.decimal)), value) << text;
        }
    }
}

} // namespace
} // namespace lightning
