#pragma once

#include <cstdint>

#include "model/Number.h"

namespace lightning {

// The environment the program computes in: 64-bit significand, round to
// nearest; invalid operation, division by zero and overflow are errors;
// underflow, denormal operands and inexact results are not.
inline constexpr std::uint16_t StartupControlWord = 0x1332;

// What ResetFloatingPoint loads into the x87 unit: the precision and rounding
// of StartupControlWord with every exception masked in hardware. A trap
// would arrive as SIGFPE, from which no C++ exception can be thrown safely,
// and would fire inside Qt and the C library too; so the faults that the
// control word unmasks are detected in software, by the checked operations
// below, at the step that meets them.
inline constexpr std::uint16_t LoadedControlWord = StartupControlWord | 0x003F;

// Re-initialises the x87 unit (empty stack, flags and pending faults
// cleared), loads LoadedControlWord, and puts the SSE unit back to round to
// nearest with clear flags. Runs at start-up and before every fault's error.
void ResetFloatingPoint();

// The fields of the x87 control word as it stands now (reserved bits clear).
std::uint16_t CurrentControlWord();

// 80-bit arithmetic that raises the errors of the startup environment:
//   Divide(1, 0)  raises EZeroDivide;   Divide(0, 0) raises EInvalidOp;
//   Multiply(LDBL_MAX, 2) raises EOverflow; an underflow gives the
//   denormal or zero result silently. Each result is rounded once.
Number Add(Number a, Number b);
Number Subtract(Number a, Number b);
Number Multiply(Number a, Number b);
Number Divide(Number a, Number b);

// Rounds to double, as when a figure is stored; a finite value beyond the
// double range raises EOverflow: StoreDouble(1e309L) raises, StoreDouble(0.1L)
// gives 0.1.
double StoreDouble(Number x);

} // namespace lightning
