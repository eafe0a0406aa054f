#pragma once

#include <string_view>

#include "model/Number.h"

namespace lightning {

// The arithmetic of the calculator. Pure functions; each raises only the
// floating-point errors of the startup environment (EZeroDivide, EInvalidOp,
// EOverflow), at the step that meets them. Doubles are the stored figures.

// x^y by the processor's rules:
//   y = 0 gives 1; x = 0 with y > 0 gives 0;
//   an integral y with |y| <= 2147483647 squares and multiplies (H^2 is H*H);
//   otherwise e^(y ln x) on the x87 unit (FYL2X, FRNDINT, F2XM1, FSCALE),
//   where x < 0 raises EInvalidOp and x = 0 raises EZeroDivide.
Number RaiseToPower(Number base, Number exponent);

// strikes / area: (12, 4) gives 3; (1, 0) raises EZeroDivide, (0, 0) EInvalidOp.
double DensityFromMeasurements(Number strikes, Number area);
// 0.04 * Td^1.25: 30 gives 2.80841678318486; -1 raises EInvalidOp.
double DensityFromThunderDays(Number thunderDays);
// (Ng / 0.04)^0.8: 2.5 gives 27.334051848582.
double ThunderDaysFromDensity(double density);
// Roof and walls, L*W + 2*L*H + 2*W*H, plus pi*H^2 with abstract values:
// (10, 10, 5, false) gives 300.
double ExposureArea(double length, double width, double height, bool abstractValues);
// m^2 to km^2: 300 gives 0.0003.
double CaptureArea(double ae);
double YearlyStrikes(double ac, double density);
// A*B*C*D*E with 80-bit partial products: the start selections give 0.0168.
double FactorProduct(double a, double b, double c, double d, double e);
double WeightedRisk(double product, double n);
// R = 0 raises EZeroDivide.
double InverseRisk(double r);
// Not rounded to a double: the 80-bit reciprocal. N = 0 raises EZeroDivide.
Number InverseStrikes(double n);
// (1 / N) * 10000, the reciprocal first; N = 0 raises EZeroDivide.
double ScaledInverseStrikes(double n);

enum class Colour {
    Navy,    // clNavy, #000080
    Green,   // clGreen, #008000
    Red,     // clRed, #FF0000
    BtnText,    // clBtnText, the palette's button-text colour
    WindowText, // clWindowText, the window font's colour: an edit's text before any run
};

// Red above 0.001, green strictly between 0.000001 and 0.001, navy for the
// rest (zero and negative risks included). The double R is compared with
// the 80-bit thresholds, so the double nearest 0.001 is red.
Colour RiskColour(double r);

enum class VerdictKind { Needed, Optional, NotNeeded };

struct Verdict {
    VerdictKind kind;
    std::string_view firstText;  // status panel 0
    std::string_view secondText; // status panel 1
    bool statusRed;              // the status bar's text turns red
};

// Needed above 0.001, NotNeeded below 0.00001, Optional between (bounds
// included): 0.0000141544 gives "Lightning Rod or Dissipator unneeded, but optional!".
Verdict RiskVerdict(double r);

} // namespace lightning
