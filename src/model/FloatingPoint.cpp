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

} // namespace lightning
