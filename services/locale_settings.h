#pragma once

// Reads the regional settings from the system locale (LC_ALL, then LC_NUMERIC for numbers
// or LC_TIME for dates, then LANG).

#include "base/regional_settings.h"

#include <QLocale>

namespace kelvorin {

// The settings of one locale, in the form that the core takes.
RegionalSettings RegionalSettingsOf(const QLocale& numbers, const QLocale& dates);

// The settings in force now, from the default locale: the system's, unless replaced.
RegionalSettings ReadRegionalSettings();

} // namespace kelvorin
