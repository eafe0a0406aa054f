#pragma once

#include <exception>
#include <string>

namespace lightning {

// The root of every error the program raises on purpose. The shell shows
// message() in the error dialog; nothing else is carried.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A text that is no number: "' 12.5x' is not a valid floating point value".
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An error that stands for a processor fault.
class EExternal : public Exception {
public:
    using Exception::Exception;
};

class EMathError : public EExternal {
public:
    using EExternal::EExternal;
};

class EInvalidOp : public EMathError {
public:
    EInvalidOp() : EMathError("Invalid floating point operation") {}
};

class EZeroDivide : public EMathError {
public:
    EZeroDivide() : EMathError("Floating point division by zero") {}
};

class EOverflow : public EMathError {
public:
    EOverflow() : EMathError("Floating point overflow") {}
};

// Never raised: underflow is masked and gives the denormal or zero result.
class EUnderflow : public EMathError {
public:
    EUnderflow() : EMathError("Floating point underflow") {}
};

// The processor's floating-point exceptions.
enum class Fault {
    DivisionByZero,
    InvalidOperation,
    StackFault, // a register-stack fault counts as an invalid operation
    Overflow,
    Underflow,
    DenormalOperand,
    InexactResult,
};

// The error class and message that stand for a fault:
// Fault::DivisionByZero gives an EZeroDivide "Floating point division by zero".
std::exception_ptr MapFaultToError(Fault fault);

// Cleans the floating-point state, then throws the error of MapFaultToError.
[[noreturn]] void RaiseFault(Fault fault);

} // namespace lightning
