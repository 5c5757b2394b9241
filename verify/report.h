#pragma once

// The installation check's report: a heading that says what was checked where and by whom,
// one line per check, and a last line that counts the verdicts. A clinic files it as the
// record of one workstation's installation.

#include <string>
#include <string_view>
#include <vector>

namespace kelvorin {

enum class Verdict { Pass, Warn, Fail };

struct CheckLine {
    Verdict Result = Verdict::Pass;
    // What was checked ("results log folder"), and what was found there.
    std::string Subject;
    std::string Finding;
};

struct ReportHeading {
    std::string Program; // the running program's path
    std::string Version;
    std::string Build; // what tells this build from another of the same version
    std::string Time;  // local date, time and offset of the check
    std::string Host;
    std::string User;
    std::string Log; // the results log's path, as the program reaches it
};

// "PASS", "WARN" or "FAIL".
std::string_view VerdictWord(Verdict verdict);

// The whole report, ending with "verify: N passed, N warnings, N failed" and a line end.
// Every text goes on its line with its control characters shown as "?", so no file name or
// setting can break a line or forge one.
std::string ReportText(const ReportHeading& heading, const std::vector<CheckLine>& checks);

// 0 when no check failed, 1 otherwise.
int ReportStatus(const std::vector<CheckLine>& checks);

} // namespace kelvorin
