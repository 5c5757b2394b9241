/*
 * Follows the date form setting from a configuration text to a saved date. DateFormProblem judges
 * a pattern and gives an empty text when it will do; DateFormSettingOf finds the pattern in the
 * text of a file, and ReadDateFormSetting starts from a path on disk. The resulting State decides
 * in SettingsForSaving whether the user's own form, the set form or ISO 8601 is written, which the
 * last test checks through DateText.
 */
#include "log/date_setting.h"

#include "log/date_text.h"
#include "tests/support/named_case.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <sys/stat.h>

namespace kelvorin {
namespace {

struct FormCase {
    const char* name;
    std::string pattern;
    bool isDateForm;
};

class DateFormTest : public testing::TestWithParam<FormCase> {};

TEST_P(DateFormTest, HoldsOneDayOneMonthAndAFourDigitYear) {
    EXPECT_EQ(DateFormProblem(GetParam().pattern).empty(), GetParam().isDateForm)
        << DateFormProblem(GetParam().pattern);
}

// A one-digit day or month may not touch another number: "dMyyyy" would write 1112027 for both 1
// November and 11 January, while the fixed widths of "yyyyMMdd" leave no such doubt. A day name
// does not stand for the day, and quoted letters are plain text, so a pattern quoted as a whole
// holds no date.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DateFormTest,
    testing::Values(
        FormCase{"Iso", "yyyy-MM-dd", true}, FormCase{"German", "dd.MM.yyyy", true},
        FormCase{"BasicIso", "yyyyMMdd", true}, FormCase{"OneDigitsApart", "d.M.yyyy", true},
        FormCase{"SlashSeparated", "MM/dd/yyyy", true}, FormCase{"MonthName", "d MMMM yyyy", true},
        FormCase{"WithDayName", "dddd, d. MMMM yyyy", true},
        FormCase{"QuotedText", "yyyy'年'M'月'd'日'", true}, FormCase{"Empty", "", false},
        FormCase{"TwoDigitYear", "dd.MM.yy", false}, FormCase{"UsShortForm", "M/d/yy", false},
        FormCase{"NoDay", "yyyy-MM", false}, FormCase{"OnlyADayName", "dddd MM yyyy", false},
        FormCase{"TwoDays", "dd.MM.yyyy dd", false}, FormCase{"TwoYears", "yyyy-MM-dd yyyy", false},
        FormCase{"OneDigitDayBesideMonth", "dMyyyy", false},
        FormCase{"OneDigitMonthBesideYear", "ddMyyyy", false},
        FormCase{"AllQuoted", "'yyyy-MM-dd'", false},
        FormCase{"ControlCharacter", "yyyy-MM-dd\x1b", false}),
    CaseName());

struct FileCase {
    const char* name;
    std::string text;
    DateFormState state;
    std::string pattern;
    // Counted from 1, with comment and empty lines included; 0 when no line sets the form.
    int line;
    // Numbers of the lines that are neither empty, nor a comment, nor the setting.
    std::vector<int> ignored;
};

class DateFormFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(DateFormFileTest, ReadsTheSettingAndItsLine) {
    const FileCase& c = GetParam();
    // The text to parse is passed in; the path is just expected back in File.
    const DateFormSetting setting = DateFormSettingOf(c.text, "/etc/kelvorin/kelvorin.conf");
    EXPECT_EQ(setting.State, c.state) << setting.Problem;
    EXPECT_EQ(setting.Pattern, c.pattern);
    EXPECT_EQ(setting.Line, c.line);
    EXPECT_EQ(setting.IgnoredLines, c.ignored);
    EXPECT_EQ(setting.File, "/etc/kelvorin/kelvorin.conf");
}

// Blanks, tabs and a carriage return around the key and the value are dropped. A "#" opens a
// comment at the start of a line and is plain text inside a value. A second date-format line turns
// a good setting into a refused one, reported with the second line's pattern and number, even
// where both forms would be accepted alone. A refused pattern is still handed back.
INSTANTIATE_TEST_SUITE_P(
    Files, DateFormFileTest,
    testing::Values(
        FileCase{"EmptyFile", "", DateFormState::Absent, "", 0, {}},
        FileCase{"CommentedOut",
                 "# the form\n#date-format = yyyy-MM-dd\n",
                 DateFormState::Absent,
                 "",
                 0,
                 {}},
        FileCase{"Set",
                 "# the form\n\ndate-format = yyyy-MM-dd\n",
                 DateFormState::Set,
                 "yyyy-MM-dd",
                 3,
                 {}},
        FileCase{"BlanksAndTabsAround",
                 "\t date-format\t=  dd.MM.yyyy  \r\n",
                 DateFormState::Set,
                 "dd.MM.yyyy",
                 1,
                 {}},
        FileCase{
            "NoLineEndAtTheEnd", "date-format=yyyy-MM-dd", DateFormState::Set, "yyyy-MM-dd", 1, {}},
        FileCase{"HashInsideAValueIsText",
                 "date-format = yyyy-MM-dd '#'",
                 DateFormState::Set,
                 "yyyy-MM-dd '#'",
                 1,
                 {}},
        FileCase{"RefusedNamesItsLine",
                 "# x\n# y\ndate-format = dd.MM.yy\n",
                 DateFormState::Refused,
                 "dd.MM.yy",
                 3,
                 {}},
        FileCase{"EmptyValueRefused", "date-format =\n", DateFormState::Refused, "", 1, {}},
        FileCase{"SecondLineRefused",
                 "date-format = yyyy-MM-dd\ndate-format = dd.MM.yyyy\n",
                 DateFormState::Refused,
                 "dd.MM.yyyy",
                 2,
                 {}},
        FileCase{"OtherLinesLeftAside",
                 "colour = blue\ndate-format = yyyy-MM-dd\nnonsense\n",
                 DateFormState::Set,
                 "yyyy-MM-dd",
                 2,
                 {1, 3}},
        FileCase{"KeyInAnotherCaseLeftAside",
                 "Date-Format = yyyy-MM-dd\n",
                 DateFormState::Absent,
                 "",
                 0,
                 {1}}),
    CaseName());

TEST(DateFormSettingFile, MissingFileIsNoSetting) {
    const TemporaryFolder folder;
    // Absent and Unreadable differ when saving: the first keeps the user's own form, the second
    // goes to ISO 8601.
    EXPECT_EQ(ReadDateFormSetting(folder / "kelvorin.conf").State, DateFormState::Absent);
}

TEST(DateFormSettingFile, ReadsTheFile) {
    const TemporaryFolder folder;
    folder.Write("kelvorin.conf", "# Kelvorin\ndate-format = yyyy-MM-dd\n");
    const DateFormSetting setting = ReadDateFormSetting(folder / "kelvorin.conf");
    EXPECT_EQ(setting.State, DateFormState::Set);
    EXPECT_EQ(setting.Line, 2);
}

// Anything but a regular file there is no setting to trust, and a pipe is never waited on.
TEST(DateFormSettingFile, FolderOrPipeIsUnreadable) {
    const TemporaryFolder folder;
    std::filesystem::create_directory(folder / "kelvorin.conf");
    EXPECT_EQ(ReadDateFormSetting(folder / "kelvorin.conf").State, DateFormState::Unreadable);
    // Without the pipe the path would merely be missing and give Absent, so a failed mkfifo ends
    // the test. No writer ever opens the pipe, so a plain blocking open for reading would hang
    // here.
    ASSERT_EQ(::mkfifo((folder / "pipe.conf").c_str(), 0600), 0);
    EXPECT_EQ(ReadDateFormSetting(folder / "pipe.conf").State, DateFormState::Unreadable);
}

TEST(DateFormSettingFile, OversizedFileIsUnreadable) {
    const TemporaryFolder folder;
    // These 102400 bytes form one long comment line, which would give Absent if it were parsed, so
    // Unreadable has to come from the size.
    folder.Write("kelvorin.conf", std::string(std::size_t{100} * 1024, '#'));
    EXPECT_EQ(ReadDateFormSetting(folder / "kelvorin.conf").State, DateFormState::Unreadable);
}

// A save under a German user's settings: with no setting, the user's own; with one, that
// form, English names and "/" as a slash, whatever the user's separator; refused or
// unreadable, ISO 8601.
TEST(SettingsForSaving, WriteTheSettingsFormWhateverTheUsersLocale) {
    using namespace std::chrono;
    RegionalSettings german;
    german.DecimalSeparator = ',';
    german.ShortDatePattern = "dd.MM.yy";
    german.DateSeparator = ".";
    // Index 11 is December, the month of the date below: if the user's names got into the set
    // form, the text would hold "Dez." instead of "Dec".
    german.ShortMonthNames[11] = "Dez.";
    constexpr year_month_day date{2025y, December, 14d};
    const auto written = [&](DateFormState state, std::string pattern) {
        DateFormSetting setting;
        setting.State = state;
        setting.Pattern = std::move(pattern);
        const RegionalSettings saving = SettingsForSaving(german, setting);
        // Replacing the date form must not change how numbers are written, whatever the state.
        EXPECT_EQ(saving.DecimalSeparator, ',');
        return DateText(date, saving);
    };
    EXPECT_EQ(written(DateFormState::Absent, ""), "14.12.25");
    EXPECT_EQ(written(DateFormState::Set, "dd/MMM/yyyy"), "14/Dec/2025");
    // The refused pattern is passed along but must not be used: it would give "14.12.25".
    EXPECT_EQ(written(DateFormState::Refused, "dd.MM.yy"), "2025-12-14");
    EXPECT_EQ(written(DateFormState::Unreadable, ""), "2025-12-14");
}

} // namespace
} // namespace kelvorin
