/*
 * Judges the regional settings handed in and words the result as two report lines, the separator
 * first and then the date. Only the separator can fail; the date line is there for a reader to
 * compare by eye.
 */
#include "verify/settings_check.h"

#include "log/date_text.h"

#include <string>

namespace kelvorin {

std::vector<CheckLine> CheckRegionalSettings(const RegionalSettings& settings,
                                             std::chrono::year_month_day today) {
    std::vector<CheckLine> lines;
    const std::string separator = "\"" + std::string(1, settings.DecimalSeparator) + "\"";
    // Just the comma passes: a "." gives the FAIL line, with the character quoted in it.
    if (settings.DecimalSeparator == ',') {
        lines.push_back({Verdict::Pass, "decimal separator", separator + ", as the fields hold"});
    } else {
        lines.push_back({Verdict::Fail, "decimal separator",
                         separator + ": Calc would refuse every field, which holds a comma; "
                                     "start the program with the kelvorin command, which "
                                     "chooses a comma"});
    }
    // The date comes from the caller and its text from DateText, under the same settings as the
    // check above.
    lines.push_back({Verdict::Pass, "date in the log",
                     "a save today writes \"" + DateText(today, settings) +
                         "\" (short date format \"" + settings.ShortDatePattern + "\")"});
    return lines;
}

} // namespace kelvorin
