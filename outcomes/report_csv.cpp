#include "outcomes/outcomes_report.h"

namespace kelvorin {

namespace {

constexpr std::string_view kHeader =
    "lens,eyes,a_constant,me,sd,mae,medae,max_ae,within_025,within_050,within_075,within_100,"
    "personal_a,me_personal,sd_personal,mae_personal,medae_personal,within_050_personal,"
    "within_100_personal\r\n";

// A cell of text, quoted when it holds a comma, a quote or a line break (RFC 4180). A cell that
// a spreadsheet would take for a formula is written as it stands: this file is data for
// checking by program, and a model name is shown as its maker wrote it.
std::string TextCell(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string Number(const Ratio& value) {
    return FullPrecisionText(ToDouble(value));
}

std::string SdCell(const std::optional<Ratio>& variance) {
    return variance ? FullPrecisionText(SquareRootToDouble(*variance)) : "";
}

std::string ShareCell(std::size_t within, std::size_t eyes) {
    return FullPrecisionText(static_cast<double>(within) / static_cast<double>(eyes));
}

} // namespace

std::string OutcomesReportCsv(const OutcomesReport& report) {
    std::string csv(kHeader);
    for (const OutcomesBlock& block : report.Blocks) {
        const EyeSetFigures& figures = block.Figures;
        const ErrorFigures& used = figures.Used;
        const ErrorFigures& personal = figures.WithPersonal;
        std::string row = TextCell(block.Lens) + "," + std::to_string(figures.Eyes) + "," +
                          Number(figures.MeanConstantUsed) + "," + Number(used.Mean) + "," +
                          SdCell(used.Variance) + "," + Number(used.MeanAbsolute) + "," +
                          Number(used.MedianAbsolute) + "," + Number(used.LargestAbsolute);
        for (const std::size_t within : used.Within) {
            row += "," + ShareCell(within, used.Eyes);
        }
        row += ",";
        if (figures.PersonalHundredths) {
            row += FullPrecisionText(static_cast<double>(*figures.PersonalHundredths) / 100.0);
        }
        row += "," + Number(personal.Mean) + "," + SdCell(personal.Variance) + "," +
               Number(personal.MeanAbsolute) + "," + Number(personal.MedianAbsolute) + "," +
               ShareCell(personal.Within[1], personal.Eyes) + "," +
               ShareCell(personal.Within[3], personal.Eyes);
        csv += row + "\r\n";
    }
    return csv;
}

} // namespace kelvorin
