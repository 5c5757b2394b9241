#pragma once

// One line of the results log: what the window shows of a case when Save is pressed.

#include "base/regional_settings.h"

#include <chrono>
#include <string>

namespace kelvorin {

// The texts of the window that a saved case records, exactly as the controls give them.
struct SavedCaseTexts {
    std::string Name;         // Edit1, UTF-8
    std::string Eye;          // ComboBox1: "OD" or "OS"
    std::string K1;           // MaskEditK1, the field text at the mask's full width: «43,00»
    std::string K2;           // MaskEditK2
    std::string L;            // MaskEditL, the axial length
    std::string A;            // MaskEditA, the A-constant: «118,20»
    std::string LensTableRow; // line 3 of Memo1, the middle row; "" when the memo has none
};

// The record without its line end: the date text of the save, two blanks, the name in 25
// characters, two blanks, the eye, then "  K1=", "  K2=", "  L=", "  A=" each followed by
// its field text, and "  IOL: " followed by the lens table row. The texts are written as they
// are, neither converted nor checked, except that a control character (CR, LF, tab, NUL, ...)
// or a line or paragraph separator inside any of them is written as one blank (see
// BlankControlCharacters), so that one record is always one line.
std::string ResultsRecord(const SavedCaseTexts& texts, std::chrono::year_month_day date,
                          const RegionalSettings& settings);

} // namespace kelvorin
