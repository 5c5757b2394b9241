/*
 * Pins down what the settings check says about dates in the results log: the form today's save
 * will use, and the forms an existing log already holds. Small helpers build regional settings,
 * log records and a parsed date setting from literals, so the text of the settings file comes from
 * the test itself. CheckRegionalSettings gets these values directly and its lines are compared by
 * position, while CheckDateForms reads a log that the test has first written into a temporary
 * folder. Expected findings are mostly compared whole, so a change of wording has to be made here
 * too.
 */
#include "verify/date_forms_check.h"
#include "verify/settings_check.h"

#include "log/results_record.h"
#include "tests/support/named_case.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

namespace kelvorin {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

// Day and month are both below ten and differ, so the text shows their order and any padding:
// M/d/yy gives 1/3/27, dd.MM.yy gives 03.01.27.
constexpr year_month_day kThirdJanuary2027{year{2027}, month{1}, day{3}};

RegionalSettings Locale(std::string pattern, std::string separator) {
    RegionalSettings settings;
    settings.DecimalSeparator = ',';
    settings.ShortDatePattern = std::move(pattern);
    settings.DateSeparator = std::move(separator);
    return settings;
}

// The line end is added here, so records can be joined with + into the text of a log.
std::string Record(const RegionalSettings& settings, year_month_day date = kThirdJanuary2027) {
    return ResultsRecord({"Ivanov", "OD", "43,00", "43,00", "23,00", "118,20", ""}, date,
                         settings) +
           "\r\n";
}

// The path is the name that findings quote; the setting itself comes from the text passed in.
DateFormSetting Setting(std::string_view text) {
    return DateFormSettingOf(text, "/etc/kelvorin/kelvorin.conf");
}

// The member file holds the text of the settings file, not its path.
struct DateLineCase {
    const char* name;
    std::string file;
    Verdict verdict;
    std::string finding;
};

class DateInTheLogTest : public testing::TestWithParam<DateLineCase> {};

// The date a save writes today, and where its form comes from, for a user under en_US.
TEST_P(DateInTheLogTest, SaysWhereTheFormComesFrom) {
    const std::vector<CheckLine> lines =
        CheckRegionalSettings(Locale("M/d/yy", "/"), kThirdJanuary2027, Setting(GetParam().file));
    // Stops the test before lines[1] is read from a list that is too short.
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[1].Subject, "date in the log");
    EXPECT_EQ(lines[1].Result, GetParam().verdict);
    EXPECT_EQ(lines[1].Finding, GetParam().finding);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DateInTheLogTest,
    testing::Values(
        DateLineCase{"NoSetting", "#date-format = yyyy-MM-dd\n", Verdict::Pass,
                     "a save today writes \"1/3/27\" (this user's short date format \"M/d/yy\": "
                     "no date-format in /etc/kelvorin/kelvorin.conf)"},
        DateLineCase{"Set", "# Kelvorin\ndate-format = dd.MM.yyyy\n", Verdict::Pass,
                     "a save today writes \"03.01.2027\" (date-format \"dd.MM.yyyy\", "
                     "/etc/kelvorin/kelvorin.conf line 2)"},
        DateLineCase{"RefusedNamesTheLine", "\n\ndate-format = dd.MM.yy\n", Verdict::Fail,
                     "/etc/kelvorin/kelvorin.conf line 3: date-format \"dd.MM.yy\" is refused: a "
                     "two-digit year leaves the century to a guess: use yyyy; until it is "
                     "mended a save today writes \"2027-01-03\" (yyyy-MM-dd)"}),
    CaseName());

// The state is filled in by hand, so the outcome does not depend on file permissions, which root
// would pass anyway.
TEST(DateInTheLog, UnreadableFileFailsAndOtherLinesWarn) {
    DateFormSetting unreadable;
    unreadable.State = DateFormState::Unreadable;
    unreadable.File = "/etc/kelvorin/kelvorin.conf";
    unreadable.Problem = "Permission denied";
    const std::vector<CheckLine> lines =
        CheckRegionalSettings(Locale("M/d/yy", "/"), kThirdJanuary2027, unreadable);
    EXPECT_EQ(lines[1].Result, Verdict::Fail);
    EXPECT_EQ(lines[1].Finding, "/etc/kelvorin/kelvorin.conf cannot be read: Permission denied; "
                                "until it can, a save today writes \"2027-01-03\" (yyyy-MM-dd)");

    const std::vector<CheckLine> other = CheckRegionalSettings(
        Locale("M/d/yy", "/"), kThirdJanuary2027, Setting("colour = blue\n\nformat\n"));
    ASSERT_EQ(other.size(), 3U);
    EXPECT_EQ(other[2].Result, Verdict::Warn);
    EXPECT_EQ(other[2].Finding, "/etc/kelvorin/kelvorin.conf line 1, 3: neither a comment nor a "
                                "setting this program knows; left aside");
}

