/*
 * Reads the log once, line by line, and reduces the date text of each record to its form, which is
 * the key under which records are counted. The counts are then ordered by frequency and put into
 * one finding, with a real date text from the log as the example of each form. The configuration
 * setting does not affect the counting; it only chooses the advice given when several forms are
 * found.
 */
#include "verify/date_forms_check.h"

#include "base/read_deadline.h"
#include "log/log_lines.h"
#include "log/open_for_reading.h"
#include "log/record_fields.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include <unistd.h>

namespace kelvorin {

namespace {

using namespace std::chrono_literals;

// How long one read of the log may take before the check gives up on its file server.
constexpr auto kLongestRead = 30s;
// The status of the check when it has to give up: something failed.
constexpr int kGivenUp = 1;

struct FormCount {
    std::size_t Records = 0;
    std::string Example;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Every byte from 0x80 up counts as a letter, so the bytes of a UTF-8 letter stay in one run and
// "März" becomes a single "a". The cast matters where char is signed: such bytes would be negative
// and fail the comparison.
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Only the first count carries the noun, which gives "12 records like ..., 3 like ...".
std::string CountText(std::size_t records, bool first) {
    return std::to_string(records) + (first ? (records == 1 ? " record" : " records") : "");
}

} // namespace

std::string DateTextForm(std::string_view dateText) {
    std::string form;
    std::size_t at = 0;
    while (at < dateText.size()) {
        // Starting one past the current character means each pass consumes at least one, so the
        // loop ends. "3-Mar-2027" goes through as "9", "-", "a", "-", "9999".
        std::size_t end = at + 1;
        if (IsDigit(dateText[at])) {
            while (end < dateText.size() && IsDigit(dateText[end])) {
                ++end;
            }
            form.append(end - at <= 2 ? 1 : end - at, '9');
        } else if (IsLetter(dateText[at])) {
            while (end < dateText.size() && IsLetter(dateText[end])) {
                ++end;
            }
            form += 'a';
        } else {
            form += dateText[at];
        }
        at = end;
    }
    return form;
}

std::optional<CheckLine> CheckDateForms(const std::filesystem::path& file,
                                        const DateFormSetting& setting) {
    const LogForReading log = OpenLogForReading(file);
    if (log.Descriptor < 0) {
        return std::nullopt;
    }
    std::map<std::string, FormCount> forms;
    int error = 0;
    {
        // The block ends the deadline's life together with the reading, before the descriptor is
        // closed and the finding is put together.
        ReadDeadline deadline(log.Log.string(), kLongestRead, kGivenUp);
        error = ForEachLine(
            log.Descriptor,
            [&](std::string_view line, std::size_t) {
                const LogLineFields fields = ReadLogLine(line);
                if (fields.Kind != LogLineKind::Record) {
                    return;
                }
                FormCount& count = forms[DateTextForm(fields.DateText)];
                // True only for the first record of a form, whose date text is copied because the
                // line is handed over as a view.
                if (count.Records++ == 0) {
                    count.Example = std::string(fields.DateText);
                }
            },
            [&](bool reading) { deadline.Reading(reading); });
    }
    ::close(log.Descriptor);
    const std::string subject = "date forms in the log";
    // Counts from a partly read log are dropped: they might show one form where the unread rest
    // holds another.
    if (error != 0) {
        return CheckLine{Verdict::Warn, subject, "the log cannot be read to the end"};
    }
    if (forms.empty()) {
        return CheckLine{Verdict::Pass, subject, "no record yet"};
    }
    std::vector<FormCount> counts;
    counts.reserve(forms.size());
    for (const auto& [form, count] : forms) {
        counts.push_back(count);
    }
    // Most frequent form first. Equal counts keep the map's order, that of the form texts, so the
    // same log gives the same finding each time.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const FormCount& a, const FormCount& b) { return a.Records > b.Records; });
    std::string found;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        found += (i == 0 ? "" : ", ") + CountText(counts[i].Records, i == 0) + " like \"" +
                 counts[i].Example + "\"";
    }
    if (counts.size() == 1) {
        return CheckLine{Verdict::Pass, subject, "one: " + found};
    }
    const std::string where = setting.File.string();
    std::string advice;
    // The setting does not rewrite records already in the log, so the warning stays while their
    // forms differ, even with the setting in place.
    if (setting.State == DateFormState::Set) {
        advice = "date-format in " + where + " (line " + std::to_string(setting.Line) +
                 ") dates the saves from now on; kelvorin --export csv --date-format PATTERN "
                 "reads the older ones";
    } else {
        advice = "each user's regional settings chose the form: set date-format in " + where +
                 " (yyyy-MM-dd for a shared log; dpkg-reconfigure kelvorin asks)";
    }
    return CheckLine{Verdict::Warn, subject,
                     std::to_string(counts.size()) + " forms: " + found + ": " + advice};
}

} // namespace kelvorin
