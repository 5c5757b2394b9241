#pragma once

// The date forms that the records of the results log were written in. Without one date form
// for the workstation, each user's regional settings choose one, and a shared log comes to
// hold «1/3/27» beside «03.01.27»: the same day, or not, depending on who reads it.

#include "log/date_setting.h"
#include "verify/report.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvorin {

// The form of a date text, whatever date it holds: a run of one or two digits is "9", of
// more digits that many "9"s, a run of letters (any script) "a", and every other character
// itself. «1/3/27» and «12/14/25» have the form "9/9/9", «03.01.2027» "9.9.9999".
std::string DateTextForm(std::string_view dateText);

// Reads the records of the log that file names (followed as Save follows it) and counts
// their date texts by form: a WARN naming the forms, how many records of each and the
// setting of the configuration file when there is more than one, else a PASS. Nothing when
// the log cannot be read (the results log lines say why).
std::optional<CheckLine> CheckDateForms(const std::filesystem::path& file,
                                        const DateFormSetting& setting);

} // namespace kelvorin
