#include "services/locale_settings.h"

#include "log/date_pattern.h"

#include <QString>

namespace kelvorin {

namespace {

// Only a separator of one 8-bit character fits; anything else reads as a period.
char DecimalSeparatorOf(const QLocale& locale) {
    const QString separator = locale.decimalPoint();
    if (separator.size() != 1 || separator.at(0).unicode() > 0x7f) {
        return '.';
    }
    return static_cast<char>(separator.at(0).unicode());
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

} // namespace

RegionalSettings RegionalSettingsOf(const QLocale& numbers, const QLocale& dates) {
    RegionalSettings settings;
    settings.DecimalSeparator = DecimalSeparatorOf(numbers);
    const QString pattern = dates.dateFormat(QLocale::ShortFormat);
    settings.ShortDatePattern = pattern.isEmpty() ? "m/d/yy" : Utf8(pattern);
    // The rule the log reads a pattern back with, so that a record saved here reads back
    // with the date form that names this pattern.
    settings.DateSeparator = SeparatorOfPattern(settings.ShortDatePattern);
    for (int day = 0; day < 7; ++day) {
        // QLocale counts from Monday (1) to Sunday (7); ours start with Sunday.
        const int qtDay = day == 0 ? 7 : day;
        settings.ShortDayNames[day] = Utf8(dates.dayName(qtDay, QLocale::ShortFormat));
        settings.LongDayNames[day] = Utf8(dates.dayName(qtDay, QLocale::LongFormat));
    }
    for (int month = 0; month < 12; ++month) {
        settings.ShortMonthNames[month] = Utf8(dates.monthName(month + 1, QLocale::ShortFormat));
        settings.LongMonthNames[month] = Utf8(dates.monthName(month + 1, QLocale::LongFormat));
    }
    return settings;
}

RegionalSettings ReadRegionalSettings() {
    // The default locale is the system's, which Qt reads for each category from LC_ALL,
    // LC_NUMERIC or LC_TIME, and LANG; unless the program has set another one.
    const QLocale locale;
    return RegionalSettingsOf(locale, locale);
}

} // namespace kelvorin
