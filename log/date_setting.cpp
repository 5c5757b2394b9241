/*
 * Turns the text of a configuration file into the one date form that saves use, and judges whether
 * a pattern can serve as one. ReadDateFormSetting loads the file and hands its text to
 * DateFormSettingOf, which finds the date-format line and passes its value to DateFormProblem. The
 * outcome travels as a DateFormSetting, whose State SettingsForSaving then turns into regional
 * settings. Failures are carried in State and Problem, so a caller has to look at State before
 * relying on Pattern.
 */
#include "log/date_setting.h"

#include "log/date_pattern.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvorin {

namespace {

constexpr std::string_view kKey = "date-format";
// A configuration file is a few lines; anything larger is not one.
constexpr std::size_t kLargestFile = std::size_t{64} * 1024;

// Blank text gives an empty view. Taking "\r" as blank lets a file with CRLF line ends read the
// same as one with LF.
std::string_view Trimmed(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) {
        return {};
    }
    const std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end + 1 - begin);
}

// The cast keeps bytes from 0x80 up, negative where char is signed, from counting as control
// characters, so UTF-8 text in a pattern passes.
bool HasControlCharacter(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') {
            return true;
        }
    }
    return false;
}

// A single d or M writes one digit for 5 and two for 15, so its end cannot be told from its width.
bool VariableWidth(const DateElement& element) {
    return (element.Kind == DateElementKind::Day || element.Kind == DateElementKind::Month) &&
           element.Letters == 1;
}

} // namespace

std::string DateFormProblem(std::string_view pattern) {
    if (pattern.empty()) {
        return "it is empty";
    }
    if (HasControlCharacter(pattern)) {
        return "it holds a control character";
    }
    int days = 0;
    int months = 0;
    int fullYears = 0;
    int shortYears = 0;
    const std::vector<DateElement> elements = DateElements(pattern);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const DateElement& e = elements[i];
        days += e.Kind == DateElementKind::Day ? 1 : 0;
        months += e.Kind == DateElementKind::Month || e.Kind == DateElementKind::MonthName ? 1 : 0;
        fullYears += e.Kind == DateElementKind::Year && e.Letters >= 3 ? 1 : 0;
        shortYears += e.Kind == DateElementKind::Year && e.Letters <= 2 ? 1 : 0;
        // With "dMyyyy" the text 1112024 is both 1 November and 11 January 2024. "ddMMyyyy"
        // passes, since both of its neighbours have a fixed width.
        if (i > 0 && WritesDigits(e) && WritesDigits(elements[i - 1]) &&
            (VariableWidth(e) || VariableWidth(elements[i - 1]))) {
            return "two numbers stand side by side, one of them of one or two digits, so that "
                   "its dates cannot be read back";
        }
    }
    // Tested before the counts, because "dd/MM/yy" also has no full year and would otherwise get
    // the general message below.
    if (shortYears > 0) {
        return "a two-digit year leaves the century to a guess: use yyyy";
    }
    if (days != 1 || months != 1 || fullYears != 1) {
        return "a date form holds one day (d or dd), one month (M, MM, MMM or MMMM) and one "
               "four-digit year (yyyy)";
    }
    return {};
}

DateFormSetting DateFormSettingOf(std::string_view text, const std::filesystem::path& file) {
    DateFormSetting setting;
    setting.File = file;
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line =
            Trimmed(text.substr(0, end == std::string_view::npos ? text.size() : end));
        // The last line may lack a newline; then the whole rest is removed, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || Trimmed(line.substr(0, equals)) != kKey) {
            setting.IgnoredLines.push_back(number);
            continue;
        }
        // A refused first value counts too, so a valid second line cannot override it. Lines after
        // the second are not looked at.
        if (setting.State != DateFormState::Absent) {
            // Two values: which one the administrator meant is not for the program to guess.
            setting.Problem = "a second date-format line (the first is line " +
                              std::to_string(setting.Line) + ")";
            setting.State = DateFormState::Refused;
            setting.Line = number;
            setting.Pattern = std::string(Trimmed(line.substr(equals + 1)));
            return setting;
        }
        // Everything after the first "=" is the value, so a later "=" or "#" belongs to the
        // pattern.
        setting.Pattern = std::string(Trimmed(line.substr(equals + 1)));
        setting.Line = number;
        setting.Problem = DateFormProblem(setting.Pattern);
        setting.State = setting.Problem.empty() ? DateFormState::Set : DateFormState::Refused;
    }
    return setting;
}

DateFormSetting ReadDateFormSetting(const std::filesystem::path& file) {
    DateFormSetting unreadable;
    unreadable.File = file;
    unreadable.State = DateFormState::Unreadable;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer; O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT) {
            unreadable.State = DateFormState::Absent;
            return unreadable;
        }
        unreadable.Problem = std::strerror(errno);
        return unreadable;
    }
    std::string text;
    struct stat facts = {};
    if (::fstat(descriptor, &facts) != 0) {
        unreadable.Problem = std::strerror(errno);
    } else if (!S_ISREG(facts.st_mode)) {
        unreadable.Problem = "not a regular file";
    } else {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(descriptor, buffer, sizeof buffer)) != 0) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                unreadable.Problem = std::strerror(errno);
                break;
            }
            text.append(buffer, static_cast<std::size_t>(got));
            // Checked after each block, so text exceeds the limit by at most one buffer, even if
            // the file grows while being read.
            if (text.size() > kLargestFile) {
                unreadable.Problem = "larger than a configuration file can be";
                break;
            }
        }
    }
    ::close(descriptor);
    if (!unreadable.Problem.empty()) {
        return unreadable;
    }
    return DateFormSettingOf(text, file);
}

RegionalSettings SettingsForSaving(const RegionalSettings& user, const DateFormSetting& setting) {
    if (setting.State == DateFormState::Absent) {
        return user;
    }
    RegionalSettings fixed;
    fixed.DecimalSeparator = user.DecimalSeparator;
    // Chosen by State, since a refused setting still carries its rejected value in Pattern.
    fixed.ShortDatePattern =
        setting.State == DateFormState::Set ? setting.Pattern : std::string(kIsoDateForm);
    fixed.DateSeparator = "/";
    return fixed;
}

} // namespace kelvorin
