/*
 * Turns one log line into one CSV row of twelve cells. CsvRow splits the line into fields; a line
 * that is no record goes out whole in the second cell with its kind in the last, while a record's
 * fields pass through text, date and number conversion in header order. NumberCells gathers the
 * numeric cells along with the names of columns whose text would not parse. Those names end up in
 * the status, so an unreadable number costs its cell but not the row.
 */
#include "records/csv_export.h"

#include "base/errors.h"
#include "calc/number_text.h"
#include "log/date_reading.h"
#include "log/record_fields.h"
#include "log/utf8.h"

#include <array>
#include <charconv>
#include <optional>
#include <vector>

namespace kelvorin {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Copies well-formed characters and swaps a bad byte for U+FFFD, moving on by that one byte so
// that reading picks up again at the next: A, 0xFF, B gives A, U+FFFD, B.
std::string ValidUtf8(std::string_view text) {
    std::string valid;
    valid.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = WellFormedLength(text);
        if (length == 0) {
            valid += kReplacement;
            text.remove_prefix(1);
        } else {
            valid.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return valid;
}

// Quick test for text that can be appended untouched; empty text passes. Any non-ASCII byte fails
// it, even in valid UTF-8, because only the slow path in AppendText checks the encoding.
bool NeedsNoCare(std::string_view text) {
    if (!text.empty() && (text.front() == '=' || text.front() == '+' || text.front() == '-' ||
                          text.front() == '@')) {
        return false;
    }
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == ',' || c == '"' || c == '\r' ||
            c == '\n' || c == '\t') {
            return false;
        }
    }
    return true;
}

// A text cell from the log: valid UTF-8, never a formula, quoted where RFC 4180 needs it.
void AppendText(std::string& row, std::string_view text) {
    if (NeedsNoCare(text)) {
        row += text;
        return;
    }
    std::string cell = ValidUtf8(text);
    if (!cell.empty() && (cell.front() == '=' || cell.front() == '+' || cell.front() == '-' ||
                          cell.front() == '@' || cell.front() == '\t' || cell.front() == '\r')) {
        // Put in before the quoting below, so that the apostrophe lands inside the quotes: =1,2
        // becomes "'=1,2".
        cell.insert(0, 1, '\'');
    }
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
        row += cell;
        return;
    }
    row += '"';
    for (const char c : cell) {
        row += c;
        if (c == '"') {
            row += '"';
        }
    }
    row += '"';
}

bool IsBlankField(std::string_view text) {
    return text.find_first_not_of(" ,") == std::string_view::npos;
}

// The shortest decimal text with a period that reads back as value; no exponent.
std::string DecimalText(double value) {
    // Catches negative zero too, which to_chars would write as -0.
    if (value == 0.0) {
        return "0";
    }
    // Fixed notation can run past 300 characters for very large or very small doubles; 400 holds
    // any finite one.
    std::array<char, 400> text{};
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return error == std::errc() ? std::string(text.data(), end) : std::string();
}

// The number Calc reads from the text, or nothing when it reads none.
std::optional<double> CalcNumber(std::string_view text) {
    try {
        return ParseFieldNumber(text, ',');
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// Each Add appends exactly one cell, blank or not, so the columns after it stay in place; only
// text that is neither blank nor a number is noted in Unreadable.
struct NumberCells {
    std::vector<std::string> Cells;
    std::vector<std::string_view> Unreadable;

    void Add(std::string_view text, std::string_view column) {
        if (IsBlankField(text)) {
            Cells.emplace_back();
        } else if (const std::optional<double> value = CalcNumber(text)) {
            Cells.push_back(DecimalText(*value));
        } else {
            Cells.emplace_back();
            Unreadable.push_back(column);
        }
    }
};

// The saved lens table row: the power, two blanks, then the refraction, with "+" before one
// of zero or above ("22,50  -0,40", "22,00  +0,10").
void AddLensTableRow(NumberCells& cells, std::string_view row) {
    if (IsBlankField(row)) {
        cells.Cells.emplace_back();
        cells.Cells.emplace_back();
        return;
    }
    // The split is at the first pair of blanks; any further blanks stay with the refraction text.
    const std::size_t between = row.find("  ");
    if (between == std::string_view::npos) {
        // Not the two numbers of a row.
        cells.Cells.emplace_back();
        cells.Cells.emplace_back();
        cells.Unreadable.push_back("iol");
        cells.Unreadable.push_back("predicted_refraction");
        return;
    }
    cells.Add(row.substr(0, between), "iol");
    cells.Add(row.substr(between + 2), "predicted_refraction");
}

// Collects digits from the lowest up, pads with zeros, then writes them backwards: 7 in width 2 is
// stored as 7, 0 and comes out as 07. The width must not exceed the 12 places of the buffer.
void AppendDigits(std::string& text, unsigned number, std::size_t width) {
    char digits[12];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    for (; count < width; ++count) {
        digits[count] = '0';
    }
    while (count > 0) {
        text += digits[--count];
    }
}

// ISO 8601: the year in at least four digits, month and day in two.
void AppendIsoDate(std::string& text, std::chrono::year_month_day date) {
    AppendDigits(text, static_cast<unsigned>(static_cast<int>(date.year())), 4);
    text += '-';
    AppendDigits(text, static_cast<unsigned>(date.month()), 2);
    text += '-';
    AppendDigits(text, static_cast<unsigned>(date.day()), 2);
}

std::string_view KindWord(LogLineKind kind) {
    switch (kind) {
    case LogLineKind::Record:
        return "record";
    case LogLineKind::Piece:
        return "piece";
    case LogLineKind::HandWritten:
        return "hand-written";
    case LogLineKind::Foreign:
        return "foreign";
    case LogLineKind::Empty:
        break;
    }
    return "empty";
}

} // namespace

std::string CsvHeader() {
    return "line,date_text,date,name,eye,k1,k2,axial_length,a_constant,iol,"
           "predicted_refraction,status\r\n";
}

std::string CsvRow(std::size_t number, std::string_view line, const ExportDates& dates) {
    const LogLineFields fields = ReadLogLine(line);
    std::string row = std::to_string(number);
    row += ',';
    if (fields.Kind != LogLineKind::Record) {
        AppendText(row, line);
        // Ten commas: nine empty cells from date to predicted_refraction, then the status.
        row += ",,,,,,,,,,";
        row += KindWord(fields.Kind);
        row += "\r\n";
        return row;
    }
    AppendText(row, fields.DateText);
    row += ',';
    if (const auto date = ReadDateText(fields.DateText, dates.Settings, dates.LatestYear)) {
        AppendIsoDate(row, *date);
    }
    row += ',';
    AppendText(row, NameWithoutPadding(fields.Name));
    row += ',';
    AppendText(row, fields.Eye);
    NumberCells numbers;
    numbers.Add(fields.K1, "k1");
    numbers.Add(fields.K2, "k2");
    numbers.Add(fields.L, "axial_length");
    numbers.Add(fields.A, "a_constant");
    AddLensTableRow(numbers, fields.LensTableRow);
    // Appended without AppendText, whose formula guard would put an apostrophe before a negative
    // number.
    for (const std::string& cell : numbers.Cells) {
        row += ',';
        row += cell;
    }
    std::string status = "record";
    for (std::size_t i = 0; i < numbers.Unreadable.size(); ++i) {
        status += i == 0 ? ": not a number in " : ", ";
        status += numbers.Unreadable[i];
    }
    row += ',';
    // Two or more unreadable columns put a comma in the status, which then needs quoting.
    AppendText(row, status);
    row += "\r\n";
    return row;
}

} // namespace kelvorin
