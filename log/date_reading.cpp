#include "log/date_reading.h"

#include "base/control_characters.h"
#include "log/date_pattern.h"
#include "log/date_text.h"

#include <string>
#include <vector>

namespace kelvorin {

namespace {

using std::chrono::year_month_day;

// A pattern of adjacent numbers without anything between them ("dMyyyy") can read one text
// in several ways; the search gives up, rather than choose, after this many steps.
constexpr int kMostSteps = 100000;

// What the elements read so far say; 0 where nothing has been read, or the value plus one
// for the weekday (so that Sunday, 0, is told from nothing).
struct Reading {
    int Day = 0;
    int Month = 0;
    int Year = 0;          // a four-digit (or longer) year
    int TwoDigitYear = -1; // the last two digits, where "yy" stood
    int WeekdayPlusOne = 0;
};

// One element of a Reading, which a step of the reader fills in.
using ReadingSlot = int Reading::*;

// How many characters DateText writes for a non-negative number given at least width
// digits.
std::size_t DigitsLength(int number, std::size_t width) {
    std::size_t digits = 1;
    for (; number >= 10; number /= 10) {
        ++digits;
    }
    return digits < width ? width : digits;
}

// The elements of the last pattern read with, their texts as a record holds them: an export
// reads every line with one pattern.
const std::vector<DateElement>& ElementsOf(const std::string& pattern) {
    thread_local std::string lastPattern;
    thread_local std::vector<DateElement> lastElements;
    if (lastElements.empty() || pattern != lastPattern) {
        // Texts side by side as one, so that a character of several bytes is blanked whole.
        lastElements.clear();
        for (DateElement& element : DateElements(pattern)) {
            if (element.Kind == DateElementKind::Text && !lastElements.empty() &&
                lastElements.back().Kind == DateElementKind::Text) {
                lastElements.back().Text += element.Text;
            } else {
                lastElements.push_back(std::move(element));
            }
        }
        for (DateElement& element : lastElements) {
            element.Text = BlankControlCharacters(element.Text);
        }
        lastPattern = pattern;
    }
    return lastElements;
}

// Whether text may hold a character that a record writes as a blank: all of them begin
// with one of these bytes.
bool MayHoldBlanked(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || byte == 0xC2 || byte == 0xD8 || byte == 0xE2) {
            return true;
        }
    }
    return false;
}

bool Agree(int& slot, int value) {
    if (slot != 0 && slot != value) {
        return false;
    }
    slot = value;
    return true;
}

class DateTextReader {
public:
    DateTextReader(std::string_view text, const RegionalSettings& settings, int latestYear)
        : text_(text)
        , settings_(settings)
        , elements_(ElementsOf(settings.ShortDatePattern))
        , separator_(BlankControlCharacters(DateSeparatorText(settings)))
        , latestYear_(latestYear) {}

    std::optional<year_month_day> Read() {
        Try(0, 0, Reading{});
        if (ambiguous_ || steps_ > kMostSteps) {
            return std::nullopt;
        }
        return found_;
    }

private:
    void Try(std::size_t element, std::size_t at, Reading reading) {
        if (++steps_ > kMostSteps || ambiguous_) {
            return;
        }
        if (element == elements_.size()) {
            if (at == text_.size()) {
                Finish(reading);
            }
            return;
        }
        const DateElement& e = elements_[element];
        const std::string_view rest = text_.substr(at);
        switch (e.Kind) {
        case DateElementKind::Text:
            if (rest.starts_with(e.Text)) {
                Try(element + 1, at + e.Text.size(), reading);
            }
            return;
        case DateElementKind::Separator:
            if (rest.starts_with(separator_)) {
                Try(element + 1, at + separator_.size(), reading);
            }
            return;
        case DateElementKind::Day:
            TryNumber(element, at, reading, &Reading::Day, e.Letters, 1, 31);
            return;
        case DateElementKind::Month:
            TryNumber(element, at, reading, &Reading::Month, e.Letters, 1, 12);
            return;
        case DateElementKind::Year:
            if (e.Letters <= 2) {
                TryTwoDigitYear(element, at, reading);
            } else {
                TryNumber(element, at, reading, &Reading::Year, 4, 1, 999999);
            }
            return;
        case DateElementKind::DayName:
            TryNames(element, at, reading,
                     e.Letters == 3 ? settings_.ShortDayNames.data()
                                    : settings_.LongDayNames.data(),
                     7, &Reading::WeekdayPlusOne);
            return;
        case DateElementKind::MonthName:
            TryNames(element, at, reading,
                     e.Letters == 3 ? settings_.ShortMonthNames.data()
                                    : settings_.LongMonthNames.data(),
                     12, &Reading::Month);
            return;
        }
    }

