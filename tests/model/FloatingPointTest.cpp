/*
 * Covers the error classes, the mapping from processor faults to errors, the checked arithmetic
 * built on them and the reset of the x87 unit. ExpectError runs one step and compares the type and
 * text of what it throws, and the arithmetic and reset tests share it. The control word and status
 * flags belong to the processor, not to a test object, so the first reset test spoils them on
 * purpose and then reads back what a faulting Divide leaves. The second one pins the exact control
 * word.
 */
#include "model/FloatingPoint.h"

#include <cfenv>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "model/Errors.h"

namespace lightning {
namespace {

// The largest finite Number: doubling it in either direction leaves the range.
constexpr Number Huge = std::numeric_limits<Number>::max();

// The error type must be named at the call, since no parameter can deduce it. An exception of
// another type is not caught here and fails the test by leaving it.
template <typename Error>
void ExpectError(const std::function<void()>& step, const char* message)
{
    try {
        step();
        ADD_FAILURE() << "no error, expected \"" << message << "\"";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), message);
    }
}

TEST(Errors, form_one_hierarchy_under_exception)
{
    // Checked at compile time: a broken hierarchy stops the build and not just this test.
    static_assert(std::is_base_of_v<Exception, EConvertError>);
    static_assert(std::is_base_of_v<Exception, EExternal>);
    static_assert(std::is_base_of_v<EExternal, EMathError>);
    for (const auto& error : {std::function<void()>([] { throw EInvalidOp(); }),
                              std::function<void()>([] { throw EZeroDivide(); }),
                              std::function<void()>([] { throw EOverflow(); }),
                              std::function<void()>([] { throw EUnderflow(); })})
        EXPECT_THROW(error(), EMathError);
    EXPECT_STREQ(EConvertError("x").what(), "x");
}

