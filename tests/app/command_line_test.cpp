/*
 * Checks how the program's command line is read and then answered. One table feeds argument lists
 * without the program's name to ParseCommandLine and compares the request that comes back; a
 * second feeds argv arrays that begin with the name to AnswerCommandLine and compares the exit
 * status and the exact text for each output stream. Small builders make the expected requests from
 * a default one, so a case states just what its line should set. The single tests at the end look
 * at answers the second table does not cover: a request handed on, the check with its report file,
 * and the help text.
 */
#include "app/command_line.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvorin {
namespace {

// One line of the first table. GoogleTest needs the names within a suite to be unique and free of
// blanks and punctuation, so they are run together from plain words.
struct ParseCase {
    const char* name;
    // Views, not copies: the string literals in the table live as long as the program, whereas a
    // view of a temporary string would dangle by the time the test runs.
    std::vector<std::string_view> arguments;
    CommandLineRequest request;
};

// Adds nothing to the fixture: it gives the table below a suite of its own, apart from the cases
// that go through AnswerCommandLine.
class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

// Compares the request as a whole rather than field by field, so a case also notices a value that
// its line should have left alone, as far as the request's == looks at it.
TEST_P(ParseCommandLineTest, ReadsWhatTheLineAsksFor) {
    EXPECT_EQ(ParseCommandLine(GetParam().arguments), GetParam().request);
}

// The actions whose expected requests the table builds with Plain alone; the others go through a
// builder that fills in their details.
constexpr auto kRun = CommandLineAction::RunWindow;
constexpr auto kHelp = CommandLineAction::ShowHelp;
constexpr auto kVersion = CommandLineAction::ShowVersion;

// The base of the other builders: apart from the action, each field keeps the value a new
// CommandLineRequest has. A changed default therefore changes what the cases expect along with it.
CommandLineRequest Plain(CommandLineAction action) {
    CommandLineRequest request;
    request.Action = action;
    return request;
}

// The argument is the piece the user is told about, and which piece that is depends on the reason.
// A missing value blames the option without its equals sign ("--report=" gives "--report"), a
// wrong format blames the value ("xlsx"), and an option that takes no value is blamed as typed
// ("--help=all"). Unknown, the default reason, serves unknown options and stray arguments alike.
CommandLineRequest Refused(std::string argument, Refusal why = Refusal::Unknown) {
    CommandLineRequest request = Plain(CommandLineAction::Refuse);
    request.Refused = std::move(argument);
    request.Why = why;
    return request;
}

// No report file means that --report was not given. An empty name is a different thing: the table
// expects it to be refused with MissingFile, so it never stands for "no report".
CommandLineRequest Verify(std::optional<std::string> reportFile = std::nullopt) {
    CommandLineRequest request = Plain(CommandLineAction::Verify);
    request.ReportFile = std::move(reportFile);
    return request;
}

// With --outcomes, the csv choice and the output file belong to the nested OutcomesRequest, not to
// the request's own OutputFile that Export fills. The file "-" is expected unchanged. A picture's
// ending may be in capitals (OUT.PNG is accepted), though the export format may not (CSV is
// refused).
CommandLineRequest Outcomes(std::string file, bool csv = false,
                            std::optional<std::string> output = std::nullopt,
                            std::optional<std::string> plot = std::nullopt) {
    CommandLineRequest request = Plain(CommandLineAction::Outcomes);
    // The values are matched to the members by position. Output and plot have the same type, so
    // swapping them, here or in the struct, would still compile and only the cases would show it.
    request.Outcomes = OutcomesRequest{std::move(file), csv, std::move(output), std::move(plot)};
    return request;
}

// The text is taken as it stands, even when it looks like an option: {"--find", "--verify"}
// searches for "--verify". An empty text is refused, with the same MissingFile reason that a
// missing file name gets.
CommandLineRequest Find(std::string text) {
    CommandLineRequest request = Plain(CommandLineAction::Find);
    request.FindText = std::move(text);
    return request;
}

// Carries no format, because csv is the one format the cases accept. The date pattern is expected
// back as typed, and stays unset when --date-format is absent.
CommandLineRequest Export(std::optional<std::string> output = std::nullopt,
                          std::optional<std::string> dateFormat = std::nullopt) {
    CommandLineRequest request = Plain(CommandLineAction::Export);
    request.OutputFile = std::move(output);
    request.DateFormat = std::move(dateFormat);
    return request;
}

// The rules the cases pin down together: an unknown argument refuses the line even beside --help,
// and the first such one is named; otherwise --help beats --version, and both beat --verify, in
// any order tried. A repeated option's last value counts. After "--" everything is a plain
// argument, hence refused. When two actions meet, the later one is blamed: {"--find", "a",
// "--export", "csv"} names --export. Options may come before the action they belong to, so
// {"--output", "f.csv", "--export", "csv", "--outcomes", "e.csv"} can be sorted out only once the
// whole line is read.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCommandLineTest,
    testing::Values(
        ParseCase{"NoArgumentRunsTheWindow", {}, Plain(kRun)},
        ParseCase{"Help", {"--help"}, Plain(kHelp)}, ParseCase{"ShortHelp", {"-h"}, Plain(kHelp)},
        ParseCase{"Version", {"--version"}, Plain(kVersion)},
        ParseCase{"HelpWinsOverAnEarlierVersion", {"--version", "--help"}, Plain(kHelp)},
        ParseCase{"HelpWinsOverALaterVersion", {"--help", "--version"}, Plain(kHelp)},
        ParseCase{"UnknownOption", {"--verbose"}, Refused("--verbose")},
        ParseCase{"UnknownOptionAfterHelpStillRefused", {"--help", "-x"}, Refused("-x")},
        ParseCase{"AbbreviationRefused", {"--vers"}, Refused("--vers")},
        ParseCase{"OptionWithAValueRefused", {"--help=all"}, Refused("--help=all")},
        ParseCase{"ShortVersionIsNoOption", {"-v"}, Refused("-v")},
        // The window takes no toolkit option either: it never reaches Qt.
        ParseCase{"ToolkitOptionRefused", {"-platform", "offscreen"}, Refused("-platform")},
        ParseCase{"FileArgumentRefused", {"Results.txt"}, Refused("Results.txt")},
        ParseCase{"EmptyArgumentRefused", {""}, Refused("")},
        ParseCase{"FirstOfTwoUnknownNamed", {"--a", "--b"}, Refused("--a")},
        ParseCase{"DoubleDashAloneRunsTheWindow", {"--"}, Plain(kRun)},
        ParseCase{"HelpAfterDoubleDashIsAnArgument", {"--", "--help"}, Refused("--help")},
        ParseCase{"SecondDoubleDashIsAnArgument", {"--", "--"}, Refused("--")},
        ParseCase{"Verify", {"--verify"}, Verify()},
        ParseCase{"Outcomes", {"--outcomes", "eyes.csv"}, Outcomes("eyes.csv")},
        ParseCase{"OutcomesFromStandardInput", {"--outcomes=-"}, Outcomes("-")},
        ParseCase{"OutcomesAsCsvIntoAFile",
                  {"--output", "f.csv", "--export", "csv", "--outcomes", "e.csv"},
                  Outcomes("e.csv", true, "f.csv")},
        ParseCase{"OutcomesWithPlot",
                  {"--outcomes", "e.csv", "--plot=OUT.PNG"},
                  Outcomes("e.csv", false, std::nullopt, "OUT.PNG")},
        ParseCase{
            "OutcomesWithoutFile", {"--outcomes"}, Refused("--outcomes", Refusal::MissingFile)},
        ParseCase{"ExportOfAnotherFormat",
                  {"--outcomes", "e.csv", "--export", "xlsx"},
                  Refused("xlsx", Refusal::UnknownExport)},
        ParseCase{"PlotOfAnotherFormat",
                  {"--outcomes", "e.csv", "--plot", "out.pdf"},
                  Refused("out.pdf", Refusal::UnknownPicture)},
        ParseCase{"PlotWithoutOutcomes",
                  {"--plot", "o.png"},
                  Refused("--plot", Refusal::WithoutOutcomes)},
        ParseCase{"OutcomesWithVerify",
                  {"--verify", "--outcomes", "e.csv"},
                  Refused("--outcomes", Refusal::OutcomesWithCheck)},
        ParseCase{"VerifyWithReport", {"--verify", "--report", "check.txt"}, Verify("check.txt")},
        ParseCase{"ReportBeforeVerify", {"--report", "check.txt", "--verify"}, Verify("check.txt")},
        ParseCase{"ReportWithEquals", {"--verify", "--report=check.txt"}, Verify("check.txt")},
        ParseCase{
            "ReportFileMayLookLikeAnOption", {"--verify", "--report", "--help"}, Verify("--help")},
        ParseCase{"LastReportFileCounts", {"--verify", "--report=a", "--report", "b"}, Verify("b")},
        ParseCase{"ReportWithoutFile",
                  {"--verify", "--report"},
                  Refused("--report", Refusal::MissingFile)},
        ParseCase{"ReportWithEmptyFile",
                  {"--verify", "--report", ""},
                  Refused("--report", Refusal::MissingFile)},
        ParseCase{"ReportWithEqualsAndNoFile",
                  {"--verify", "--report="},
                  Refused("--report", Refusal::MissingFile)},
        ParseCase{"ReportWithoutVerify",
                  {"--report", "check.txt"},
                  Refused("--report", Refusal::ReportWithoutCheck)},
        ParseCase{"HelpWinsOverVerify", {"--verify", "--help"}, Plain(kHelp)},
        ParseCase{"VersionWinsOverVerify", {"--verify", "--version"}, Plain(kVersion)},
        ParseCase{"UnknownOptionRefusesVerify", {"--verify", "--quick"}, Refused("--quick")},
        ParseCase{"VerifyAfterDoubleDashIsAnArgument", {"--", "--verify"}, Refused("--verify")},
        ParseCase{"Find", {"--find", "Ivanov"}, Find("Ivanov")},
        ParseCase{"FindWithEquals", {"--find=Иванов Иван"}, Find("Иванов Иван")},
        ParseCase{"FindTextMayLookLikeAnOption", {"--find", "--verify"}, Find("--verify")},
        ParseCase{"FindWithoutText", {"--find"}, Refused("--find", Refusal::MissingFile)},
        ParseCase{"FindWithEmptyText", {"--find="}, Refused("--find", Refusal::MissingFile)},
        ParseCase{"HelpWinsOverFind", {"--find", "a", "--help"}, Plain(kHelp)},
        ParseCase{"Export", {"--export", "csv"}, Export()},
        ParseCase{"ExportToAFile", {"--output", "log.csv", "--export=csv"}, Export("log.csv")},
        ParseCase{"ExportWithADateForm",
                  {"--export", "csv", "--date-format", "M/d/yy", "--output=x.csv"},
                  Export("x.csv", "M/d/yy")},
        ParseCase{"ExportWithoutFormat", {"--export"}, Refused("--export", Refusal::MissingFile)},
        ParseCase{"LogExportOfAnotherFormat",
                  {"--export", "xml"},
                  Refused("xml", Refusal::UnknownExport)},
        ParseCase{"ExportFormatInAnotherCase",
                  {"--export", "CSV"},
                  Refused("CSV", Refusal::UnknownExport)},
        ParseCase{"OutputWithoutFile",
                  {"--export", "csv", "--output"},
                  Refused("--output", Refusal::MissingFile)},
        ParseCase{"OutputWithoutExport",
                  {"--output", "x.csv"},
                  Refused("--output", Refusal::WithoutExport)},
        ParseCase{"OutputWithFind",
                  {"--find", "a", "--output", "x.csv"},
                  Refused("--output", Refusal::WithoutExport)},
        ParseCase{"DateFormatWithoutExport",
                  {"--date-format", "M/d/yy"},
                  Refused("--date-format", Refusal::WithoutExport)},
        ParseCase{"FindAndExport",
                  {"--find", "a", "--export", "csv"},
                  Refused("--export", Refusal::TwoActions)},
        ParseCase{
            "VerifyAndFind", {"--verify", "--find", "a"}, Refused("--find", Refusal::TwoActions)},
        ParseCase{"FindAndOutcomes",
                  {"--find", "a", "--outcomes", "e.csv"},
                  Refused("--outcomes", Refusal::TwoActions)},
        ParseCase{"DateFormatWithOutcomes",
                  {"--outcomes", "e.csv", "--export", "csv", "--date-format", "M/d/yy"},
                  Refused("--date-format", Refusal::WithoutExport)},
        ParseCase{"PlotWithTheLogsExport",
                  {"--export", "csv", "--plot", "o.png"},
                  Refused("--plot", Refusal::WithoutOutcomes)},
        ParseCase{"LastFindTextCounts", {"--find", "a", "--find", "b"}, Find("b")},
        ParseCase{"FindAfterDoubleDashIsAnArgument", {"--", "--find", "a"}, Refused("--find")}),
    CaseName());