    // Every run of digits at `at` that DateText writes for some value in [low, high].
    void TryNumber(std::size_t element, std::size_t at, Reading reading, ReadingSlot slot,
                   std::size_t width, int low, int high) {
        int value = 0;
        for (std::size_t end = at; end < text_.size() && end - at < 6; ++end) {
            const char c = text_[end];
            if (c < '0' || c > '9') {
                return;
            }
            value = value * 10 + (c - '0');
            const std::size_t length = end + 1 - at;
            if (value < low || value > high || DigitsLength(value, width) != length) {
                continue;
            }
            Reading next = reading;
            if (Agree(next.*slot, value)) {
                Try(element + 1, end + 1, next);
            }
        }
    }

    void TryTwoDigitYear(std::size_t element, std::size_t at, Reading reading) {
        const std::string_view two = text_.substr(at, 2);
        if (two.size() != 2 || two[0] < '0' || two[0] > '9' || two[1] < '0' || two[1] > '9') {
            return;
        }
        const int value = (two[0] - '0') * 10 + (two[1] - '0');
        if (reading.TwoDigitYear >= 0 && reading.TwoDigitYear != value) {
            return;
        }
        reading.TwoDigitYear = value;
        Try(element + 1, at + 2, reading);
    }

    // Names are numbered from 1 in the slot: the day or month they name, or the weekday plus
    // one.
    void TryNames(std::size_t element, std::size_t at, Reading reading, const std::string* names,
                  int count, ReadingSlot slot) {
        const std::string_view rest = text_.substr(at);
        for (int i = 0; i < count; ++i) {
            const std::string& written = names[i];
            const std::string name =
                MayHoldBlanked(written) ? BlankControlCharacters(written) : written;
            if (name.empty() || !rest.starts_with(name)) {
                continue;
            }
            Reading next = reading;
            if (Agree(next.*slot, i + 1)) {
                Try(element + 1, at + name.size(), next);
            }
        }
    }

    void Finish(const Reading& reading) {
        int year = reading.Year;
        if (reading.TwoDigitYear >= 0) {
            const int fromTwo =
                latestYear_ - ((latestYear_ % 100 - reading.TwoDigitYear) % 100 + 100) % 100;
            if (year != 0 && year % 100 != reading.TwoDigitYear) {
                return;
            }
            if (year == 0) {
                year = fromTwo;
            }
        }
        if (reading.Day == 0 || reading.Month == 0 || year == 0) {
            return;
        }
        const year_month_day date{std::chrono::year{year},
                                  std::chrono::month{static_cast<unsigned>(reading.Month)},
                                  std::chrono::day{static_cast<unsigned>(reading.Day)}};
        if (!date.ok()) {
            return;
        }
        if (reading.WeekdayPlusOne != 0 &&
            std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding() + 1 !=
                static_cast<unsigned>(reading.WeekdayPlusOne)) {
            return;
        }
        if (found_ && *found_ != date) {
            ambiguous_ = true;
            return;
        }
        found_ = date;
    }

    std::string_view text_;
    const RegionalSettings& settings_;
    const std::vector<DateElement>& elements_;
    std::string separator_;
    int latestYear_;
    std::optional<year_month_day> found_;
    bool ambiguous_ = false;
    int steps_ = 0;
};

} // namespace

std::optional<year_month_day> ReadDateText(std::string_view text, const RegionalSettings& settings,
                                           std::chrono::year latestYear) {
    return DateTextReader(text, settings, static_cast<int>(latestYear)).Read();
}

} // namespace kelvorin
