/*
 * Fixes the text of the installation report and the status that goes with it. One test compares a
 * whole report character by character, another feeds control characters through the heading and a
 * finding, and a third covers the status when nothing failed. They share one constant heading,
 * which is copied where a test needs a different host.
 */
#include "verify/report.h"

#include <gtest/gtest.h>

namespace kelvorin {
namespace {

// The values are given by position, in the order of the labels from Program to Log. Several are
// plain texts, so members swapped in the struct would still compile and show up only in the
// comparison below.
const ReportHeading kHeading{"/usr/lib/kelvorin/kelvorin",
                             "1.0.0",
                             "build id 0123abcd",
                             "2026-12-15 09:30:00 +0100 (CET)",
                             "ws-12",
                             "anna (uid 1001)",
                             "/usr/lib/kelvorin/Results.txt -> /var/lib/kelvorin/Results.txt"};

TEST(ReportText, HeadingOneLinePerCheckAndTheCount) {
    // The four checks mix the verdicts on purpose: the report must keep this order and not group
    // them, and the count must come to 2, 1 and 1.
    const std::vector<CheckLine> checks = {
        {Verdict::Pass, "calculation", "345 of 345 cases identical"},
        {Verdict::Warn, "printer", "no default printer is set"},
        {Verdict::Fail, "font Liberation Mono Bold", "missing"},
        {Verdict::Pass, "decimal separator", "\",\""}};
    EXPECT_EQ(ReportText(kHeading, checks),
              "Kelvorin installation check\n"
              "Program:  /usr/lib/kelvorin/kelvorin\n"
              "Version:  1.0.0\n"
              "Build:    build id 0123abcd\n"
              "Checked:  2026-12-15 09:30:00 +0100 (CET)\n"
              "Host:     ws-12\n"
              "User:     anna (uid 1001)\n"
              "Log:      /usr/lib/kelvorin/Results.txt -> /var/lib/kelvorin/Results.txt\n"
              "\n"
              "PASS  calculation: 345 of 345 cases identical\n"
              "WARN  printer: no default printer is set\n"
              "FAIL  font Liberation Mono Bold: missing\n"
              "PASS  decimal separator: \",\"\n"
              "\n"
              "verify: 2 passed, 1 warnings, 1 failed\n");
    // One failed check among four is enough for status 1.
    EXPECT_EQ(ReportStatus(checks), 1);
}

TEST(ReportStatus, IsZeroWithWarningsAndWithoutChecks) {
    EXPECT_EQ(ReportStatus({{Verdict::Warn, "printer", "none"}, {Verdict::Pass, "a", "b"}}), 0);
    EXPECT_EQ(ReportStatus({}), 0);
}

// A file or printer name chosen by someone else cannot start a line of its own, such as a
// forged "PASS".
TEST(ReportText, KeepsEveryTextOnItsLine) {
    ReportHeading heading = kHeading;
    heading.Host = "ws\nPASS  integrity: fine";
    const std::string report =
        ReportText(heading, {{Verdict::Fail, "printer", "default \"a\r\nPASS  b\x1b[2J\""}});
    EXPECT_NE(report.find("Host:     ws?PASS  integrity: fine\n"), std::string::npos) << report;
    EXPECT_NE(report.find("FAIL  printer: default \"a??PASS  b?[2J\"\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("verify: 0 passed, 0 warnings, 1 failed\n"), std::string::npos);
}

} // namespace
} // namespace kelvorin
