/*
 * Converts Qt's current local date into the standard library's calendar type.
 */
#include "services/local_date.h"

#include <QDate>

namespace kelvorin {

std::chrono::year_month_day LocalDate() {
    // Read once, so that year, month and day cannot straddle midnight.
    const QDate today = QDate::currentDate();
    // Both types count months from 1, so nothing is shifted.
    return std::chrono::year_month_day{std::chrono::year{today.year()},
                                       std::chrono::month{static_cast<unsigned>(today.month())},
                                       std::chrono::day{static_cast<unsigned>(today.day())}};
}

} // namespace kelvorin
