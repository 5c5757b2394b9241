#pragma once

// The outcomes report: per lens model and for all eyes, the prediction errors of Calc under the
// constants used and under the personal constant, the personal constant itself, the spread of
// the constants back-calculated eye by eye, and the same with one eye per patient where both
// eyes of a patient are in the file.

#include "outcomes/error_figures.h"
#include "outcomes/outcome_rows.h"
#include "outcomes/personal_constant.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvorin {

// The figures of one set of eyes.
struct EyeSetFigures {
    std::size_t Eyes = 0;
    Ratio MeanConstantUsed; // millionths of a unit of A
    bool ConstantsDiffer = false;
    ErrorFigures Used;
    // For a set of one lens model: its personal constant, and the constant to 0.01 as it goes
    // into the A-Constant field, in hundredths. A set of several models takes each model's
    // own and shows none.
    std::optional<PersonalConstant> Personal;
    std::optional<int> PersonalHundredths;
    ErrorFigures WithPersonal;
    Spread BackCalculated;
    // Eyes whose error under the constant used is above 3 D: line and error in millionths.
    std::vector<std::pair<int, std::int64_t>> LargeErrors;
    // The errors themselves, for the picture: under the constant used and the personal one.
    std::vector<std::int64_t> ErrorsUsed;
    std::vector<std::int64_t> ErrorsPersonal;
};

struct OutcomesBlock {
    std::string Lens; // the model; empty for all eyes
    bool AllEyes = false;
    EyeSetFigures Figures;
    // Patients with both eyes in this block, and the figures with the first eye of each.
    std::size_t PatientsWithBothEyes = 0;
    std::optional<EyeSetFigures> OneEyePerPatient;
};

struct OutcomesReport {
    std::size_t RowsRead = 0;
    std::vector<LeftOutRow> LeftOut;
    // One block per lens model in the order of first appearance when there is a lens column,
    // then all eyes; nothing when no row could be used.
    std::vector<OutcomesBlock> Blocks;
};

// Fewer eyes of a model than this leave its constant uncertain.
inline constexpr std::size_t kFewestEyesForAConstant = 30;

OutcomesReport MakeOutcomesReport(const OutcomeRows& rows);

// The report as text for a terminal or a printer, naming the file it was made from.
std::string OutcomesReportText(const OutcomesReport& report, std::string_view source);

// The same figures as CSV (RFC 4180, CR LF), one row per model and a last one for all eyes.
std::string OutcomesReportCsv(const OutcomesReport& report);

} // namespace kelvorin
