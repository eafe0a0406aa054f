#include "model/Errors.h"

#include "model/FloatingPoint.h"

namespace lightning {

std::exception_ptr MapFaultToError(Fault fault)
{
    switch (fault) {
    case Fault::DivisionByZero:
        return std::make_exception_ptr(EZeroDivide());
    case Fault::Overflow:
        return std::make_exception_ptr(EOverflow());
    case Fault::Underflow:
    case Fault::DenormalOperand:
        return std::make_exception_ptr(EUnderflow());
    case Fault::InvalidOperation:
    case Fault::StackFault:
    case Fault::InexactResult:
        break;
    }
    return std::make_exception_ptr(EInvalidOp());
}

void RaiseFault(Fault fault)
{
    // The unit is clean before the error starts on its way, so that nothing
    // of the failed command reaches the next one.
    ResetFloatingPoint();
    std::rethrow_exception(MapFaultToError(fault));
}

} // namespace lightning
