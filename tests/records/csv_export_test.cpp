/*
 * Checks the export of log lines to CSV: the header, and the row that comes of each kind of line.
 * Record builds a line through ResultsRecord, and the other kinds are cut from such a record or
 * spelled out. CsvRow reads the line with the dates of GermanDates, and the whole row is compared
 * as text, so a change in one column's form shows in many cases.
 */
#include "records/csv_export.h"

#include "log/results_record.h"
#include "tests/support/named_case.h"

#include <gtest/gtest.h>

namespace kelvorin {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

// Pattern and separator fit the default pattern of Record, so that its 14.12.2025 reads back as
// 2025-12-14. The fixed latest year keeps the rows the same in whatever year the tests run.
ExportDates GermanDates() {
    ExportDates dates;
    dates.Settings.ShortDatePattern = "dd.MM.yyyy";
    dates.Settings.DateSeparator = ".";
    dates.LatestYear = year{2027};
    return dates;
}

// Eye, length and constant are fixed, which is why whole records share the cells 23 and 118.2. Day
// 14 cannot be a month, so a reader that swapped the two could not give the expected date.
std::string Record(std::string name, std::string k1, std::string k2, std::string row,
                   std::string pattern = "dd.MM.yyyy") {
    RegionalSettings settings;
    settings.ShortDatePattern = std::move(pattern);
    return ResultsRecord(
        {std::move(name), "OD", std::move(k1), std::move(k2), "23,00", "118,20", std::move(row)},
        year_month_day{year{2025}, month{12}, day{14}}, settings);
}

TEST(CsvExport, HeaderNamesTheColumns) {
    EXPECT_EQ(CsvHeader(), "line,date_text,date,name,eye,k1,k2,axial_length,a_constant,iol,"
                           "predicted_refraction,status\r\n");
}

struct RowCase {
    const char* name;
    std::string line;
    std::string row;
};

class CsvRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(CsvRowTest, WritesTheLineAsOneRow) {
    // 7 is the line's number, given back in the first column. The row's CRLF is added here, so the
    // cases leave it out.
    EXPECT_EQ(CsvRow(7, GetParam().line, GermanDates()), GetParam().row + "\r\n");
}

// A number that cannot be read leaves its cell empty and is named in the status; a blank one only
// leaves the cell empty. A line that is no whole record goes unsplit into date_text, with nine
// empty cells before the status, twelve columns in all. Text beginning with = or - gets an
// apostrophe, so that a spreadsheet does not take it for a formula, whereas the number -0.4 stays
// bare. Quoting comes afterwards, so the apostrophe stands inside the quotes.
INSTANTIATE_TEST_SUITE_P(
    Lines, CsvRowTest,
    testing::Values(
        RowCase{"WholeRecord", Record("Ivanov", "43,00", "43,25", "22,50  -0,40"),
                "7,14.12.2025,2025-12-14,Ivanov,OD,43,43.25,23,118.2,22.5,-0.4,record"},
        RowCase{"PositiveRefraction", Record("Ivanov", "43,00", "43,25", "22,00  +0,10"),
                "7,14.12.2025,2025-12-14,Ivanov,OD,43,43.25,23,118.2,22,0.1,record"},
        RowCase{"ZeroRefraction", Record("Ivanov", "43,00", "43,25", "22,00  +0,00"),
                "7,14.12.2025,2025-12-14,Ivanov,OD,43,43.25,23,118.2,22,0,record"},
        RowCase{"SaveBeforeCalc", Record("Ivanov", "43,00", "43,25", ""),
                "7,14.12.2025,2025-12-14,Ivanov,OD,43,43.25,23,118.2,,,record"},
        RowCase{"SaveAfterAChange", Record("Ivanov", "43,00", "43,25", "  "),
                "7,14.12.2025,2025-12-14,Ivanov,OD,43,43.25,23,118.2,,,record"},
        RowCase{"BlankField", Record("Ivanov", "43,00", "  ,  ", ""),
                "7,14.12.2025,2025-12-14,Ivanov,OD,43,,23,118.2,,,record"},
        RowCase{"FieldCalcWouldNotRead", Record("Ivanov", "4 ,5 ", "43,25", "22,50  -0,40"),
                "7,14.12.2025,2025-12-14,Ivanov,OD,,43.25,23,118.2,22.5,-0.4,"
                "record: not a number in k1"},
        RowCase{"PartlyBlankFieldReadAsCalcDoes", Record("Ivanov", "43,  ", " 4,5 ", ""),
                "7,14.12.2025,2025-12-14,Ivanov,OD,43,4.5,23,118.2,,,record"},
        RowCase{"EditedRow", Record("Ivanov", "43,00", "43,25", "about 22"),
                "7,14.12.2025,2025-12-14,Ivanov,OD,43,43.25,23,118.2,,,"
                "\"record: not a number in iol, predicted_refraction\""},
        RowCase{"DateOfAnotherForm", Record("Ivanov", "43,00", "43,25", "", "M/d/yy"),
                "7,12/14/25,,Ivanov,OD,43,43.25,23,118.2,,,record"},
        RowCase{"LeadingAndInnerBlanksKept", Record("  Anna  Maria", "43,00", "43,25", ""),
                "7,14.12.2025,2025-12-14,  Anna  Maria,OD,43,43.25,23,118.2,,,record"},
        RowCase{"OtherScript", Record("Иванов Иван", "43,00", "43,25", ""),
                "7,14.12.2025,2025-12-14,Иванов Иван,OD,43,43.25,23,118.2,,,record"},
        RowCase{"CommaAndQuotesQuoted", Record("Smith, \"Jo\"", "43,00", "43,25", ""),
                "7,14.12.2025,2025-12-14,\"Smith, \"\"Jo\"\"\",OD,43,43.25,23,118.2,,,record"},
        RowCase{"FormulaNeverStarts", Record("=HYPERLINK(\"x\")", "43,00", "43,25", ""),
                "7,14.12.2025,2025-12-14,\"'=HYPERLINK(\"\"x\"\")\",OD,43,43.25,23,118.2,,,"
                "record"},
        RowCase{"NoUtf8ByteReplaced", Record("M\xfcller", "43,00", "43,25", ""),
                "7,14.12.2025,2025-12-14,M\xEF\xBF\xBDller,OD,43,43.25,23,118.2,,,record"},
        RowCase{"Piece", Record("Ivanov", "43,00", "43,25", "").substr(0, 50),
                "7,\"14.12.2025  Ivanov                     OD  K1=43,0\",,,,,,,,,,piece"},
        RowCase{"HandWritten",
                "14.12.2025  Ivanov  OD  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL: 22,50",
                "7,\"14.12.2025  Ivanov  OD  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL: "
                "22,50\",,,,,,,,,,hand-written"},
        RowCase{"Foreign", "-- rotated on 2027-01-01 --",
                "7,'-- rotated on 2027-01-01 --,,,,,,,,,,foreign"},
        RowCase{"ForeignWithALoneCr", "a\rb", "7,\"a\rb\",,,,,,,,,,foreign"},
        RowCase{"Empty", "", "7,,,,,,,,,,,empty"}),
    CaseName());

} // namespace
} // namespace kelvorin
