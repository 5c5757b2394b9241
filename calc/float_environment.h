#pragma once

// The floating-point environment that the number texts and the lens arithmetic run in:
// intermediate results in the x87 extended format (64-bit significand), round to nearest with
// ties to even, and invalid operation, division by zero and overflow reported as the program's
// EMathError exceptions. Errors are found by testing the status flags after the operations
// concerned; no trap is ever enabled. Underflow, denormal operands and inexact results stay
// silent.

#include <limits>

namespace kelvorin {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the lens arithmetic needs the x87 extended format with its 64-bit significand");

// Puts the program's environment in force and clears every pending flag. The application runs
// it once at start-up, before any conversion or calculation.
void SetFloatEnvironment();

// Forgets the error flags of earlier operations, so that a later RaisePendingFloatError looks
// only at the operations in between; silent flags may stay raised. Out of line on purpose: to
// the compiler the call is opaque, so results stored to memory before it and operands loaded
// after it stay on their side of it.
void ClearFloatErrors();

// Raises the error whose flag an operation has set since ClearFloatErrors, if any. When several
// are set, the invalid operation wins over the division by zero, and that over the overflow.
// Out of line for the same reason as ClearFloatErrors.
void RaisePendingFloatError();

enum class FloatError { InvalidOperation, ZeroDivide, Overflow };

// Resets the environment (which clears the pending flags) and throws the matching exception:
// EInvalidOp, EZeroDivide or EOverflow.
[[noreturn]] void RaiseFloatError(FloatError error);

// For the lifetime of the object, the x87 unit (which computes every long double operation)
// runs with the program's precision, rounding and masks, whatever the caller had set. Afterwards
// the caller's control word comes back, and so do its error flags (invalid operation, division
// by zero, overflow): an error inside stays silent to the caller. Silent flags (inexact,
// underflow, denormal) raised inside may stay raised, as after any operation of the caller.
class ScopedFloatEnvironment {
public:
    ScopedFloatEnvironment();
    ~ScopedFloatEnvironment();
    ScopedFloatEnvironment(const ScopedFloatEnvironment&) = delete;
    ScopedFloatEnvironment& operator=(const ScopedFloatEnvironment&) = delete;

private:
    unsigned short callerControl_;
    unsigned short callerErrors_;
};

} // namespace kelvorin
