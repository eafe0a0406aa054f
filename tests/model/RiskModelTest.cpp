/*
 * Checks the risk calculation from thunder days and building size to the colour and verdict, and
 * the power function on its own. Compute chains the model's functions in their order of
 * dependence, and the worked examples compare each figure it collects as text of 15 digits. Other
 * tests call single steps to pin the limit at 0.001, the error raised by each bad input and the
 * handling of negative values. The last ones hold RaiseToPower to its rules and, bit for bit, to
 * an x87 sequence written out here.
 */
#include "model/RiskModel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "model/Errors.h"
#include "model/FactorTables.h"

namespace lightning {
namespace {

// Compares to 15 significant digits, the precision of the worked figures.
::testing::AssertionResult SameTo15Digits(const char*, const char*, Number actual, const char* expected)
{
    // One digit before the point and 14 after it make 15: 300 becomes 3.00000000000000e+02. Both
    // sides go through the same format, so they are rounded alike.
    char text[64];
    std::snprintf(text, sizeof text, "%.14Le", actual);
    char wanted[64];
    // The expected figure stays text until here, so that it is read at the full width of Number
    // and not first rounded to a double.
    std::snprintf(wanted, sizeof wanted, "%.14Le", std::strtold(expected, nullptr));
    if (std::string(text) == wanted)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << text << ", expected " << wanted;
}

// The macro hands the predicate the source text of both arguments before their values, hence its
// two unnamed parameters.
#define EXPECT_15(actual, expected) EXPECT_PRED_FORMAT2(SameTo15Digits, actual, expected)

struct Figures {
    // These figures are held as doubles, so each is rounded when stored; inverseStrikes alone
    // keeps the width of Number.
    double ng, ae, ac, n, p, r, inverseRisk, scaledInverseStrikes;
    Number inverseStrikes;
};

// Each figure is computed from the stored ones before it, so the order of the steps matters. The
// factors come as a reference to an array of exactly five: a list of another length does not
// compile.
Figures Compute(Number thunderDays, double l, double w, double h, bool abstractValues,
                const double (&factors)[5])
{
    Figures f{};
    f.ng = DensityFromThunderDays(thunderDays);
    f.ae = ExposureArea(l, w, h, abstractValues);
    // Turns square metres into square kilometres, the unit of the density: 300 becomes 0.0003.
    f.ac = CaptureArea(f.ae);
    f.n = YearlyStrikes(f.ac, f.ng);
    f.p = FactorProduct(factors[0], factors[1], factors[2], factors[3], factors[4]);
    f.r = WeightedRisk(f.p, f.n);
    f.inverseRisk = InverseRisk(f.r);
    // Both inverses start from the strikes N, not from the risk R. In the first example they are
    // 1186.9 and 10000 times that, 11869083.5.
    f.inverseStrikes = InverseStrikes(f.n);
    f.scaledInverseStrikes = ScaledInverseStrikes(f.n);
    return f;
}

// Their product is 0.7 * 0.2 * 1.0 * 0.4 * 0.3 = 0.0168, and that of the last items 1.7 * 2.0 *
// 1.7 * 2.0 * 1.7 = 19.652.
constexpr double StartFactors[5] = {0.7, 0.2, 1.0, 0.4, 0.3};
constexpr double LastFactors[5] = {1.7, 2.0, 1.7, 2.0, 1.7};

// Worked examples, each figure to 15 significant digits: the README's
// building (30 thunder days, 10 x 10 x 5 m, the start items), the same with
// abstract values (Ae adds the circle of radius H: pi * 5^2 = 78.5398163397448),
// and a larger building with every list at its last item.
TEST(RiskModel, computes_the_worked_examples)
{
    // The first area is roof plus walls: 10 * 10 + 2 * 10 * 5 + 2 * 10 * 5 = 300. The density
    // 2.80841678318486 equals 0.04 * 30^1.25, and R is the factor product times N: 0.0168 *
    // 0.000842525 = 0.0000141544.
    const struct Case {
        const char* name;
        Number thunderDays;
        double l, w, h;
        bool abstractValues;
        const double (&factors)[5];
        const char *ng, *ae, *ac, *n, *p, *r, *inverseRisk, *inverseStrikes, *scaledInverseStrikes;
        Colour colour;
        VerdictKind verdict;
    } cases[] = {
        {"30 thunder days", 30, 10, 10, 5, false, StartFactors, "2.80841678318486", "300", "0.0003",
         "0.000842525034955458", "0.0168", "0.0000141544205872517", "70649.306613134", "1186.90835110065",
         "11869083.5110065", Colour::Green, VerdictKind::Optional},
        {"abstract values", 30, 10, 10, 5, true, StartFactors, "2.80841678318486", "378.539816339745",
         "0.000378539816339745", "0.00106309757331225", "0.0168", "0.0000178600392316459", "55990.9184425597",
         "940.647429835003", "9406474.29835003", Colour::Green, VerdictKind::Optional},
        {"largest factors", 40, 20, 15, 10, false, LastFactors, "4.02378697498539", "1000", "0.001",
         "0.00402378697498539", "19.652", "0.0790754616324129", "12.6461481141718", "248.522102739703",
         "2485221.02739703", Colour::Red, VerdictKind::Needed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Figures f = Compute(c.thunderDays, c.l, c.w, c.h, c.abstractValues, c.factors);
        EXPECT_15(f.ng, c.ng);
        EXPECT_15(f.ae, c.ae);
        // Without the circle the area is a whole number and must match to the last bit; with it,
        // pi makes the area inexact and only the 15 digits count.
        if (!c.abstractValues) {
            EXPECT_EQ(f.ae, std::strtod(c.ae, nullptr)) << "whole areas are exact";
        }
        EXPECT_15(f.ac, c.ac);
        EXPECT_15(f.n, c.n);
        EXPECT_15(f.p, c.p);
        EXPECT_15(f.r, c.r);
        EXPECT_15(f.inverseRisk, c.inverseRisk);
        EXPECT_15(f.inverseStrikes, c.inverseStrikes);
        EXPECT_15(f.scaledInverseStrikes, c.scaledInverseStrikes);
        EXPECT_EQ(RiskColour(f.r), c.colour);
        EXPECT_EQ(RiskVerdict(f.r).kind, c.verdict);
    }
    EXPECT_15(RaiseToPower(5, 2) * 3.14159265358979323846L, "78.5398163397448");
}

TEST(RiskModel, reaches_the_double_nearest_a_thousandth_exactly_and_calls_it_needed)
{
    // The area is 20 * 15 + 2 * 20 * 10 + 2 * 15 * 10 = 1000 square metres, or 0.001 square
    // kilometres. A density of 1 and factors of 1 carry that value unchanged into R.
    const double n = YearlyStrikes(CaptureArea(ExposureArea(20, 15, 10, false)), 1.0);
    const double r = WeightedRisk(FactorProduct(1.0, 1.0, 1.0, 1.0, 1.0), n);
    // Full equality matters because this value is the limit itself, and the limit belongs to the
    // red, needed side.
    EXPECT_EQ(r, 0.001);
    EXPECT_EQ(RiskColour(r), Colour::Red);
    EXPECT_EQ(RiskVerdict(r).kind, VerdictKind::Needed);
    // The double nearest 0.001 lies slightly above it, so the quotient is exactly 1000 only once
    // rounded to a double.
    EXPECT_EQ(InverseRisk(r), 1000.0);
    EXPECT_EQ(ScaledInverseStrikes(n), 10000000.0);
}

TEST(RiskModel, derives_densities_and_thunder_days)
{
    // The inverse of the density formula: (2.5 / 0.04)^0.8 = 62.5^0.8, about 27.334.
    EXPECT_15(ThunderDaysFromDensity(2.5), "27.334051848582");
    EXPECT_EQ(DensityFromMeasurements(12, 4), 3.0);
    EXPECT_EQ(DensityFromThunderDays(0), 0.0);
    EXPECT_EQ(ThunderDaysFromDensity(0.0), 0.0);
    // A density that rounds to 0 as a double gives 0 thunder days.
    EXPECT_EQ(ThunderDaysFromDensity(static_cast<double>(1e-4000L)), 0.0);
}

TEST(RiskModel, raises_each_error_at_the_operation_that_meets_it)
{
    // Several cases overflow only on rounding to a double: 1 / 4.9e-324 is about 2e323, which a
    // Number still holds. The two power cases reach 1e6000 and 1e5000, beyond the 80-bit range of
    // about 1.2e4932.
    const struct {
        const char* name;
        std::function<void()> step;
        const char* message;
    } cases[] = {
        {"area 0, strikes not 0", [] { DensityFromMeasurements(12, 0); }, "Floating point division by zero"},
        {"area 0, strikes 0", [] { DensityFromMeasurements(0, 0); }, "Invalid floating point operation"},
        {"negative thunder days", [] { DensityFromThunderDays(-1); }, "Invalid floating point operation"},
        {"R = 0", [] { InverseRisk(0.0); }, "Floating point division by zero"},
        {"N = 0 scaled", [] { ScaledInverseStrikes(0.0); }, "Floating point division by zero"},
        {"N = 0", [] { InverseStrikes(0.0); }, "Floating point division by zero"},
        {"a density beyond the double range", [] { DensityFromMeasurements(1e300L, 1e-300L); },
         "Floating point overflow"},
        {"thunder days beyond the double range", [] { DensityFromThunderDays(1e300L); }, "Floating point overflow"},
        {"an exposure beyond the double range", [] { ExposureArea(1e300, 1e300, 0, false); },
         "Floating point overflow"},
        {"a risk beyond the double range", [] { WeightedRisk(1e300, 1e300); }, "Floating point overflow"},
        {"1 / R beyond the double range", [] { InverseRisk(4.9e-324); }, "Floating point overflow"},
        {"an 80-bit power overflow", [] { RaiseToPower(1e3000L, 2); }, "Floating point overflow"},
        {"an exponential overflow", [] { RaiseToPower(1e4000L, 1.25L); }, "Floating point overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.step();
            ADD_FAILURE() << "no error";
        } catch (const EMathError& error) {
            // The catch takes the common base class, so the message is what tells the kinds of
            // error apart.
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

TEST(RiskModel, lets_negative_inputs_pass_through)
{
    // H = -5 adds the same circle as H = 5; the side walls turn negative.
    const double plus = ExposureArea(10, 10, 5, true) - ExposureArea(10, 10, 5, false);
    const double minus = ExposureArea(10, 10, -5, true) - ExposureArea(10, 10, -5, false);
    // Each difference leaves the circle's area, but the areas subtracted differ in size (about
    // 378.5 and -21.5) and so do their rounding errors; hence the comparison with a small
    // tolerance.
    EXPECT_DOUBLE_EQ(plus, minus);
    // Roof 100 plus four walls of 10 * -5 each: nothing clamps a negative height to 0.
    EXPECT_EQ(ExposureArea(10, 10, -5, false), 100.0 - 200.0);
    EXPECT_EQ(DensityFromMeasurements(-12, 4), -3.0);
    EXPECT_EQ(YearlyStrikes(-0.5, 2), -1.0);
}

TEST(RaiseToPower, follows_its_four_rules_in_order)
{
    // The exponent 0 is decided before the base 0, so 0^0 is 1.
    EXPECT_EQ(RaiseToPower(0, 0), 1.0L);
    EXPECT_EQ(RaiseToPower(-7, 0), 1.0L);
    EXPECT_EQ(RaiseToPower(0, 0.8L), 0.0L);
    EXPECT_EQ(RaiseToPower(0, 2), 0.0L);
    // A whole exponent needs no logarithm, which is why a negative base is allowed here and
    // refused for 0.5 and 1.25 below.
    EXPECT_EQ(RaiseToPower(-5, 2), 25.0L);
    EXPECT_EQ(RaiseToPower(3, 5), 243.0L);
    EXPECT_EQ(RaiseToPower(2, -3), 0.125L);
    const Number h = 1.1L;
    // Exact equality holds only if the square is a plain multiplication; a detour through
    // logarithms could change the last bits.
    EXPECT_EQ(RaiseToPower(h, 2), h * h);
    // 2147483647 is the largest 32-bit signed whole number. This exponent and the next one lie on
    // either side of that bound and must end in the same error.
    EXPECT_THROW(RaiseToPower(2, 2147483647.0L), EOverflow);
    EXPECT_THROW(RaiseToPower(2, 2147483648.0L), EOverflow); // too large for rule 3
    EXPECT_THROW(RaiseToPower(-8, 0.5L), EInvalidOp);
    EXPECT_THROW(RaiseToPower(-30, 1.25L), EInvalidOp);
    // A negative power of 0 is 1 divided by 0, whether the exponent is whole or not.
    EXPECT_THROW(RaiseToPower(0, -0.5L), EZeroDivide);
    EXPECT_THROW(RaiseToPower(0, -2), EZeroDivide);
}

// The processor's sequence written out in one piece, as a reference for the
// step-by-step version.
Number X87Power(Number x, Number y)
{
    // Needs x > 0 because of the logarithm. f2xm1 accepts only -1 to 1, so t is split into a whole
    // part i and a small rest, and fscale multiplies by 2^i at the end. For 2^0.8, t is about 0.8,
    // i is 1 and the rest -0.2: 2^-0.2 = 0.8706, doubled 1.7411. The final fstp drops i, leaving
    // the result alone on the register stack.
    Number result;
    asm("fldln2\n\t"
        "fxch %%st(1)\n\t"
        "fyl2x\n\t"            // ln x = ln 2 * log2 x
        "fldt %2\n\t"
        "fmulp\n\t"            // y * ln x
        "fldl2e\n\t"
        "fmulp\n\t"            // t = y * ln x * log2 e
        "fld %%st(0)\n\t"
        "frndint\n\t"          // i, t
        "fxch %%st(1)\n\t"     // t, i
        "fsub %%st(1), %%st\n\t" // t - i, i
        "f2xm1\n\t"
        "fld1\n\t"
        "faddp\n\t"            // 2^(t - i), i
        "fscale\n\t"
        "fstp %%st(1)\n\t"
        : "=t"(result)
        : "0"(x), "m"(y));
    return result;
}

TEST(RaiseToPower, uses_the_x87_sequence_bit_for_bit_not_the_library_power)
{
    int differentFromPowl = 0;
    // Covers x from 0.1 to 2000 in steps of a tenth. Both exponents are fractional, so none of
    // these 40000 powers can take the whole-exponent path.
    for (int tenths = 1; tenths <= 20000; ++tenths) {
        const Number x = tenths / 10.0L;
        for (const Number y : {1.25L, 0.8L}) {
            const Number ours = RaiseToPower(x, y);
            ASSERT_EQ(ours, X87Power(x, y)) << "x " << static_cast<double>(x) << " y " << static_cast<double>(y);
            // Adds 1 for each power that differs from the library's, so replacing the sequence by
            // std::pow would leave the count at 0.
            differentFromPowl += ours != std::pow(x, y);
        }
    }
    // The correctly rounded library power would give other digits here.
    EXPECT_GT(differentFromPowl, 1000);
}

} // namespace
} // namespace lightning
