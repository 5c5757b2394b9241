#pragma once

// The results log as data: one CSV row (RFC 4180, UTF-8, CR LF) for every line of the log,
// whatever the line holds, so that a spreadsheet or a record system can take it and nothing
// is left out.

#include "base/regional_settings.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace kelvorin {

// The header row, with its line end:
// line,date_text,date,name,eye,k1,k2,axial_length,a_constant,iol,predicted_refraction,status
std::string CsvHeader();

// How a line's date text is read back: the pattern, separator and names it was written
// with, and the latest year that a two-digit year may stand for (see ReadDateText).
struct ExportDates {
    RegionalSettings Settings;
    std::chrono::year LatestYear{2000};
};

// The row, with its line end, of line number `number` of the log (its text without its line
// end).
// - line: the number. date_text: the record's date text; for a line that is no record, the
//   whole line, so that nothing of it is lost.
// - date: the date in ISO 8601 (2025-12-14) where the date text reads under dates, else empty.
// - name without its padding; eye.
// - k1, k2, axial_length, a_constant, and iol and predicted_refraction from the saved lens
//   table row: decimal numbers with a period, exactly the value Calc reads from the text.
//   Empty for a field of blanks, and for a row that a save before Calc or after a change
//   left; empty too for a text Calc would not read, which the status names.
// - status: "record"; "record: not a number in k1, iol" and the like; or, for a line that is
//   no record, "piece" (a record that breaks off), "hand-written" (a record's labels, not
//   where Save writes them), "foreign" (another program's line) or "empty".
// Text cells are UTF-8, a byte that is no UTF-8 character written as U+FFFD; a cell that a
// spreadsheet would take as a formula (one that starts with "=", "+", "-", "@", a tab or a CR)
// begins with "'". A cell with a comma, a quote or a line break is quoted.
std::string CsvRow(std::size_t number, std::string_view line, const ExportDates& dates);

} // namespace kelvorin
