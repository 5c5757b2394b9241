/*
 * Writes the finished report as plain text: a heading, the row counts and the rows left out, then
 * for each block a title, a two-column table and sentences on the personal constant. Nothing is
 * solved here; exact ratios in millionths are rounded only as they become text. Small helpers make
 * the cells, which are joined into rows, a table and the text of one set of eyes. That last step
 * runs twice for a block that also carries figures with one eye per patient.
 */
#include "outcomes/outcomes_report.h"

#include <cstdlib>

namespace kelvorin {

namespace {

constexpr int kLabelWidth = 34;
constexpr int kColumnWidth = 19;
constexpr std::array<std::string_view, 4> kWithinNames = {"0.25", "0.50", "0.75", "1.00"};

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. The ± sign
// takes two bytes but one column, so padding by bytes would shift the "within" rows.
std::size_t Characters(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return count;
}

std::string Padded(std::string_view text, std::size_t width, bool right) {
    const std::size_t length = Characters(text);
    // Text wider than its column is kept whole; the test also keeps the unsigned subtraction from
    // wrapping round.
    const std::string fill(length < width ? width - length : 0, ' ');
    return right ? fill + std::string(text) : std::string(text) + fill;
}

std::string Row(std::string_view label, std::string_view used, std::string_view personal) {
    return "  " + Padded(label, kLabelWidth, false) + Padded(used, kColumnWidth, true) +
           Padded(personal, kColumnWidth, true) + "\n";
}

std::string Dioptres(const Ratio& value, bool plus = false) {
    return DecimalText(value, 2, plus);
}

std::string Share(std::size_t within, std::size_t eyes) {
    // DecimalText reads its value in millionths, so the percentage is scaled up before the
    // division: 27 of 40 eyes becomes 67'500'000 millionths and prints as "27 (67.5 %)".
    const Wide percent = static_cast<Wide>(within) * 100 * kMicro;
    return std::to_string(within) + " (" + DecimalText({percent, static_cast<Wide>(eyes)}, 1) +
           " %)";
}

std::string Sd(const std::optional<Ratio>& variance) {
    // A dash stands where the set has no variance, so the column is not left blank.
    return variance ? SquareRootText(*variance, 2) : "-";
}

std::string ConstantText(int hundredths) {
    // Hundredths become millionths first: 11'877 is 118'770'000 and prints as 118.77.
    return DecimalText({Wide{hundredths} * 10'000, 1}, 2);
}

// The constant as the A-Constant field shows it, with its decimal comma.
std::string FieldText(int hundredths) {
    std::string text = ConstantText(hundredths);
    // Relies on the point that two decimals bring with them; without one the index would lie
    // outside the text.
    text[text.find('.')] = ',';
    return text;
}

std::string FiguresTable(const EyeSetFigures& figures) {
    // A set of several models has no single constant to show, so its second column is headed
    // differently and its constant cell stays empty.
    const bool one = figures.PersonalHundredths.has_value();
    std::string text = Row("", "constant used", one ? "personal constant" : "each model's own");
    text += Row(figures.ConstantsDiffer ? "A-constant (mean of those used)" : "A-constant",
                DecimalText(figures.MeanConstantUsed, 2),
                one ? ConstantText(*figures.PersonalHundredths) : "");
    const ErrorFigures& used = figures.Used;
    const ErrorFigures& personal = figures.WithPersonal;
    text += Row("mean error (ME), D", Dioptres(used.Mean, true), Dioptres(personal.Mean, true));
    text += Row("standard deviation (SD), D", Sd(used.Variance), Sd(personal.Variance));
    text += Row("mean absolute error (MAE), D", Dioptres(used.MeanAbsolute),
                Dioptres(personal.MeanAbsolute));
    text += Row("median absolute error (MedAE), D", Dioptres(used.MedianAbsolute),
                Dioptres(personal.MedianAbsolute));
    text += Row("largest absolute error, D", Dioptres(used.LargestAbsolute),
                Dioptres(personal.LargestAbsolute));
    // The names must keep the order of the limits in Within, as only the index ties a label to its
    // count.
    for (std::size_t limit = 0; limit < kWithinNames.size(); ++limit) {
        text +=
            Row("within \u00B1" + std::string(kWithinNames[limit]) + " D",
                Share(used.Within[limit], used.Eyes), Share(personal.Within[limit], personal.Eyes));
    }
    return text;
}

std::string PersonalText(const EyeSetFigures& figures, std::string_view lens) {
    // Personal and PersonalHundredths are filled together for a set of one model, so this one test
    // covers reading both below.
    if (!figures.Personal) {
        return "  Each lens model's eyes are taken with that model's personal constant.\n";
    }
    const PersonalConstant& personal = *figures.Personal;
    const int hundredths = *figures.PersonalHundredths;
    // Both forms are shown: the rounded constant used for the second column, and the zero it came
    // from to four decimals, such as 118.77 beside 118.7654.
    std::string text = "  Personal A-constant: " + ConstantText(hundredths) +
                       " (the mean error is zero at " + DecimalText(personal.Chosen.Constant, 4) +
                       ")\n";
    if (personal.Chosen.OnStep) {
        text += "  There the mean error jumps over zero: an eye's emmetropic power reaches 14 D,\n"
                "  where its refraction factor goes from 1.0 to 1.25, and that step is the "
                "constant.\n";
    }
    for (const ConstantZero& zero : personal.Zeros) {
        // Zeros includes the chosen one, which is skipped here by its value.
        if (!(zero.Constant == personal.Chosen.Constant)) {
            text += "  The mean error is also zero at " + DecimalText(zero.Constant, 4) +
                    ", farther from the constants used.\n";
        }
    }
    // The bounds are the field's own in hundredths, 99'999 being 999,99. Outside them the advice
    // to type the constant is replaced, not added to.
    if (hundredths < 0 || hundredths > 99'999) {
        text += "  It cannot be typed into the A-Constant field (0,00 to 999,99): check the "
                "data.\n";
    } else {
        text += "  From now on, type " + FieldText(hundredths) + " into the A-Constant field for " +
                (lens.empty() ? std::string("these eyes' lens") : "the lens " + std::string(lens)) +
                ".\n";
    }
    return text;
}

std::string SetText(const EyeSetFigures& figures, std::string_view lens) {
    std::string text;
    // The whole set is counted, whatever its number of models; exactly 30 eyes give no warning.
    if (figures.Eyes < kFewestEyesForAConstant) {
        text += "  Warning: fewer than " + std::to_string(kFewestEyesForAConstant) +
                " eyes, so the personal constant is uncertain.\n";
    }
    text += FiguresTable(figures);
    text += PersonalText(figures, lens);
    const Spread& spread = figures.BackCalculated;
    text += "  Constants back-calculated eye by eye: mean " + DecimalText(spread.Mean, 2) +
            ", SD " + Sd(spread.Variance) + "\n";
    if (!figures.LargeErrors.empty()) {
        text += "  Errors above 3 D under the constant used:";
        for (const auto& [line, error] : figures.LargeErrors) {
            text += " line " + std::to_string(line) + " (" + Dioptres({error, 1}, true) + " D)";
            // Comparing addresses tells the last entry, which ends the line, from the others,
            // which take a comma. This needs the loop to bind by reference: with copies no address
            // would match and the line break would be missing.
            text += &figures.LargeErrors.back().first == &line ? "\n" : ",";
        }
    }
    return text;
}

std::string BlockTitle(const OutcomesBlock& block, std::size_t models) {
    const std::string eyes =
        std::to_string(block.Figures.Eyes) + (block.Figures.Eyes == 1 ? " eye" : " eyes");
    if (!block.AllEyes) {
        return "Lens " + block.Lens + ": " + eyes + "\n";
    }
    // With a single model the count of models would say nothing, so the plain title is used.
    if (models > 1) {
        return "All eyes: " + eyes + " of " + std::to_string(models) + " lens models\n";
    }
    return "All eyes: " + eyes + "\n";
}

} // namespace

std::string OutcomesReportText(const OutcomesReport& report, std::string_view source) {
    std::string text = "Kelvorin outcomes of " + Printable(source) +
                       ": the refraction found after surgery less the one Calc predicts "
                       "(SRK II)\n";
    // Holds as long as each row left out is also counted in RowsRead; the subtraction is unsigned.
    const std::size_t used = report.RowsRead - report.LeftOut.size();
    text += "Rows: " + std::to_string(report.RowsRead) + " read, " + std::to_string(used) +
            " used, " + std::to_string(report.LeftOut.size()) + " left out\n";
    for (const LeftOutRow& row : report.LeftOut) {
        text += "  line " + std::to_string(row.Line) + ": " + row.Why + "; left out\n";
    }
    // The last block is the one for all eyes, so four blocks mean three models. A lone block means
    // there was no lens column, and with no blocks the report ends after the rows left out.
    const std::size_t models = report.Blocks.size() > 1 ? report.Blocks.size() - 1 : 0;
    for (const OutcomesBlock& block : report.Blocks) {
        text += "\n" + BlockTitle(block, models);
        text += SetText(block.Figures, block.Lens);
        if (block.OneEyePerPatient) {
            text += "\n  Both eyes of " + std::to_string(block.PatientsWithBothEyes) +
                    (block.PatientsWithBothEyes == 1 ? " patient are" : " patients are") +
                    " in this set. With one eye per patient (the first in the file): " +
                    std::to_string(block.OneEyePerPatient->Eyes) + " eyes\n";
            // The smaller set is judged afresh: 40 eyes of 20 patients pass without a warning
            // above, but the 20 left here bring one.
            text += SetText(*block.OneEyePerPatient, block.Lens);
        }
    }
    return text;
}

} // namespace kelvorin
