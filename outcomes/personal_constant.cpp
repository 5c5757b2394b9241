#include "outcomes/personal_constant.h"

#include <algorithm>

namespace kelvorin {

namespace {

// Emmetropic powers up to this take the factor 1.0, above it 1.25.
constexpr Wide kThreshold = 14'000'000;

Wide Sign(Wide value) {
    return (value > 0) - (value < 0);
}

Wide Magnitude(Wide value) {
    return value < 0 ? -value : value;
}

} // namespace

PersonalConstant SolvePersonalConstant(std::span<const SolvedEye> eyes, const Ratio& near) {
    // With the eyes whose step lies below A taking the factor 1.25 (the first j in the order of
    // their steps), five times the sum of the errors is
    //   N_j(A) = 5 sum R - 5 sum d + D_j - (5n - j) A,   d = EP - A - iol,  D_j = the first j d,
    // since an eye of factor 1.25 predicts 4/5 (A + d) and one of factor 1.0 predicts A + d.
    struct Step {
        Wide At; // the A at which the eye's emmetropic power is 14 D
        Wide D;
    };
    std::vector<Step> steps;
    steps.reserve(eyes.size());
    Wide base = 0;
    for (const SolvedEye& eye : eyes) {
        const Wide d = Wide{eye.PowerLessConstant} - eye.Iol;
        base += 5 * Wide{eye.Refraction} - 5 * d;
        steps.push_back({kThreshold - eye.PowerLessConstant, d});
    }
    std::sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.At < b.At; });
    const Wide n = static_cast<Wide>(steps.size());
    const auto value = [&](Wide j, Wide sumD, Wide at) { return base + sumD - (5 * n - j) * at; };

    std::vector<ConstantZero> zeros;
    Wide j = 0;
    Wide sumD = 0;
    std::size_t next = 0;
    for (;;) {
        // The stretch above the steps taken so far, up to and including the next step.
        const bool last = next == steps.size();
        const Ratio zero{base + sumD, 5 * n - j};
        const bool aboveLow = j == 0 || Ratio{steps[next - 1].At, 1} < zero;
        const bool belowHigh = last || !(Ratio{steps[next].At, 1} < zero);
        if (aboveLow && belowHigh) {
            zeros.push_back({zero, false});
        }
        if (last) {
            break;
        }
        // The jump at the next step, where every eye of that step takes the factor 1.25.
        const Wide at = steps[next].At;
        const Wide before = value(j, sumD, at);
        while (next < steps.size() && steps[next].At == at) {
            sumD += steps[next].D;
            ++j;
            ++next;
        }
        const Wide after = value(j, sumD, at);
        if (before != 0 && Sign(after) != Sign(before)) {
            zeros.push_back({{at, 1}, true});
        }
    }

    // The nearest to near: |a/b - p/q| compared as |aq - pb| / b.
    const auto distance = [&](const ConstantZero& zero) {
        return Ratio{Magnitude(zero.Constant.Numerator * near.Denominator -
                               near.Numerator * zero.Constant.Denominator),
                     zero.Constant.Denominator};
    };
    ConstantZero chosen = zeros.front();
    for (const ConstantZero& zero : zeros) {
        if (distance(zero) < distance(chosen)) {
            chosen = zero;
        }
    }
    return {chosen, std::move(zeros)};
}

} // namespace kelvorin