// One line of the second table. The status is empty when the line is not settled by printing
// something, as when the window is to run; it is 0 for a version shown and 2 for a refusal.
struct AnswerCase {
    const char* name;
    std::vector<const char*> arguments;
    std::optional<int> status;
    std::string out;
    std::string err;
};

// A separate fixture because its parameter type differs: these cases carry the printed text, not a
// request.
class AnswerCommandLineTest : public testing::TestWithParam<AnswerCase> {};

// Both streams are compared in full, so a refusal that also wrote to standard output, or a version
// that also wrote to standard error, would fail.
TEST_P(AnswerCommandLineTest, PrintsAndGivesTheExitStatus) {
    // The program's name is a full path here, while the expected messages begin with the bare
    // "kelvorin: ". A message that printed argv[0] as it came would fail.
    std::vector<const char*> argv{"/usr/lib/kelvorin/kelvorin"};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    // The array has no null pointer after its last entry, unlike the argv that main receives, so
    // the count alone marks the end. With {"--verify", "--report"} it is 3.
    const CommandLineAnswer answer = AnswerCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(answer.Status, GetParam().status);
    EXPECT_EQ(answer.Out, GetParam().out);
    EXPECT_EQ(answer.Err, GetParam().err);
}

// The same refusal reason can lead to different words: Unknown reads "unknown option" for
// --verbose but "unexpected argument" for Results.txt, and a missing value is "a file name" for
// --report but "a text to search for" for --find. Each control character becomes one question
// mark, so "a\nb\x1b[2J\x7f" prints as a?b?[2J? and the message stays on one line. When adding
// such input, keep hex digits from directly following a \x escape, which would swallow them.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerCommandLineTest,
    testing::Values(
        AnswerCase{"WindowRunsSilently", {}, std::nullopt, "", ""},
        AnswerCase{"VersionOfTheProject", {"--version"}, 0, "kelvorin " KELVORIN_VERSION "\n", ""},
        AnswerCase{"UnknownOptionInOneLine",
                   {"--verbose"},
                   2,
                   "",
                   "kelvorin: unknown option '--verbose' (kelvorin --help lists the options)\n"},
        AnswerCase{"UnexpectedArgumentInOneLine",
                   {"--", "Results.txt"},
                   2,
                   "",
                   "kelvorin: unexpected argument 'Results.txt' (kelvorin --help lists the "
                   "options)\n"},
        AnswerCase{"ControlCharactersCannotBreakTheLine",
                   {"a\nb\x1b[2J\x7f"},
                   2,
                   "",
                   "kelvorin: unexpected argument 'a?b?[2J?' (kelvorin --help lists the "
                   "options)\n"},
        AnswerCase{"ReportNeedsAFile",
                   {"--verify", "--report"},
                   2,
                   "",
                   "kelvorin: option '--report' needs a file name (kelvorin --help lists the "
                   "options)\n"},
        AnswerCase{"ReportGoesWithVerify",
                   {"--report", "check.txt"},
                   2,
                   "",
                   "kelvorin: option '--report' goes with --verify (kelvorin --help lists the "
                   "options)\n"},
        AnswerCase{"FindNeedsAText",
                   {"--find"},
                   2,
                   "",
                   "kelvorin: option '--find' needs a text to search for (kelvorin --help lists "
                   "the options)\n"},
        AnswerCase{"ExportWritesCsv",
                   {"--export", "xml\x1b"},
                   2,
                   "",
                   "kelvorin: --export knows the format csv, not 'xml?' (kelvorin --help lists "
                   "the options)\n"},
        AnswerCase{"OutputGoesWithExport",
                   {"--output", "x.csv"},
                   2,
                   "",
                   "kelvorin: option '--output' goes with --export csv or --outcomes (kelvorin "
                   "--help lists the options)\n"},
        AnswerCase{"OneActionAtATime",
                   {"--verify", "--export", "csv"},
                   2,
                   "",
                   "kelvorin: --verify, --find, --export csv and --outcomes go one at a time, so "
                   "'--export' is refused (kelvorin --help lists the options)\n"}),
    CaseName());

