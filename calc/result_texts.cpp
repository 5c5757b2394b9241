#include "calc/result_texts.h"

#include "calc/number_text.h"

namespace kelvorin {

namespace {

std::string LensTableRowText(const LensTableRow& row, char decimalSeparator) {
    std::string text = FormatFixed2(row.LensPower, decimalSeparator);
    // A negative refraction brings its own minus sign; one that rounds to zero shows none.
    text += row.PredictedRefraction >= 0.0 ? "  +" : "  ";
    text += FormatFixed2(row.PredictedRefraction, decimalSeparator);
    return text;
}

} // namespace

ResultTexts CalculateResultTexts(CalculationState& state,
                                 const std::array<std::string, 5>& fieldTexts,
                                 char decimalSeparator) {
    std::array<double, 5> values{};
    for (std::size_t field = 0; field < fieldTexts.size(); ++field) {
        values[field] = ParseFieldNumber(fieldTexts[field], decimalSeparator);
    }
    const auto [k1, k2, axialLength, aConstant, desiredRefraction] = values;
    CalculateLensPower(state, k1, k2, axialLength, aConstant, desiredRefraction, decimalSeparator);

    ResultTexts texts;
    texts.LabelP = FormatFixed2(state.EmmetropicPower, decimalSeparator);
    texts.LabelI = FormatFixed2(state.TargetPower, decimalSeparator);
    texts.Memo[0] = kLensTableHeader;
    for (std::size_t row = 0; row < state.LensTable.size(); ++row) {
        texts.Memo[row + 1] = LensTableRowText(state.LensTable[row], decimalSeparator);
    }
    return texts;
}

void BlankResultTexts(ResultTexts& texts) {
    // Assigned as new strings: GCC 12 warns falsely (-Wrestrict) about assigning a short
    // constant into an existing std::string.
    for (std::size_t line = 1; line < texts.Memo.size(); ++line) {
        texts.Memo[line] = std::string(kBlankLensTableRow);
    }
    texts.LabelP = std::string(kBlankPowerCaption);
    texts.LabelI = std::string(kBlankPowerCaption);
}

} // namespace kelvorin
