#include "model/RiskModel.h"

#include <cmath>

#include "model/Errors.h"
#include "model/FloatingPoint.h"

namespace lightning {

namespace {

constexpr Number Pi = 3.14159265358979323846264338327950288L; // nearest 80-bit value

// ln x as ln 2 * log2 x, the way the x87 unit forms it (FLDLN2, FYL2X).
Number NaturalLog(Number x)
{
    Number ln2;
    asm("fldln2" : "=t"(ln2));
    Number result;
    asm("fyl2x" : "=t"(result) : "0"(x), "u"(ln2) : "st(1)");
    return result;
}

// e^t as 2^(t * log2 e): FRNDINT splits off the integral power of two,
// F2XM1 takes the fraction, FLD1/FADD adds the one back and FSCALE applies
// the power. Each step rounds to 80 bits, as the unit does.
Number NaturalExp(Number t)
{
    Number log2e;
    asm("fldl2e" : "=t"(log2e));
    const Number scaled = Multiply(t, log2e);
    Number whole;
    asm("frndint" : "=t"(whole) : "0"(scaled));
    const Number fraction = scaled - whole;
    Number powerMinusOne;
    asm("f2xm1" : "=t"(powerMinusOne) : "0"(fraction));
    const Number mantissa = powerMinusOne + 1.0L;
    Number result;
    asm("fscale" : "=t"(result) : "0"(mantissa), "u"(whole));
    if (std::isinf(result))
        RaiseFault(Fault::Overflow);
    return result;
}

Number IntegralPower(Number x, Number exponent)
{
    auto bits = static_cast<unsigned long>(std::fabs(exponent));
    Number result = 1.0L;
    Number square = x;
    while (true) {
        if (bits & 1u)
            result = Multiply(result, square);
        bits >>= 1;
        if (bits == 0)
            break;
        square = Multiply(square, square);
    }
    return exponent < 0 ? Divide(1.0L, result) : result;
}

} // namespace

Number RaiseToPower(Number base, Number exponent)
{
    if (exponent == 0)
        return 1.0L;
    if (base == 0 && exponent > 0)
        return 0.0L;
    if (std::truncl(exponent) == exponent && std::fabs(exponent) <= 2147483647.0L)
        return IntegralPower(base, exponent);
    if (base < 0)
        RaiseFault(Fault::InvalidOperation);
    if (base == 0)
        RaiseFault(Fault::DivisionByZero);
    return NaturalExp(Multiply(exponent, NaturalLog(base)));
}

double DensityFromMeasurements(Number strikes, Number area)
{
    return StoreDouble(Divide(strikes, area));
}

double DensityFromThunderDays(Number thunderDays)
{
    return StoreDouble(Multiply(RaiseToPower(thunderDays, 1.25L), 0.04L));
}

double ThunderDaysFromDensity(double density)
{
    return StoreDouble(RaiseToPower(Divide(density, 0.04L), 0.8L));
}

double ExposureArea(double length, double width, double height, bool abstractValues)
{
    const Number l = length;
    const Number w = width;
    const Number h = height;
    const Number walls =
        Add(Add(Multiply(l, w), Multiply(Multiply(l, h), 2.0L)), Multiply(Multiply(w, h), 2.0L));
    if (!abstractValues)
        return StoreDouble(walls);
    return StoreDouble(Add(Multiply(RaiseToPower(h, 2.0L), Pi), walls));
}

double CaptureArea(double ae)
{
    return StoreDouble(Divide(ae, 1000000.0L));
}

double YearlyStrikes(double ac, double density)
{
    return StoreDouble(Multiply(ac, density));
}

double FactorProduct(double a, double b, double c, double d, double e)
{
    Number p = Multiply(a, b);
    p = Multiply(p, c);
    p = Multiply(p, d);
    return StoreDouble(Multiply(p, e));
}

double WeightedRisk(double product, double n)
{
    return StoreDouble(Multiply(product, n));
}

double InverseRisk(double r)
{
    return StoreDouble(Divide(1.0L, r));
}

Number InverseStrikes(double n)
{
    return Divide(1.0L, n);
}

double ScaledInverseStrikes(double n)
{
    return StoreDouble(Multiply(Divide(1.0L, n), 10000.0L));
}

// The thresholds are the 80-bit values nearest to the decimals, so a double
// compares with them as it would with the exact decimal numbers.
Colour RiskColour(double r)
{
    const Number risk = r;
    if (risk > 0.001L)
        return Colour::Red;
    if (risk < 0.001L && risk > 0.000001L)
        return Colour::Green;
    return Colour::Navy;
}

Verdict RiskVerdict(double r)
{
    const Number risk = r;
    if (risk > 0.001L)
        return {VerdictKind::Needed, "Lightning Rod or Dissipator NEEDED!",
                "Lightning Dissipators are inexpensives", true};
    if (risk < 0.00001L)
        return {VerdictKind::NotNeeded, "Lightning Rod NOT needed!", "", false};
    return {VerdictKind::Optional, "Lightning Rod or Dissipator unneeded, but optional!",
            "Lightning Dissipators are inexpensives", false};
}

} // namespace lightning
