/*
 * Recomputes reference cases and compares the eight result texts, or the text of the refusal,
 * character for character with what each case records. CheckCalculation owns the one
 * CalculationState and lends it to Difference for case after case, so whatever one case leaves in
 * it is there for the next. Difference returns a phrase for the first mismatch it meets in a case,
 * or an empty string for agreement; CheckCalculation counts the phrases and folds them into a
 * single line.
 */
#include "verify/calculation_check.h"

#include "base/error_report.h"
#include "base/errors.h"
#include "calc/result_texts.h"

#include <exception>
#include <string>
#include <vector>

namespace kelvorin {

namespace {

// How many differing cases a FAIL names; the count says how many there are in all.
constexpr std::size_t kCasesNamed = 3;

constexpr std::array<const char*, 8> kTextNames = {"LabelP", "LabelI", "line 0", "line 1",
                                                   "line 2", "line 3", "line 4", "line 5"};

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// How the case's texts differ from what Calc showed; empty when they are identical.
std::string Difference(const ReferenceCase& reference, CalculationState& state) {
    MeasurementTexts fields;
    fields.K1 = reference.Fields[0];
    fields.K2 = reference.Fields[1];
    fields.AxialLength = reference.Fields[2];
    fields.AConstant = reference.Fields[3];
    fields.DesiredRefraction = reference.Fields[4];
    try {
        const ResultTexts texts = CalculateResultTexts(state, fields, ',');
        if (reference.Error != nullptr) {
            return "showed results, expected " + Quoted(reference.Error);
        }
        const std::array<const std::string*, 8> shown = {
            &texts.LabelP,  &texts.LabelI,  &texts.Memo[0], &texts.Memo[1],
            &texts.Memo[2], &texts.Memo[3], &texts.Memo[4], &texts.Memo[5]};
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (*shown[i] != reference.Texts[i]) {
                return std::string(kTextNames[i]) + " " + Quoted(*shown[i]) + ", expected " +
                       Quoted(reference.Texts[i]);
            }
        }
        return {};
    } catch (const Exception& error) {
        // The reference holds the refusal as ErrorReportText renders it, so the bare message must
        // go through the same function before the two are compared.
        const std::string report = ErrorReportText(error.Message());
        if (reference.Error == nullptr) {
            return "refused with " + Quoted(report) + ", expected results";
        }
        if (report != reference.Error) {
            return "refused with " + Quoted(report) + ", expected " + Quoted(reference.Error);
        }
        return {};
    } catch (const std::exception& error) {
        // Counts as a difference even where the case expects a refusal, and the run goes on with
        // the next case.
        return std::string("failed with ") + error.what();
    }
}

} // namespace

CheckLine CheckCalculation(std::span<const ReferenceCase> cases) {
    CalculationState state;
    std::vector<std::string> differences;
    std::size_t differing = 0;
    for (const ReferenceCase& reference : cases) {
        std::string difference = Difference(reference, state);
        if (!difference.empty()) {
            // The count rises for every differing case, but only the first three are kept: with
            // five, differing ends at 5, differences holds 3, and the finding closes with "; ...".
            if (++differing <= kCasesNamed) {
                differences.push_back(std::string(reference.Name) + " " + difference);
            }
        }
    }
    const std::string identical = std::to_string(cases.size() - differing) + " of " +
                                  std::to_string(cases.size()) + " cases identical";
    // Without this test an empty list would have no differences and pass as "0 of 0 cases
    // identical".
    if (cases.empty()) {
        return {Verdict::Fail, "calculation", "no reference cases"};
    }
    if (differing == 0) {
        return {Verdict::Pass, "calculation", identical};
    }
    std::string finding = identical + "; " + std::to_string(differing) + " differ: ";
    for (std::size_t i = 0; i < differences.size(); ++i) {
        finding += (i == 0 ? "" : "; ") + differences[i];
    }
    if (differing > differences.size()) {
        finding += "; ...";
    }
    return {Verdict::Fail, "calculation", finding};
}

} // namespace kelvorin
