#include "log/results_file.h"
#include "log/results_record.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvorin {
namespace {

constexpr std::chrono::year_month_day kFourteenthDecember2025{
    std::chrono::year{2025}, std::chrono::month{12}, std::chrono::day{14}};

RegionalSettings GermanDates() {
    RegionalSettings settings;
    settings.ShortDatePattern = "dd.MM.yyyy";
    settings.DateSeparator = ".";
    return settings;
}

// What the window shows after Calc on its default values, with the name typed first.
SavedCaseTexts IvanovAfterCalc() {
    return {"Ivanov", "OD", "43,00", "43,00", "23,00", "118,20", "22,50  -0,40"};
}

TEST(ResultsRecordTest, WorkedExampleByteForByte) {
    const std::string record =
        ResultsRecord(IvanovAfterCalc(), kFourteenthDecember2025, GermanDates());
    EXPECT_EQ(record, "14.12.2025  Ivanov                     OD  K1=43,00  K2=43,00  L=23,00  "
                      "A=118,20  IOL: 22,50  -0,40");
    EXPECT_EQ(record.size(), 99u);
    const std::size_t afterName = record.find("Ivanov") + 6;
    EXPECT_EQ(record.find("OD"), afterName + 21);
}

struct RecordCase {
    const char* name;
    SavedCaseTexts texts;
    std::string ending; // the record from its name field on
};

class ResultsRecordCases : public testing::TestWithParam<RecordCase> {};

TEST_P(ResultsRecordCases, WritesTheTextsAsTheWindowShowsThem) {
    const std::string record =
        ResultsRecord(GetParam().texts, kFourteenthDecember2025, GermanDates());
    EXPECT_EQ(record, "14.12.2025  " + GetParam().ending);
}

const std::string kIvanov = "Ivanov                   "; // the name field, 25 characters

INSTANTIATE_TEST_SUITE_P(
    Texts, ResultsRecordCases,
    testing::Values(
        RecordCase{"SaveBeforeAnyCalc",
                   {"Ivanov", "OD", "43,00", "43,00", "23,00", "118,20", ""},
                   kIvanov + "  OD  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL: "},
        RecordCase{"SaveAfterAChange",
                   {"Ivanov", "OS", "43,00", "43,00", "23,00", "118,20", "  "},
                   kIvanov + "  OS  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL:   "},
        RecordCase{"BlankFieldsKeepTheirBlanks",
                   {"", "OD", "  ,  ", "  ,  ", "  ,  ", "   ,  ", ""},
                   std::string(25, ' ') + "  OD  K1=  ,    K2=  ,    L=  ,    A=   ,    IOL: "},
        RecordCase{"LineEndsInsideTextsBecomeBlanks",
                   {"Iva\r\nnov", "O\nD", "43,00", "43,00", "23,00", "118,20", "22,50\r"},
                   "Iva  nov" + std::string(17, ' ') +
                       "  O D  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL: 22,50 "},
        // Every control character (Cc) and line or paragraph separator is one blank, so a
        // text editor shows the record as one line, whatever it breaks lines at.
        RecordCase{
            "ControlCharactersInTheNameBecomeBlanks",
            {std::string("A\0B\tC\vD\fE\033F", 11), "OD", "43,00", "43,00", "23,00", "118,20", ""},
            "A B C D E F" + std::string(14, ' ') +
                "  OD  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL: "},
        RecordCase{
            "SeparatorsAndNextLineInTheNameBecomeBlanks",
            {"Ivanov\u2028Petrov\u2029X\u0085Y", "OD", "43,00", "43,00", "23,00", "118,20", ""},
            "Ivanov Petrov X Y" + std::string(8, ' ') +
                "  OD  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL: "},
        // The separator counts as one character of the name and is written as one blank: the
        // name field stays 25 characters wide.
        RecordCase{"SeparatorInALongNameKeepsTheWidth",
                   {"Ivanov\u2028Petrovich-Sidorov-Kuznetsov", "OD", "43,00", "43,00", "23,00",
                    "118,20", ""},
                   "Ivanov Petrovich-Sidorov-  OD  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL: "},
        // A name pasted from a records system, with an override the name field cuts off
        // before its closing mark: each direction mark is one character there and one blank
        // here, so the field keeps its 25 characters and nothing reverses what follows.
        RecordCase{"OverrideInAPastedNameBecomesABlank",
                   {"Jane Doe \u202eRoe (pasted from EMR)\u202c", "OD", "43,00", "43,00", "23,00",
                    "118,20", "22,50  -0,40"},
                   "Jane Doe  Roe (pasted fro  OD  K1=43,00  K2=43,00  L=23,00  A=118,20  "
                   "IOL: 22,50  -0,40"},
        RecordCase{"IsolatesAndMarksInTheNameBecomeBlanks",
                   {"\u2067\u0645\u200f\u2069 Ivanov\u200e", "OD", "43,00", "43,00", "23,00",
                    "118,20", ""},
                   " \u0645   Ivanov " + std::string(13, ' ') +
                       "  OD  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL: "},
        RecordCase{"OverrideInTheRowBecomesABlank",
                   {"Ivanov", "OD", "43,00", "43,00", "23,00", "118,20", "\u202e22,50  -0,40"},
                   kIvanov + "  OD  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL:  22,50  -0,40"},
        RecordCase{"TabInTheRowBecomesABlank",
                   {"Ivanov", "OD", "43,00", "43,00", "23,00", "118,20", "22,50\t-0,40"},
                   kIvanov + "  OD  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL: 22,50 -0,40"},
        RecordCase{"DeleteAndOtherControlsInTheRowBecomeBlanks",
                   {"Ivanov", "OD", "43,00", "43,00", "23,00", "118,20",
                    std::string("\x7f|\u0080|\u009f|\0|\x1f", 11)},
                   kIvanov + "  OD  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL:  | | | | "},
        // Neighbours of the blanked characters stay: the Cyrillic x, whose last byte is that of
        // U+0085, and the ellipsis, whose first and last bytes are those of U+2066; no-break
        // space, U+2027, and U+202F after the overrides.
        RecordCase{"OtherCharactersStayAsTheyAre",
                   {"\u0445\u2026\u00a0\u2027\u202f\u0100", "OD", "43,00", "43,00", "23,00",
                    "118,20", "\u0445\u2026"},
                   "\u0445\u2026\u00a0\u2027\u202f\u0100" + std::string(19, ' ') +
                       "  OD  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL: \u0445\u2026"},
        // Texts are written as they are, not checked: bytes that are no UTF-8 character stay,
        // even where they resemble the end of a control character.
        RecordCase{"BytesThatAreNoCharacterStay",
                   {"Ivanov", "OD", "43,00", "43,00", "23,00", "118,20", "\x85\xa8|\xe2\x80|\xc2"},
                   kIvanov + "  OD  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL: "
                             "\x85\xa8|\xe2\x80|\xc2"},
        RecordCase{"UserEditedRowAsItStands",
                   {"Ivanov", "OD", "43,00", "43,00", "23,00", "118,20", "see chart; 21,5?"},
                   kIvanov + "  OD  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL: see chart; 21,5?"}),
    CaseName());

TEST(ResultsRecordTest, DateLineEndsBecomeBlanks) {
    RegionalSettings settings = GermanDates();
    settings.ShortDatePattern = "dd'\r\n'MM";
    const std::string record = ResultsRecord(IvanovAfterCalc(), kFourteenthDecember2025, settings);
    EXPECT_EQ(record.substr(0, 8), "14  12  ");
}

TEST(ResultsFileTest, LiesBesideTheExecutable) {
    EXPECT_EQ(ResultsFile("/opt/kelvorin/bin/kelvorin"), "/opt/kelvorin/bin/Results.txt");
    EXPECT_EQ(ResultsFile("/kelvorin"), "/Results.txt");
}

} // namespace
} // namespace kelvorin
