/*
 * Turns the regional settings and the date-format setting read from a file into report lines: the
 * decimal separator, the date a save would write today and, when there are any, the lines of the
 * file that were ignored. CheckRegionalSettings builds the list in that order and takes the date
 * line from DateLine, which chooses its verdict by the state of the date-format setting.
 */
#include "verify/settings_check.h"

#include "log/date_text.h"

#include <string>

namespace kelvorin {

namespace {

CheckLine DateLine(const RegionalSettings& settings, std::chrono::year_month_day today,
                   const DateFormSetting& dateForm) {
    const std::string subject = "date in the log";
    const std::string file = dateForm.File.string();
    // Built before the switch because each verdict quotes it, the two failures included: the
    // reader learns what a save writes while the setting cannot be used.
    const std::string written =
        "a save today writes \"" + DateText(today, SettingsForSaving(settings, dateForm)) + "\"";
    const std::string line = file + " line " + std::to_string(dateForm.Line);
    switch (dateForm.State) {
    case DateFormState::Absent:
        return {Verdict::Pass, subject,
                written + " (this user's short date format \"" + settings.ShortDatePattern +
                    "\": no date-format in " + file + ")"};
    case DateFormState::Set:
        return {Verdict::Pass, subject,
                written + " (date-format \"" + dateForm.Pattern + "\", " + line + ")"};
    case DateFormState::Refused:
        return {Verdict::Fail, subject,
                line + ": date-format \"" + dateForm.Pattern +
                    "\" is refused: " + dateForm.Problem + "; until it is mended " + written +
                    " (" + std::string(kIsoDateForm) + ")"};
    // Leaves the switch for the return below, which also serves a State outside the enumerators,
    // so the function returns a line on every path.
    case DateFormState::Unreadable:
        break;
    }
    return {Verdict::Fail, subject,
            file + " cannot be read: " + dateForm.Problem + "; until it can, " + written + " (" +
                std::string(kIsoDateForm) + ")"};
}

} // namespace

std::vector<CheckLine> CheckRegionalSettings(const RegionalSettings& settings,
                                             std::chrono::year_month_day today,
                                             const DateFormSetting& dateForm) {
    std::vector<CheckLine> lines;
    const std::string separator = "\"" + std::string(1, settings.DecimalSeparator) + "\"";
    if (settings.DecimalSeparator == ',') {
        lines.push_back({Verdict::Pass, "decimal separator", separator + ", as the fields hold"});
    } else {
        lines.push_back({Verdict::Fail, "decimal separator",
                         separator + ": Calc would refuse every field, which holds a comma; "
                                     "start the program with the kelvorin command, which "
                                     "chooses a comma"});
    }
    lines.push_back(DateLine(settings, today, dateForm));
    if (!dateForm.IgnoredLines.empty()) {
        std::string numbers;
        for (const int number : dateForm.IgnoredLines) {
            // The comma goes before every number but the first: 3 and 7 give "3, 7", so all the
            // ignored lines share one Warn.
            numbers += (numbers.empty() ? "" : ", ") + std::to_string(number);
        }
        lines.push_back({Verdict::Warn, "settings file",
                         dateForm.File.string() + " line " + numbers +
                             ": neither a comment nor a setting this program knows; left aside"});
    }
    return lines;
}

} // namespace kelvorin