// An export has no status and no text of its own here: the parsed request comes back in Records
// for the caller to carry out, and the check stays off.
TEST(AnswerCommandLineRecords, HandsFindAndExportOnWithoutAWord) {
    const char* argv[] = {"kelvorin", "--export", "csv", "--output", "log.csv"};
    // The count is written by hand and includes the program's name: one name and four arguments
    // make 5. It must change together with the array.
    const CommandLineAnswer answer = AnswerCommandLine(5, argv);
    EXPECT_EQ(answer.Status, std::nullopt);
    EXPECT_FALSE(answer.Verify);
    EXPECT_EQ(answer.Records, Export("log.csv"));
    EXPECT_EQ(answer.Out, "");
    EXPECT_EQ(answer.Err, "");
}

// The check is passed on through the answer's own Verify and ReportFile members. The assertions
// look only at that answer, not at a check being carried out or a report being written.
TEST(AnswerCommandLineVerify, RunsTheCheckWithItsReportFile) {
    const char* argv[] = {"kelvorin", "--verify", "--report", "/tmp/check.txt"};
    const CommandLineAnswer answer = AnswerCommandLine(4, argv);
    EXPECT_EQ(answer.Status, std::nullopt);
    EXPECT_TRUE(answer.Verify);
    EXPECT_EQ(answer.ReportFile, "/tmp/check.txt");
    EXPECT_EQ(answer.Out, "");
    EXPECT_EQ(answer.Err, "");
}

