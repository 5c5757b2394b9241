#include "calc/float_environment.h"

#include "platform/errors.h"

#include <fpu_control.h>

namespace kelvorin {

namespace {

constexpr int kRaisingErrors = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// x87 control word fields (glibc's names): precision control, rounding control, and the masks
// of the six exceptions. Every exception stays masked: the flags are tested, nothing traps.
constexpr fpu_control_t kPrecisionBits = _FPU_EXTENDED;
constexpr fpu_control_t kRoundingBits = _FPU_RC_ZERO;
constexpr fpu_control_t kAllExceptionMasks =
    _FPU_MASK_IM | _FPU_MASK_DM | _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM | _FPU_MASK_PM;

void SetX87Control() {
    fpu_control_t control;
    _FPU_GETCW(control);
    control &= ~(kPrecisionBits | kRoundingBits);
    control |= _FPU_EXTENDED | _FPU_RC_NEAREST | kAllExceptionMasks;
    _FPU_SETCW(control);
}

} // namespace

void SetFloatEnvironment() {
    SetX87Control();
    // The SSE unit computes the plain double operations: same rounding, no traps either.
    fedisableexcept(FE_ALL_EXCEPT);
    fesetround(FE_TONEAREST);
    feclearexcept(FE_ALL_EXCEPT);
}

void ClearFloatErrors() {
    feclearexcept(kRaisingErrors);
}

void RaisePendingFloatError() {
    const int raised = fetestexcept(kRaisingErrors);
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

ScopedFloatEnvironment::ScopedFloatEnvironment() {
    fegetenv(&callerEnvironment_);
    SetFloatEnvironment();
}

ScopedFloatEnvironment::~ScopedFloatEnvironment() {
    fesetenv(&callerEnvironment_);
}

} // namespace kelvorin
