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