TEST(MapFaultToError, gives_the_class_and_message_of_each_processor_fault)
{
    // Seven faults fall into four classes: a stack fault and an inexact result count as invalid
    // operations, a denormal operand as underflow.
    const struct {
        Fault fault;
        const char* message;
        bool (*isClass)(const std::exception&);
    } cases[] = {
        {Fault::DivisionByZero, "Floating point division by zero",
         [](const std::exception& e) { return dynamic_cast<const EZeroDivide*>(&e) != nullptr; }},
        {Fault::InvalidOperation, "Invalid floating point operation",
         [](const std::exception& e) { return dynamic_cast<const EInvalidOp*>(&e) != nullptr; }},
        {Fault::StackFault, "Invalid floating point operation",
         [](const std::exception& e) { return dynamic_cast<const EInvalidOp*>(&e) != nullptr; }},
        {Fault::Overflow, "Floating point overflow",
         [](const std::exception& e) { return dynamic_cast<const EOverflow*>(&e) != nullptr; }},
        {Fault::Underflow, "Floating point underflow",
         [](const std::exception& e) { return dynamic_cast<const EUnderflow*>(&e) != nullptr; }},
        {Fault::DenormalOperand, "Floating point underflow",
         [](const std::exception& e) { return dynamic_cast<const EUnderflow*>(&e) != nullptr; }},
        {Fault::InexactResult, "Invalid floating point operation",
         [](const std::exception& e) { return dynamic_cast<const EInvalidOp*>(&e) != nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            // The mapping returns the error as an exception pointer, so it must be thrown again
            // before its class and message can be read.
            std::rethrow_exception(MapFaultToError(c.fault));
        } catch (const EMathError& error) {
            EXPECT_EQ(error.message(), c.message);
            EXPECT_TRUE(c.isClass(error));
        }
    }
}

TEST(CheckedArithmetic, raises_the_error_of_the_step_that_faults)
{
    ExpectError<EZeroDivide>([] { Divide(1.0L, 0.0L); }, "Floating point division by zero");
    ExpectError<EZeroDivide>([] { Divide(-1.0L, -0.0L); }, "Floating point division by zero");
    // 0 / 0 has no limit to speak of, so it is an invalid operation and not a division by zero.
    ExpectError<EInvalidOp>([] { Divide(0.0L, 0.0L); }, "Invalid floating point operation");
    ExpectError<EOverflow>([] { Multiply(Huge, 2.0L); }, "Floating point overflow");
    ExpectError<EOverflow>([] { Add(Huge, Huge); }, "Floating point overflow");
    ExpectError<EOverflow>([] { Subtract(-Huge, Huge); }, "Floating point overflow");
    ExpectError<EOverflow>([] { Divide(Huge, 0.5L); }, "Floating point overflow");
    // 1e309 fits a Number but not a double, whose largest value is about 1.8e308, so the fault
    // comes from the narrowing alone.
    ExpectError<EOverflow>([] { StoreDouble(1e309L); }, "Floating point overflow");
    ExpectError<EOverflow>([] { StoreDouble(-1e309L); }, "Floating point overflow");
    const Number inf = std::numeric_limits<Number>::infinity();
    ExpectError<EInvalidOp>([=] { Subtract(inf, inf); }, "Invalid floating point operation");
    ExpectError<EInvalidOp>([=] { Multiply(0.0L, inf); }, "Invalid floating point operation");
}

TEST(CheckedArithmetic, lets_underflow_give_the_denormal_or_zero_silently)
{
    const Number tiny = std::numeric_limits<Number>::min();
    // Half of the smallest normal value is still exact as a subnormal, while its square lies far
    // below the smallest subnormal and becomes 0.
    EXPECT_EQ(Multiply(tiny, 0.5L), tiny / 2);
    EXPECT_EQ(Multiply(tiny, tiny), 0.0L);
    EXPECT_EQ(StoreDouble(1e-400L), 0.0);
    EXPECT_GT(StoreDouble(1e-310L), 0.0); // a double denormal
    EXPECT_EQ(StoreDouble(0.1L), 0.1);
    // This decimal is not exactly the largest double but rounds to it, so the store must not
    // report overflow.
    EXPECT_EQ(StoreDouble(1.7976931348623157e308L), std::numeric_limits<double>::max());
}

TEST(CheckedArithmetic, rounds_each_result_once_at_64_bits)
{
    // 1 + 2^-64 is a tie at 64 bits and goes to even; 1 + 2^-63 is exact.
    EXPECT_EQ(Add(1.0L, std::ldexp(1.0L, -64)), 1.0L);
    // 2^-63 is the last bit of a 64-bit significand at 1, so a sum rounded to 53 bits would lose
    // it.
    EXPECT_EQ(Add(1.0L, std::ldexp(1.0L, -63)), 1.0L + std::ldexp(1.0L, -63));
    EXPECT_NE(Divide(1.0L, 3.0L), static_cast<Number>(1.0 / 3.0));
}

TEST(ResetFloatingPoint, leaves_a_clean_unit_after_a_fault)
{
    // Spoil everything that a failed command could leave: precision,
    // rounding, status flags.
    std::uint16_t spoiled = 0x0C7F; // round toward zero, 24-bit precision
    asm volatile("fldcw %0" : : "m"(spoiled));
    // Replaces the rounding bits loaded above, for the SSE unit too; the 24-bit precision stays.
    std::fesetround(FE_UPWARD);
    // Volatile keeps the compiler from working out the product itself, which would raise no flag
    // at run time.
    volatile double big = 1e308;
    volatile double result = big * 10; // raises the overflow flag
    (void)result;
    ASSERT_NE(std::fetestexcept(FE_OVERFLOW), 0);

    // No reset is called by hand here: the checks below read the state that the fault in Divide
    // leaves.
    ExpectError<EZeroDivide>([] { Divide(1.0L, 0.0L); }, "Floating point division by zero");

    EXPECT_EQ(CurrentControlWord(), LoadedControlWord);
    // The mask 0x0F00 picks the two precision bits and the two rounding bits, leaving the trap
    // masks out of the comparison.
    EXPECT_EQ(CurrentControlWord() & 0x0F00, StartupControlWord & 0x0F00); // 64-bit significand, nearest
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    // And the next computation is exact again.
    volatile Number one = 1.0L;
    // With rounding still upward, the product would end just above 1.
    const Number third = one / 3.0L;
    EXPECT_EQ(third * 3.0L, 1.0L);
    EXPECT_EQ(Add(1.0L, std::ldexp(1.0L, -63)), 1.0L + std::ldexp(1.0L, -63));
}

TEST(ResetFloatingPoint, loads_the_startup_precision_and_rounding_with_masked_traps)
{
    ResetFloatingPoint();
    // The two words differ only in their trap masks: 0x1332 with the bits 0x0D (invalid operation,
    // zero divide, overflow) set gives 0x133F, so faults raise flags and no signal.
    EXPECT_EQ(StartupControlWord, 0x1332);
    EXPECT_EQ(CurrentControlWord(), 0x133F);
}

} // namespace
} // namespace lightning