// A run of one or two digits becomes a single 9, a four-digit year stays 9999 and a month's name
// becomes a. So 1/3/27 and 12/14/25 share a form, while another separator or a longer year makes a
// new one.
TEST(DateTextForm, TellsFormsApartWhateverTheDate) {
    EXPECT_EQ(DateTextForm("1/3/27"), DateTextForm("12/14/25"));
    EXPECT_EQ(DateTextForm("03.01.27"), "9.9.9");
    EXPECT_NE(DateTextForm("03.01.27"), DateTextForm("03.01.2027"));
    EXPECT_NE(DateTextForm("1/3/27"), DateTextForm("03.01.27"));
    EXPECT_EQ(DateTextForm("3 Jan 2027"), DateTextForm("14 Dec 2025"));
    EXPECT_EQ(DateTextForm("3 Jan 2027"), "9 a 9999");
}

// A log that users under en_US, de_DE and en_GB saved into: every form with its count, the
// most frequent first, and the setting named.
TEST(DateFormsCheck, WarnsOfALogInSeveralFormsNamingTheSetting) {
    const TemporaryFolder folder;
    const RegionalSettings us = Locale("M/d/yy", "/");
    const RegionalSettings german = Locale("dd.MM.yy", ".");
    const RegionalSettings british = Locale("dd/MM/yyyy", "/");
    // Of these six lines four count as records: the note and the record cut to 30 characters
    // appear in no form. The cut also loses the record's own line end, so one is added.
    folder.Write("Results.txt", Record(us) + Record(german) + "a note\r\n" +
                                    Record(us, {year{2026}, month{12}, day{24}}) + Record(british) +
                                    Record(us).substr(0, 30) + "\r\n");
    const std::optional<CheckLine> line = CheckDateForms(folder / "Results.txt", Setting(""));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Result, Verdict::Warn);
    EXPECT_EQ(line->Subject, "date forms in the log");
    EXPECT_EQ(line->Finding,
              "3 forms: 2 records like \"1/3/27\", 1 like \"03.01.27\", 1 like \"03/01/2027\": "
              "each user's regional settings chose the form: set date-format in "
              "/etc/kelvorin/kelvorin.conf (yyyy-MM-dd for a shared log; dpkg-reconfigure "
              "kelvorin asks)");

    // Setting a format does not change records already stored, so the same log still warns; just
    // the advice differs.
    const std::optional<CheckLine> set =
        CheckDateForms(folder / "Results.txt", Setting("date-format = yyyy-MM-dd\n"));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Result, Verdict::Warn);
    EXPECT_NE(set->Finding.find("date-format in /etc/kelvorin/kelvorin.conf (line 1) dates the "
                                "saves from now on"),
              std::string::npos)
        << set->Finding;
}

TEST(DateFormsCheck, PassesForOneFormOrNoRecord) {
    const TemporaryFolder folder;
    const RegionalSettings iso = Locale("yyyy-MM-dd", "/");
    folder.Write("Results.txt", Record(iso) + Record(iso, {year{2026}, month{12}, day{24}}));
    const std::optional<CheckLine> one = CheckDateForms(folder / "Results.txt", Setting(""));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Result, Verdict::Pass);
    EXPECT_EQ(one->Finding, "one: 2 records like \"2027-01-03\"");

    // Replaces the two records, so the same path now holds an empty log.
    folder.Write("Results.txt", "");
    EXPECT_EQ(CheckDateForms(folder / "Results.txt", Setting(""))->Finding, "no record yet");
    // A log that cannot be read has its own lines in the report.
    EXPECT_FALSE(CheckDateForms(folder / "missing.txt", Setting("")));
}

} // namespace
} // namespace kelvorin
