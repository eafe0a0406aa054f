#include "model/FloatingPoint.h"

#include <cfenv>
#include <cmath>

#include "model/Errors.h"

namespace lightning {

void ResetFloatingPoint()
{
    std::uint16_t word = LoadedControlWord;
    asm volatile("fninit\n\tfldcw %0" : : "m"(word));
    // The SSE unit does the double work: round to nearest, every exception
    // masked, flags clear.
    unsigned int csr = 0x1F80;
    asm volatile("ldmxcsr %0" : : "m"(csr));
    std::feclearexcept(FE_ALL_EXCEPT);
}

std::uint16_t CurrentControlWord()
{
    std::uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    // Bit 6 is reserved and reads as 1 on real units; only the fields count.
    return static_cast<std::uint16_t>(word & 0x1F3F);
}

namespace {

// A result is judged against its operands: infinity from finite operands is
// an overflow, NaN from numbers is an invalid operation.
Number Checked(Number result, Number a, Number b)
{
    if (std::isnan(result) && !std::isnan(a) && !std::isnan(b))
        RaiseFault(Fault::InvalidOperation);
    if (std::isinf(result) && std::isfinite(a) && std::isfinite(b))
        RaiseFault(Fault::Overflow);
    return result;
}

} // namespace

Number Add(Number a, Number b)
{
    return Checked(a + b, a, b);
}

Number Subtract(Number a, Number b)
{
    return Checked(a - b, a, b);
}

Number Multiply(Number a, Number b)
{
    return Checked(a * b, a, b);
}

Number Divide(Number a, Number b)
{
    if (b == 0) {
        if (a == 0 || std::isnan(a))
            RaiseFault(Fault::InvalidOperation);
        RaiseFault(Fault::DivisionByZero);
    }
    return Checked(a / b, a, b);
}

double StoreDouble(Number x)
{
    const double stored = static_cast<double>(x);
    if (std::isinf(stored) && std::isfinite(x))
        RaiseFault(Fault::Overflow);
    return stored;
}

} // namespace lightning
