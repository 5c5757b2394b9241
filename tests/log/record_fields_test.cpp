#include "log/record_fields.h"

#include "base/control_characters.h"
#include "date_patterns.h"
#include "log/date_text.h"
#include "log/name_field.h"
#include "log/results_record.h"
#include "tests/support/named_case.h"

#include <gtest/gtest.h>

namespace kelvorin {
namespace {

struct NameCase {
    const char* name;
    std::string patient;
};

// Names as Save writes them: blanks inside and in front, other scripts, a name of exactly
// the field's width and one cut to it, none, and names that hold the record's own labels.
const std::vector<NameCase>& Names() {
    static const std::vector<NameCase> names{
        {"Plain", "Ivanov"},
        {"InnerBlanks", "Anna  Maria  Müller"},
        {"LeadingBlanks", "  Ivanov"},
        {"Cyrillic", "Иванов Иван Иванович"},
        {"Chinese", "王小明"},
        {"Arabic", "محمد عبد الله"},
        {"FullWidth", "Abcdefghijklmnopqrstuvwxy"},
        {"CutToWidth", "Abcdefghijklmnopqrstuvwxyz0123456789ABCD"},
        {"Empty", ""},
        {"HoldsTheLabels", "X  OD  K1=43,00  K2="},
        {"EndsLikeAnEye", "Ivanov  OS"},
    };
    return names;
}

struct RowCase {
    const char* name;
    std::string row;
};

// After Calc, before any Calc, after a change, and a row the user typed over.
const std::vector<RowCase>& Rows() {
    static const std::vector<RowCase> rows{{"AfterCalc", "22,50  -0,40"},
                                           {"BeforeCalc", ""},
                                           {"AfterAChange", "  "},
                                           {"Edited", "about 22  K1=1"}};
    return rows;
}

SavedCaseTexts Texts(const std::string& name, const std::string& row) {
    return {name, "OS", "43,00", "  ,  ", "23,5 ", "118,20", row};
}

// Every record of every date form the date tests know, every name and every row reads back
// into the texts it was made of.
TEST(RecordFields, ReadBackEveryRecordSaveWrites) {
    for (const PatternCase& pattern : DatePatternCases()) {
        const RegionalSettings settings = Settings(pattern.pattern, pattern.separator);
        for (const NameCase& name : Names()) {
            for (const RowCase& row : Rows()) {
                const std::string line =
                    ResultsRecord(Texts(name.patient, row.row), pattern.date, settings);
                SCOPED_TRACE(std::string(pattern.name) + "/" + name.name + "/" + row.name);
                const LogLineFields fields = ReadLogLine(line);
                ASSERT_EQ(fields.Kind, LogLineKind::Record) << line;
                EXPECT_EQ(fields.DateText,
                          BlankControlCharacters(DateText(pattern.date, settings)));
                EXPECT_EQ(fields.Name, NameField25(name.patient));
                EXPECT_EQ(fields.Eye, "OS");
                EXPECT_EQ(fields.K1, "43,00");
                EXPECT_EQ(fields.K2, "  ,  ");
                EXPECT_EQ(fields.L, "23,5 ");
                EXPECT_EQ(fields.A, "118,20");
                EXPECT_EQ(fields.LensTableRow, row.row);
            }
        }
    }
}

// A save that broke off leaves the beginning of its record: no such piece is taken for a
// record before the lens table row begins, and one that reaches the eye is a piece.
TEST(RecordFields, EveryBeginningOfARecordIsNoRecord) {
    for (const NameCase& name : Names()) {
        const std::string line =
            ResultsRecord(Texts(name.patient, "22,50  -0,40"), kFourteenthDecember2025,
                          Settings("dd.MM.yyyy", "."));
        const std::size_t rowStart = line.rfind("IOL: ") + 5;
        const std::size_t eyeEnd = line.rfind("  K1=43,00");
        for (std::size_t length = 0; length < rowStart; ++length) {
            const LogLineKind kind = ReadLogLine(std::string_view(line).substr(0, length)).Kind;
            EXPECT_NE(kind, LogLineKind::Record) << name.name << " cut at " << length;
            if (length >= eyeEnd) {
                EXPECT_EQ(kind, LogLineKind::Piece) << name.name << " cut at " << length;
            }
        }
    }
}

struct OtherLineCase {
    const char* name;
    std::string line;
    LogLineKind kind;
};

class OtherLinesTest : public testing::TestWithParam<OtherLineCase> {};

TEST_P(OtherLinesTest, AreToldApart) {
    EXPECT_EQ(ReadLogLine(GetParam().line).Kind, GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, OtherLinesTest,
    testing::Values(
        OtherLineCase{"Empty", "", LogLineKind::Empty},
        OtherLineCase{"Blanks", "   ", LogLineKind::Foreign},
        OtherLineCase{"Note", "checked by Dr. Weber, 3 Jan", LogLineKind::Foreign},
        OtherLineCase{"CsvHeader", "date,name,eye,k1,k2", LogLineKind::Foreign},
        OtherLineCase{"NameOneShort",
                      "14.12.2025  Ivanov                    OD  K1=43,00  K2=43,00  L=23,00  "
                      "A=118,20  IOL: 22,50  -0,40",
                      LogLineKind::HandWritten},
        OtherLineCase{"PeriodAndNarrowField",
                      "14.12.2025  Ivanov                     OD  K1=43.0  K2=43,00  L=23,00  "
                      "A=118,20  IOL: 22,50  -0,40",
                      LogLineKind::HandWritten},
        OtherLineCase{"NoSuchEye",
                      "14.12.2025  Ivanov                     OU  K1=43,00  K2=43,00  L=23,00  "
                      "A=118,20  IOL: 22,50  -0,40",
                      LogLineKind::HandWritten},
        OtherLineCase{"OneBlankBeforeTheName",
                      "14.12.2025 Ivanov                      OD  K1=43,00  K2=43,00  L=23,00  "
                      "A=118,20  IOL: 22,50  -0,40",
                      LogLineKind::HandWritten},
        OtherLineCase{"CutAfterTheEye", "14.12.2025  Ivanov                     OD",
                      LogLineKind::Piece},
        OtherLineCase{"CutInTheName", "14.12.2025  Iva", LogLineKind::Foreign}),
    CaseName());

TEST(RecordFields, NameWithoutPaddingKeepsLeadingAndInnerBlanks) {
    EXPECT_EQ(NameWithoutPadding(NameField25("  Anna  Maria")), "  Anna  Maria");
    EXPECT_EQ(NameWithoutPadding(NameField25("")), "");
    EXPECT_EQ(NameWithoutPadding(NameField25("Иванов")), "Иванов");
}

} // namespace
} // namespace kelvorin
