#pragma once

#include <cmath>
#include <cstdint>

#include "model/Errors.h"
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
//
// They are inline: called out of line, every operand and result went
// through memory, which cost more than the operation.
Number Add(Number a, Number b);
Number Subtract(Number a, Number b);
Number Multiply(Number a, Number b);
Number Divide(Number a, Number b);

// Rounds to double, as when a figure is stored; a finite value beyond the
// double range raises EOverflow: StoreDouble(1e309L) raises, StoreDouble(0.1L)
// gives 0.1.
double StoreDouble(Number x);

namespace detail {

// A result is judged against its operands: infinity from finite operands is
// an overflow, NaN from numbers is an invalid operation.
inline Number Checked(Number result, Number a, Number b)
{
    if (std::isnan(result) && !std::isnan(a) && !std::isnan(b))
        RaiseFault(Fault::InvalidOperation);
    if (std::isinf(result) && std::isfinite(a) && std::isfinite(b))
        RaiseFault(Fault::Overflow);
    return result;
}

} // namespace detail

inline Number Add(Number a, Number b)
{
    return detail::Checked(a + b, a, b);
}

inline Number Subtract(Number a, Number b)
{
    return detail::Checked(a - b, a, b);
}

inline Number Multiply(Number a, Number b)
{
    return detail::Checked(a * b, a, b);
}

inline Number Divide(Number a, Number b)
{
    if (b == 0) {
        if (a == 0 || std::isnan(a))
            RaiseFault(Fault::InvalidOperation);
        RaiseFault(Fault::DivisionByZero);
    }
    return detail::Checked(a / b, a, b);
}

inline double StoreDouble(Number x)
{
    const double stored = static_cast<double>(x);
    if (std::isinf(stored) && std::isfinite(x))
        RaiseFault(Fault::Overflow);
    return stored;
}

} // namespace lightning
