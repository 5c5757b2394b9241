#pragma once

// Reading a line of the results log back into the fields of the record it holds. The log
// is shared: besides whole records it may hold pieces of records that a failed save left
// where the file could not be cut back, and lines that people or other programs wrote.

#include <string_view>

namespace kelvorin {

enum class LogLineKind {
    Record,      // a whole record, as Save writes it
    Piece,       // the beginning of a record that breaks off before its end
    HandWritten, // the labels of a record, but not where Save puts them
    Foreign,     // anything else that is not empty
    Empty,
};

// The fields of a record, as they stand in the line; for other lines all but Kind empty.
struct LogLineFields {
    LogLineKind Kind = LogLineKind::Foreign;
    std::string_view DateText;
    std::string_view Name; // the name field of 25 characters, padding included
    std::string_view Eye;
    std::string_view K1;
    std::string_view K2;
    std::string_view L;
    std::string_view A;
    std::string_view LensTableRow;
};

// Reads one line, without its line end. A record is found by its fixed middle: the eye ("OD"
// or "OS") between the 25-character name field and "  K1=", then the four field texts at
// their widths and "  IOL: "; the date text is what stands before the name field, the lens
// table row what follows "IOL: ". Widths count characters (code points), as Save writes them.
LogLineFields ReadLogLine(std::string_view line);

// The name field without the blanks that pad it to 25 characters; leading and inner blanks
// stay.
std::string_view NameWithoutPadding(std::string_view nameField);

} // namespace kelvorin
