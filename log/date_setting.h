#pragma once

// The workstation's one date form: the setting date-format in the configuration file that
// the administrator keeps (/etc/kelvorin/kelvorin.conf in the package), so that every save
// dates its record alike, whatever each user's regional settings say. The file holds
// "key = value" lines; a line that starts with "#" is a comment.

#include "base/regional_settings.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelvorin {

// The form that a refused or unreadable setting gives: ISO 8601, the same on every
// workstation and in every locale.
inline constexpr std::string_view kIsoDateForm = "yyyy-MM-dd";

enum class DateFormState {
    Absent,     // no file, or no date-format line in it: each user's short date format
    Set,        // a date form: every save writes it
    Refused,    // a value that is no date form, or a second date-format line
    Unreadable, // the file is there but cannot be read
};

struct DateFormSetting {
    DateFormState State = DateFormState::Absent;
    std::filesystem::path File;
    // The value as the file gives it, for Set and Refused.
    std::string Pattern;
    // The line of the file that holds the value, counted from 1; 0 when none does.
    int Line = 0;
    // Why the value is refused or the file cannot be read.
    std::string Problem;
    // Lines that are neither comments nor a known "key = value", which are left aside.
    std::vector<int> IgnoredLines;
};

// Why pattern is no date form, or "" when it is one: it must hold exactly one day (d or dd),
// one month (M, MM, MMM or MMMM) and one year of four digits (yyyy), no two-digit year, no
// control character, and no two numbers side by side that could be read in more than one
// way ("dMyyyy"). Day names, other characters and quoted text may stand around them.
std::string DateFormProblem(std::string_view pattern);

// The setting as the text of the configuration file gives it.
DateFormSetting DateFormSettingOf(std::string_view text, const std::filesystem::path& file);

// Reads the configuration file. Nothing is waited for: anything there but a regular file
// makes the setting unreadable.
DateFormSetting ReadDateFormSetting(const std::filesystem::path& file);

// The settings that a save dates its record with. With no setting, the user's own. Else
// the setting's form (kIsoDateForm when it is refused or cannot be read), with "/" writing
// "/" and the English day and month names, so that every workstation writes it alike.
RegionalSettings SettingsForSaving(const RegionalSettings& user, const DateFormSetting& setting);

} // namespace kelvorin
