/*
 * Turns the collected checks into the text that is filed and the status that goes with it. Heading
 * values, subjects and findings all pass through OneLine on their way into the report, so each
 * line end in the result is one that this code put there. The counts and the status are both
 * worked out from the same list of checks.
 */
#include "verify/report.h"

#include <algorithm>

namespace kelvorin {

namespace {

// One line's worth: a control character (a line end above all) becomes "?".
std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative,
        // count as less than 0x20 and turn accented names into "?".
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') {
            c = '?';
        }
    }
    return line;
}

void AddHeadingLine(std::string& report, std::string_view label, std::string_view value) {
    report.append(label).append(OneLine(value)).append("\n");
}

} // namespace

std::string_view VerdictWord(Verdict verdict) {
    switch (verdict) {
    case Verdict::Pass:
        return "PASS";
    case Verdict::Warn:
        return "WARN";
    case Verdict::Fail:
        // Leaves the switch for the return below, so a value outside the enumeration also reads as
        // FAIL and not as a pass.
        break;
    }
    return "FAIL";
}

std::string ReportText(const ReportHeading& heading, const std::vector<CheckLine>& checks) {
    std::string report = "Kelvorin installation check\n";
    AddHeadingLine(report, "Program:  ", heading.Program);
    AddHeadingLine(report, "Version:  ", heading.Version);
    AddHeadingLine(report, "Build:    ", heading.Build);
    AddHeadingLine(report, "Checked:  ", heading.Time);
    AddHeadingLine(report, "Host:     ", heading.Host);
    AddHeadingLine(report, "User:     ", heading.User);
    AddHeadingLine(report, "Log:      ", heading.Log);
    report += "\n";
    for (const CheckLine& check : checks) {
        report.append(VerdictWord(check.Result))
            .append("  ")
            .append(OneLine(check.Subject))
            .append(": ")
            .append(OneLine(check.Finding))
            .append("\n");
    }
    // Walks the whole list once per verdict; two passes and one failure give "2 passed, 0
    // warnings, 1 failed".
    const auto count = [&](Verdict verdict) {
        return std::to_string(std::count_if(
            checks.begin(), checks.end(), [&](const CheckLine& c) { return c.Result == verdict; }));
    };
    report.append("\nverify: ")
        .append(count(Verdict::Pass))
        .append(" passed, ")
        .append(count(Verdict::Warn))
        .append(" warnings, ")
        .append(count(Verdict::Fail))
        .append(" failed\n");
    return report;
}

int ReportStatus(const std::vector<CheckLine>& checks) {
    // A warning alone leaves the status at 0, and so does an empty list.
    return std::any_of(checks.begin(), checks.end(),
                       [](const CheckLine& c) { return c.Result == Verdict::Fail; })
               ? 1
               : 0;
}

} // namespace kelvorin
