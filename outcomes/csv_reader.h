#pragma once

// A table in the comma-separated form of RFC 4180, as a spreadsheet or kelvorin --export csv
// writes it: a header row, fields in double quotes where they hold a comma, a quote or a line
// break, records ended by CR LF (a bare LF is taken too).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvorin {

struct CsvRecord {
    // The line of the file on which the record starts, counted from 1.
    int Line = 0;
    std::vector<std::string> Fields;
};

struct CsvTable {
    std::vector<std::string> Header;
    // The records after the header; empty lines are no records.
    std::vector<CsvRecord> Records;
};

struct CsvReading {
    std::optional<CsvTable> Table;
    // Why the text is no such table, as one line: the line of the file and what is wrong.
    std::string Problem;
};

// Reads the whole text. A UTF-8 byte-order mark before the header is skipped. The text is no
// table when it holds no header, a NUL byte or bytes that are not UTF-8, a quote inside a field
// that does not start with one, a quoted field that is not closed, or text after its closing
// quote. Records with another number of fields than the header are kept as they stand: the
// caller reports them by line.
CsvReading ReadCsv(std::string_view text);

} // namespace kelvorin
