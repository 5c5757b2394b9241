#pragma once

// The calculation's reference cases, written at build time by scripts/srk2-reference from
// exact rational arithmetic that shares no code with the calculation: field texts as the
// window's masked fields hold them, and the texts that Calc must show for them.

#include <array>
#include <span>

namespace kelvorin {

struct ReferenceCase {
    const char* Name;
    // K1, K2, the axial length, the A-constant and the desired refraction.
    std::array<const char*, 5> Fields;
    // LabelP, LabelI and the six lines of Memo1; empty when Calc is refused.
    std::array<const char*, 8> Texts;
    // The error report's text when Calc is refused, else null.
    const char* Error;
};

std::span<const ReferenceCase> ReferenceCases();

} // namespace kelvorin
