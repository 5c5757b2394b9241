#pragma once

// The calculation as this build computes it, against the reference cases.

#include "verify/reference_cases.h"
#include "verify/report.h"

#include <span>

namespace kelvorin {

// Runs every case through Calc's own path, field texts to result texts under a decimal comma,
// with one calculation state for all of them as the window keeps one: "N of N cases
// identical", or a FAIL that names the first few cases that differ and how.
CheckLine CheckCalculation(std::span<const ReferenceCase> cases);

} // namespace kelvorin
