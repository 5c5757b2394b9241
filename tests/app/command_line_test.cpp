#include "app/command_line.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvorin {
namespace {

struct ParseCase {
    const char* name;
    std::vector<std::string_view> arguments;
    CommandLineRequest request;
};

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, ReadsWhatTheLineAsksFor) {
    EXPECT_EQ(ParseCommandLine(GetParam().arguments), GetParam().request);
}

constexpr auto kRun = CommandLineAction::RunWindow;
constexpr auto kHelp = CommandLineAction::ShowHelp;
constexpr auto kVersion = CommandLineAction::ShowVersion;

CommandLineRequest Refused(std::string argument) {
    return {CommandLineAction::Refuse, std::move(argument)};
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCommandLineTest,
    testing::Values(
        ParseCase{"NoArgumentRunsTheWindow", {}, {kRun, ""}},
        ParseCase{"Help", {"--help"}, {kHelp, ""}}, ParseCase{"ShortHelp", {"-h"}, {kHelp, ""}},
        ParseCase{"Version", {"--version"}, {kVersion, ""}},
        ParseCase{"HelpWinsOverAnEarlierVersion", {"--version", "--help"}, {kHelp, ""}},
        ParseCase{"HelpWinsOverALaterVersion", {"--help", "--version"}, {kHelp, ""}},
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
        ParseCase{"DoubleDashAloneRunsTheWindow", {"--"}, {kRun, ""}},
        ParseCase{"HelpAfterDoubleDashIsAnArgument", {"--", "--help"}, Refused("--help")},
        ParseCase{"SecondDoubleDashIsAnArgument", {"--", "--"}, Refused("--")}),
    CaseName());

struct AnswerCase {
    const char* name;
    std::vector<const char*> arguments;
    std::optional<int> status;
    std::string out;
    std::string err;
};

class AnswerCommandLineTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerCommandLineTest, PrintsAndGivesTheExitStatus) {
    std::vector<const char*> argv{"/usr/lib/kelvorin/kelvorin"};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const CommandLineAnswer answer = AnswerCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(answer.Status, GetParam().status);
    EXPECT_EQ(answer.Out, GetParam().out);
    EXPECT_EQ(answer.Err, GetParam().err);
}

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
                   "options)\n"}),
    CaseName());

TEST(AnswerCommandLineHelp, ListsBothOptionsOnStandardOutput) {
    const char* argv[] = {"kelvorin", "--help"};
    const CommandLineAnswer answer = AnswerCommandLine(2, argv);
    EXPECT_EQ(answer.Status, 0);
    const std::string& help = answer.Out;
    EXPECT_TRUE(help.starts_with("Usage: kelvorin [--help | --version]\n")) << help;
    EXPECT_NE(help.find("  -h, --help "), std::string::npos) << help;
    EXPECT_NE(help.find("      --version "), std::string::npos) << help;
    EXPECT_NE(help.find("a link to\n" KELVORIN_SHARED_LOG ",\nkept for the group kelvorin"),
              std::string::npos)
        << help;
    EXPECT_TRUE(help.ends_with('\n'));
    EXPECT_EQ(answer.Err, "");
}

} // namespace
} // namespace kelvorin
