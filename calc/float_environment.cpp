#include "calc/float_environment.h"

#include "platform/errors.h"

#include <cfenv>
#include <fpu_control.h>

namespace kelvorin {

namespace {

constexpr unsigned kRaisingErrors = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// x87 control word fields (glibc's names): precision control, rounding control, and the masks
// of the six exceptions. Every exception stays masked: the flags are tested, nothing traps.
constexpr fpu_control_t kPrecisionBits = _FPU_EXTENDED;
constexpr fpu_control_t kRoundingBits = _FPU_RC_ZERO;
constexpr fpu_control_t kAllExceptionMasks =
    _FPU_MASK_IM | _FPU_MASK_DM | _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM | _FPU_MASK_PM;

fpu_control_t ProgramControl(fpu_control_t control) {
    return (control & ~(kPrecisionBits | kRoundingBits)) | _FPU_EXTENDED | _FPU_RC_NEAREST |
           kAllExceptionMasks;
}

fpu_control_t X87Control() {
    fpu_control_t control;
    _FPU_GETCW(control);
    return control;
}

void SetX87Control(fpu_control_t control) {
    _FPU_SETCW(control);
}

// The exception flags of both units use the bit positions of the FE_ constants. They are read
// with single instructions: glibc's fenv calls save and load the whole x87 environment, which
// costs more than the lens arithmetic itself.
unsigned short X87Flags() {
    unsigned short status;
    __asm__ volatile("fnstsw %0" : "=m"(status));
    return status & FE_ALL_EXCEPT;
}

unsigned SseFlags() {
    unsigned control;
    __asm__ volatile("stmxcsr %0" : "=m"(control));
    return control & FE_ALL_EXCEPT;
}

void ClearAllFlags() {
    __asm__ volatile("fnclex");
    unsigned control;
    __asm__ volatile("stmxcsr %0" : "=m"(control));
    control &= ~static_cast<unsigned>(FE_ALL_EXCEPT);
    __asm__ volatile("ldmxcsr %0" : : "m"(control));
}

// Lowers the x87 error flags that are raised now but were not in wanted; the rest stays.
void LowerX87Errors(unsigned short wanted) {
    std::fenv_t environment;
    fegetenv(&environment);
    environment.__status_word &= ~(kRaisingErrors & ~wanted);
    fesetenv(&environment);
}

} // namespace

void SetFloatEnvironment() {
    SetX87Control(ProgramControl(X87Control()));
    // The SSE unit computes the plain double operations: same rounding, no traps either.
    fedisableexcept(FE_ALL_EXCEPT);
    fesetround(FE_TONEAREST);
    feclearexcept(FE_ALL_EXCEPT);
}

void ClearFloatErrors() {
    // Clearing costs several reads, and the raising flags are nearly always clear already.
    if ((X87Flags() | SseFlags()) & kRaisingErrors) {
        ClearAllFlags();
    }
}

void RaisePendingFloatError() {
    const unsigned raised = (X87Flags() | SseFlags()) & kRaisingErrors;
    if (raised & FE_INVALID) {
        RaiseFloatError(FloatError::InvalidOperation);
    }
    if (raised & FE_DIVBYZERO) {
        RaiseFloatError(FloatError::ZeroDivide);
    }
    if (raised & FE_OVERFLOW) {
        RaiseFloatError(FloatError::Overflow);
    }
}

void RaiseFloatError(FloatError error) {
    SetFloatEnvironment();
    switch (error) {
    case FloatError::InvalidOperation:
        throw EInvalidOp();
    case FloatError::ZeroDivide:
        throw EZeroDivide();
    case FloatError::Overflow:
        break;
    }
    throw EOverflow();
}

// Loading a control word is costly next to the parse itself, and the caller's is nearly always
// the program's already, so it is loaded only where they differ.
ScopedFloatEnvironment::ScopedFloatEnvironment()
    : callerControl_(X87Control())
    , callerErrors_(X87Flags() & kRaisingErrors) {
    if (ProgramControl(callerControl_) != callerControl_) {
        SetX87Control(ProgramControl(callerControl_));
    }
}

ScopedFloatEnvironment::~ScopedFloatEnvironment() {
    if ((X87Flags() & kRaisingErrors) != callerErrors_) {
        LowerX87Errors(callerErrors_);
    }
    if (X87Control() != callerControl_) {
        SetX87Control(callerControl_);
    }
}

} // namespace kelvorin
