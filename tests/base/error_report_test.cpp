// The texts of the standard error report: the final period and the application's title.

#include "base/error_report.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvorin {
namespace {

struct TextCase {
    const char* name;
    std::string Message;
    std::string Shown;
};

class ErrorReportTextTest : public testing::TestWithParam<TextCase> {};

// The last character decides. A period follows it only if it sorts after the period, 0x2E: the
// digit 2 (0x32) and the question mark (0x3F) get one, so Why? becomes Why?. with both marks. A
// closing parenthesis (0x29), a line feed (0x0A) and a period itself leave the text as it is, and
// an empty message stays empty.
TEST_P(ErrorReportTextTest, AddsAPeriodOnlyAfterCharactersThatSortAfterIt) {
    EXPECT_EQ(ErrorReportText(GetParam().Message), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorReportTextTest,
    testing::Values(TextCase{"Letter", "There is no default printer currently selected",
                             "There is no default printer currently selected."},
                    TextCase{"Digit", "I/O error 32", "I/O error 32."},
                    TextCase{"QuotedText", "'4 ,5 ' is not a valid floating point value",
                             "'4 ,5 ' is not a valid floating point value."},
                    TextCase{"QuestionMark", "Why?", "Why?."}, TextCase{"Colon", "Code:", "Code:."},
                    TextCase{"AlreadyAPeriod", "Done.", "Done."}, TextCase{"Empty", "", ""},
                    TextCase{"ClosingParenthesis", "(none)", "(none)"},
                    TextCase{"LineBreak", "System Error.  Code: 5.\r\n",
                             "System Error.  Code: 5.\r\n"},
                    TextCase{"NonAsciiLast", "Fehler: Größe", "Fehler: Größe."}),
    CaseName());

struct TitleCase {
    const char* name;
    std::string Path;
    std::string Title;
};

class ApplicationTitleTest : public testing::TestWithParam<TitleCase> {};

// The folder has to go before the first dot is looked for, or /home/a.b/Kelvorin would be cut
// inside a.b. From /x/IOL.Calc.bin the file name is IOL.Calc.bin, the part before its first dot is
// IOL, and the title is Iol. The first character keeps its case, so kelvorin is not capitalised.
TEST_P(ApplicationTitleTest, TakesTheFileNameUpToItsFirstDotInLowerCaseAfterTheFirst) {
    EXPECT_EQ(ApplicationTitle(GetParam().Path), GetParam().Title);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ApplicationTitleTest,
    testing::Values(TitleCase{"Installed", "/usr/bin/kelvorin", "kelvorin"},
                    TitleCase{"MixedCaseWithExtension", "/opt/MyTool.exe", "Mytool"},
                    TitleCase{"SeveralDots", "/x/IOL.Calc.bin", "Iol"},
                    TitleCase{"DotInFolderOnly", "/home/a.b/Kelvorin", "Kelvorin"},
                    TitleCase{"NoFolder", "KELVORIN", "Kelvorin"}),
    CaseName());

} // namespace
} // namespace kelvorin
