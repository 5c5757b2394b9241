/*
 * Turns the usable rows into report blocks: eyes are grouped by lens model, and each group, then
 * all eyes together, goes through the same computation. It takes the errors under the constant
 * each eye had, solves one personal constant per lens model in the group and takes the errors
 * again under that. Where a patient has both eyes in a group, it runs once more on a reduced list.
 * The groups hold pointers into the caller's rows, so those must stay in place until the report is
 * made.
 */
#include "outcomes/outcomes_report.h"

#include "outcomes/prediction.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace kelvorin {

namespace {

constexpr std::int64_t kMicroPerHundredth = 10'000;
constexpr std::int64_t kLargeError = 3'000'000;

using Eyes = std::vector<const OperatedEye*>;

// value (millionths) to the nearest hundredth, a half away from zero.
int Hundredths(const Ratio& value) {
    const bool negative = value.Numerator < 0;
    const Wide magnitude = negative ? -value.Numerator : value.Numerator;
    const Wide scale = value.Denominator * kMicroPerHundredth;
    // Adding half a step before the integer division rounds to nearest: 118'765'000 / 1 gives
    // (237'530'000 + 10'000) / 20'000 = 11'877, that is 118.77. The sign is taken off first
    // because integer division cuts towards zero.
    const Wide steps = (2 * magnitude + scale) / (2 * scale);
    return static_cast<int>(negative ? -steps : steps);
}

Ratio MeanConstant(const Eyes& eyes) {
    Wide sum = 0;
    for (const OperatedEye* eye : eyes) {
        sum += Wide{eye->AConstant} * kMicroPerHundredth;
    }
    // The sum stays undivided, so the mean is exact. An empty set would give a denominator of
    // zero.
    return {sum, static_cast<Wide>(eyes.size())};
}

SolvedEye Solved(const OperatedEye& eye) {
    return {ExactPowerLessConstant(eye), std::int64_t{eye.Iol} * kMicroPerHundredth,
            eye.Refraction};
}

PersonalConstant SolveFor(const Eyes& eyes) {
    std::vector<SolvedEye> solved;
    solved.reserve(eyes.size());
    for (const OperatedEye* eye : eyes) {
        solved.push_back(Solved(*eye));
    }
    return SolvePersonalConstant(solved, MeanConstant(eyes));
}

EyeSetFigures FiguresOf(const Eyes& eyes) {
    EyeSetFigures figures;
    figures.Eyes = eyes.size();
    figures.MeanConstantUsed = MeanConstant(eyes);
    for (const OperatedEye* eye : eyes) {
        figures.ConstantsDiffer |= eye->AConstant != eyes.front()->AConstant;
        const std::int64_t error = eye->Refraction - CalcPredictionMicro(*eye, eye->AConstant);
        figures.ErrorsUsed.push_back(error);
        // An error of exactly 3 D is not listed.
        if (std::llabs(error) > kLargeError) {
            figures.LargeErrors.emplace_back(eye->Line, error);
        }
    }
    figures.Used = FiguresOfErrors(figures.ErrorsUsed);

    // Each lens model's own constant, solved on its eyes in this set.
    std::map<std::string, Eyes> byModel;
    for (const OperatedEye* eye : eyes) {
        byModel[eye->Lens].push_back(eye);
    }
    std::map<std::string, int> personal;
    for (const auto& [lens, modelEyes] : byModel) {
        PersonalConstant solved = SolveFor(modelEyes);
        // The constant is rounded before it is used, so the errors below are those of a value that
        // can be typed, and their mean may differ slightly from zero.
        personal[lens] = Hundredths(solved.Chosen.Constant);
        if (byModel.size() == 1) {
            figures.PersonalHundredths = personal[lens];
            figures.Personal = std::move(solved);
        }
    }
    std::vector<Ratio> backCalculated;
    for (const OperatedEye* eye : eyes) {
        figures.ErrorsPersonal.push_back(eye->Refraction -
                                         CalcPredictionMicro(*eye, personal[eye->Lens]));
        const SolvedEye one = Solved(*eye);
        // A set of one eye, solved near the constant that eye had, gives the constant that would
        // have predicted its refraction.
        backCalculated.push_back(
            SolvePersonalConstant({&one, 1}, {Wide{eye->AConstant} * kMicroPerHundredth, 1})
                .Chosen.Constant);
    }
    figures.WithPersonal = FiguresOfErrors(figures.ErrorsPersonal);
    figures.BackCalculated = SpreadOf(backCalculated);
    return figures;
}

std::string PatientKey(const OperatedEye& eye) {
    std::string key = eye.Name;
    for (char& c : key) {
        // Only A to Z are folded; all other bytes, those of accented UTF-8 letters included, must
        // match exactly.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

OutcomesBlock BlockOf(std::string lens, bool allEyes, const Eyes& eyes, bool patients) {
    OutcomesBlock block{std::move(lens), allEyes, FiguresOf(eyes), 0, std::nullopt};
    if (!patients) {
        return block;
    }
    std::map<std::string, std::set<std::string>> sides;
    Eyes first;
    for (const OperatedEye* eye : eyes) {
        // An eye without a name cannot be matched to another, so it counts as a patient of its
        // own.
        if (eye->Name.empty()) {
            first.push_back(eye);
            continue;
        }
        auto& seen = sides[PatientKey(*eye)];
        if (seen.empty()) {
            first.push_back(eye);
        }
        // An eye of unknown side still marks its patient as seen, but makes no pair with OD or OS.
        seen.insert(eye->Side.empty() ? std::string("?") : eye->Side);
    }
    for (const auto& [key, eyeSides] : sides) {
        block.PatientsWithBothEyes += eyeSides.contains("OD") && eyeSides.contains("OS");
    }
    // The reduced set gets personal constants of its own, solved on its eyes alone.
    if (block.PatientsWithBothEyes > 0) {
        block.OneEyePerPatient = FiguresOf(first);
    }
    return block;
}

} // namespace

OutcomesReport MakeOutcomesReport(const OutcomeRows& rows) {
    OutcomesReport report{rows.RowsRead, rows.LeftOut, {}};
    // Past this point no set is empty, which the means and the solver rely on.
    if (rows.Eyes.empty()) {
        return report;
    }
    Eyes all;
    std::vector<std::string> models;
    std::map<std::string, Eyes> byModel;
    for (const OperatedEye& eye : rows.Eyes) {
        all.push_back(&eye);
        auto& modelEyes = byModel[eye.Lens];
        // The map sorts by name, so the order of first appearance is kept apart in models.
        if (modelEyes.empty()) {
            models.push_back(eye.Lens);
        }
        modelEyes.push_back(&eye);
    }
    if (rows.HasLens) {
        for (const std::string& lens : models) {
            report.Blocks.push_back(BlockOf(lens, false, byModel[lens], rows.HasPatients));
        }
    }
    report.Blocks.push_back(BlockOf({}, true, all, rows.HasPatients));
    return report;
}

} // namespace kelvorin
