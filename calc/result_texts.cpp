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

ResultTexts CalculateResultTexts(CalculationState& state, const MeasurementTexts& fields,
                                 char decimalSeparator) {
    // In the fields' order, so that the first text that does not convert is the one reported.
    Measurements eye;
    eye.K1 = ParseFieldNumber(fields.K1, decimalSeparator);
    eye.K2 = ParseFieldNumber(fields.K2, decimalSeparator);
    eye.AxialLength = ParseFieldNumber(fields.AxialLength, decimalSeparator);
    eye.AConstant = ParseFieldNumber(fields.AConstant, decimalSeparator);
    eye.DesiredRefraction = ParseFieldNumber(fields.DesiredRefraction, decimalSeparator);
    CalculateLensPower(state, eye, decimalSeparator);

    // Each text is made in its place: assigning a short string would copy it once more.
    const auto row = [&](std::size_t index) {
        return LensTableRowText(state.LensTable[index], decimalSeparator);
    };
    return {FormatFixed2(state.EmmetropicPower, decimalSeparator),
            FormatFixed2(state.TargetPower, decimalSeparator),
            {std::string(kLensTableHeader), row(0), row(1), row(2), row(3), row(4)}};
}

ResultTexts CalculateResultTexts(CalculationState& state,
                                 const std::array<std::string, 5>& fieldTexts,
                                 char decimalSeparator) {
    MeasurementTexts fields;
    fields.K1 = fieldTexts[0];
    fields.K2 = fieldTexts[1];
    fields.AxialLength = fieldTexts[2];
    fields.AConstant = fieldTexts[3];
    fields.DesiredRefraction = fieldTexts[4];
    return CalculateResultTexts(state, fields, decimalSeparator);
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
