// The regional settings read from a locale, as the results log then writes a date with
// them: the separator that a locale's short date pattern uses, and the marks that
// right-to-left patterns carry around it.

#include "log/date_text.h"
#include "services/locale_settings.h"

#include <QLocale>
#include <QTest>

#include <chrono>
#include <string>

namespace kelvorin {
namespace {

// The right-to-left mark, invisible, that Arabic patterns put after a day and a month so
// that the digits keep their order in right-to-left text.
constexpr QChar kRlm{0x200F};

constexpr std::chrono::year_month_day kFifteenthDecember2026{
    std::chrono::year{2026}, std::chrono::month{12}, std::chrono::day{15}};

} // namespace

class LocaleSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dateSeparatorAndDateText_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("dateText");
        const auto row = [](const char* name, const char* locale, const char* separator,
                            const QString& dateText) {
            QTest::newRow(name) << QString::fromLatin1(locale) << QString::fromLatin1(separator)
                                << dateText;
        };
        row("German: period", "de_DE", ".", QStringLiteral("15.12.26"));
        row("American: slash", "en_US", "/", QStringLiteral("12/15/26"));
        row("Swedish: hyphen", "sv_SE", "-", QStringLiteral("2026-12-15"));
        // d<RLM>/M<RLM>/yyyy: the separator is the slash behind the mark, and the marks
        // stay where the pattern has them.
        const QString arabic = QStringLiteral("15%1/12%1/2026").arg(kRlm);
        row("Egyptian Arabic: slash behind right-to-left marks", "ar_EG", "/", arabic);
        row("Saudi Arabic: slash behind right-to-left marks", "ar_SA", "/", arabic);
    }

    void dateSeparatorAndDateText() {
        QFETCH(QString, locale);
        QFETCH(QString, separator);
        QFETCH(QString, dateText);

        const RegionalSettings settings = RegionalSettingsOf(QLocale(locale), QLocale(locale));

        QCOMPARE(QString::fromStdString(DateText(kFifteenthDecember2026, settings)), dateText);
        QCOMPARE(QString::fromStdString(settings.DateSeparator), separator);
    }
};

} // namespace kelvorin

QTEST_GUILESS_MAIN(kelvorin::LocaleSettingsTest)
#include "locale_settings_test.moc"
