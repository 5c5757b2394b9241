#include "calc/result_texts.h"

#include "calc/number_text.h"

#include <algorithm>

namespace kelvorin {

namespace {

// Two numbers and at most three characters between them, put together in place and made a string
// once.
std::string LensTableRowText(const LensTableRow& row, char decimalSeparator) {
    std::array<char, 2 * kLongestFixed2Text + 3> text;
    char* end = FormatFixed2(row.LensPower, decimalSeparator, text.data());
    // A negative refraction brings its own minus sign; one that rounds to zero shows none.
    const std::string_view between = row.PredictedRefraction >= 0.0 ? "  +" : "  ";
    end = std::copy(between.begin(), between.end(), end);
    return {text.data(), FormatFixed2(row.PredictedRefraction, decimalSeparator, end)};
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

    // Each text is made in its place: assigning a short string would copy it once more.
    const auto row = [&](std::size_t index) {
        return LensTableRowText(state.LensTable[index], decimalSeparator);
    };
    return {FormatFixed2(state.EmmetropicPower, decimalSeparator),
            FormatFixed2(state.TargetPower, decimalSeparator),
            {std::string(kLensTableHeader), row(0), row(1), row(2), row(3), row(4)}};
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