// The help is tested in pieces, not as a whole: the usage lines, each option's entry and the paths
// set by the build are fixed, while the descriptions may be reworded freely.
TEST(AnswerCommandLineHelp, ListsEveryOptionOnStandardOutput) {
    const char* argv[] = {"kelvorin", "--help"};
    const CommandLineAnswer answer = AnswerCommandLine(2, argv);
    EXPECT_EQ(answer.Status, 0);
    // Refers into the answer, which lives to the end of the test. Each check below streams the
    // text, so a failure shows the whole help.
    const std::string& help = answer.Out;
    // Pins the start of the text, including the blanks that line up the second and third lines
    // under the first.
    EXPECT_TRUE(help.starts_with(
        "Usage: kelvorin [--help | --version | --verify [--report FILE] | --find TEXT\n"
        "                 | --export csv [--output FILE] [--date-format PATTERN]]\n"
        "       kelvorin --outcomes FILE "))
        << help;
    // The blanks are part of the layout: two before "-h, " and six before an option without a
    // short form put the long names in the same column. The blank at the end makes sure the name
    // stops there and is not the start of a longer one.
    EXPECT_NE(help.find("  -h, --help "), std::string::npos) << help;
    EXPECT_NE(help.find("      --version "), std::string::npos) << help;
    EXPECT_NE(help.find("      --verify "), std::string::npos) << help;
    EXPECT_NE(help.find("      --report FILE "), std::string::npos) << help;
    EXPECT_NE(help.find("      --find TEXT "), std::string::npos) << help;
    EXPECT_NE(help.find("      --export csv "), std::string::npos) << help;
    EXPECT_NE(help.find("      --output FILE "), std::string::npos) << help;
    // This entry is followed by a line break instead of a blank, so its description has to start
    // on the next line.
    EXPECT_NE(help.find("      --date-format PATTERN\n"), std::string::npos) << help;
    // The path is joined to the literal at compile time, and the line breaks on both sides require
    // it to have a line to itself, however long the build makes it.
    EXPECT_NE(help.find("date-format in\n" KELVORIN_CONFIG_FILE "\n"), std::string::npos) << help;
    // As above, except that the comma after the path shares its line; the words around it tie the
    // path to the sentence about the shared log.
    EXPECT_NE(help.find("a link to\n" KELVORIN_SHARED_LOG ",\nkept for the group kelvorin"),
              std::string::npos)
        << help;
    // Without a final line break, the shell's prompt would follow the last word of the help on the
    // same line.
    EXPECT_TRUE(help.ends_with('\n'));
    EXPECT_EQ(answer.Err, "");
}

} // namespace
} // namespace kelvorin
