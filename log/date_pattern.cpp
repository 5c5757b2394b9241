/*
 * Breaks a date pattern into typed elements and finds the separator it implies. DateElements makes
 * one pass, choosing by the current character between quoted text, a separator, a letter run
 * handed to LetterRun, and a single literal byte. SeparatorOfPattern scans the raw pattern by
 * itself and does not build elements. Both work from their argument alone, without shared state.
 */
#include "log/date_pattern.h"

namespace kelvorin {

namespace {

bool IsDateLetter(char c) {
    return c == 'd' || c == 'D' || c == 'm' || c == 'M' || c == 'y' || c == 'Y';
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Upper and lower case select the same kind, but a run that stays text keeps its own letter:
// "DDDDD" remains "DDDDD".
DateElement LetterRun(char letter, std::size_t letters) {
    switch (letter) {
    case 'd':
    case 'D':
        if (letters <= 2) {
            return {DateElementKind::Day, letters, {}};
        }
        if (letters <= 4) {
            return {DateElementKind::DayName, letters, {}};
        }
        // Five or more "d" name nothing and stand as they are.
        return {DateElementKind::Text, letters, std::string(letters, letter)};
    case 'm':
    case 'M':
        return {letters <= 2 ? DateElementKind::Month : DateElementKind::MonthName, letters, {}};
    default:
        return {DateElementKind::Year, letters, {}};
    }
}

// The UTF-8 encodings of U+061C, U+200E and U+200F, which right-to-left patterns put
// beside their separators.
constexpr std::string_view kDirectionMarks[] = {"\xD8\x9C", "\xE2\x80\x8E", "\xE2\x80\x8F"};

} // namespace

std::vector<DateElement> DateElements(std::string_view pattern) {
    std::vector<DateElement> elements;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const char c = pattern[at];
        if (c == '\'' || c == '"') {
            const std::size_t close = pattern.find(c, at + 1);
            // An unclosed quote takes the rest of the pattern; at then moves past the size, which
            // ends the loop. An empty pair of quotes still adds an empty text.
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            elements.push_back(
                {DateElementKind::Text, 0, std::string(pattern.substr(at + 1, end - at - 1))});
            at = end + 1;
        } else if (c == '/') {
            elements.push_back({DateElementKind::Separator, 0, {}});
            ++at;
        } else if (IsDateLetter(c)) {
            // The run ends where the letter's case changes, so "dD" gives two Day elements of one
            // letter, not one of two.
            const std::size_t runEnd = pattern.find_first_not_of(c, at);
            const std::size_t end = runEnd == std::string_view::npos ? pattern.size() : runEnd;
            elements.push_back(LetterRun(c, end - at));
            at = end;
        } else {
            // Goes byte by byte, so a character of several UTF-8 bytes becomes several
            // neighbouring texts.
            elements.push_back({DateElementKind::Text, 0, std::string(1, c)});
            ++at;
        }
    }
    return elements;
}

bool WritesDigits(const DateElement& element) {
    return element.Kind == DateElementKind::Day || element.Kind == DateElementKind::Month ||
           element.Kind == DateElementKind::Year;
}

std::string SeparatorOfPattern(std::string_view pattern) {
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::string_view rest = pattern.substr(at);
        bool mark = false;
        for (const std::string_view m : kDirectionMarks) {
            if (rest.starts_with(m)) {
                at += m.size();
                mark = true;
            }
        }
        // Back to the loop condition first, because a mark may have been the last thing in the
        // pattern and pattern[at] would lie beyond its end.
        if (mark) {
            continue;
        }
        const char c = pattern[at];
        if (IsAsciiLetter(c) || c == '\'' || c == '"') {
            ++at;
            continue;
        }
        // One whole character, however many bytes it takes.
        std::size_t end = at + 1;
        // Bytes of the form 10xxxxxx continue a character. In "yyyy年M月d日" the result is the three
        // bytes of "年"; in "dd.MM.yyyy" it is ".".
        while (end < pattern.size() && (static_cast<unsigned char>(pattern[end]) & 0xC0) == 0x80) {
            ++end;
        }
        return std::string(pattern.substr(at, end - at));
    }
    // Reached for an empty pattern or one such as "ddMMyyyy", where everything was skipped.
    return "/";
}

} // namespace kelvorin
