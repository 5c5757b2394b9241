#pragma once

// The texts that the Calc and clear actions write: the captions of LabelP (emmetropic power)
// and LabelI (target power), and the six lines of Memo1 (a header and the lens table rows).

#include "calc/lens_power.h"

#include <array>
#include <string>
#include <string_view>

namespace kelvorin {

// "IOL", four blanks, "Refr": with a fixed-pitch font "Refr" stands over the rows' signs.
inline constexpr std::string_view kLensTableHeader = "IOL    Refr";
// What a change of any input leaves in place of the results.
inline constexpr std::string_view kBlankPowerCaption = " ";
inline constexpr std::string_view kBlankLensTableRow = "  ";

struct ResultTexts {
    std::string LabelP;
    std::string LabelI;
    std::array<std::string, 6> Memo; // line 0 the header, lines 1 to 5 the lens table
};

// The five masked fields' texts as they show, by name.
struct MeasurementTexts {
    // Not an aggregate, so a braced list of five texts still means the array form below,
    // as it did for the programs written against it, and names are set one by one.
    MeasurementTexts() = default;

    std::string K1;
    std::string K2;
    std::string AxialLength;
    std::string AConstant;
    std::string DesiredRefraction;
};

// Calc: converts all five field texts (K1, K2, axial length, A-constant, desired refraction,
// in this order) before anything else, so the first text that does not convert raises its
// EConvertError and nothing is calculated; then refuses an axial length outside the bands
// (ERangeError); then calculates into the state and returns every text. A row is the lens
// power, "  +" for a predicted refraction of zero or above (tested on the double) or "  "
// below zero, and the refraction, both numbers written by FormatFixed2.
ResultTexts CalculateResultTexts(CalculationState& state, const MeasurementTexts& fields,
                                 char decimalSeparator);

// The same with the five texts in that order, for the programs that call it so.
ResultTexts CalculateResultTexts(CalculationState& state,
                                 const std::array<std::string, 5>& fieldTexts,
                                 char decimalSeparator);

// A change of any input: lines 1 to 5 of Memo become two blanks each, the captions one blank
// each; line 0 keeps its text.
void BlankResultTexts(ResultTexts& texts);

} // namespace kelvorin
