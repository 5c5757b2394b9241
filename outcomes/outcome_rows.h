#pragma once

// The eyes of an outcomes file: the columns of the log's export (k1, k2, axial_length,
// a_constant, iol: the lens implanted) and the refraction found after surgery, each row checked
// against what the window's fields accept before it is used.

#include "outcomes/csv_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvorin {

// One operated eye, in exact units: what the window's fields hold in hundredths, the
// refraction in millionths of a dioptre (a sphere plus half a cylinder is exact in them).
struct OperatedEye {
    int Line = 0;
    std::string Name;            // trimmed; empty without a name column
    std::string Side;            // "OD", "OS", or empty
    std::string Lens;            // the lens model; empty without a lens column
    int K1 = 0;                  // 0.01 D
    int K2 = 0;                  // 0.01 D
    int AxialLength = 0;         // 0.01 mm
    int AConstant = 0;           // 0.01
    int Iol = 0;                 // 0.01 D, the power of the lens implanted
    std::int64_t Refraction = 0; // 0.000001 D, the spherical equivalent found
};

struct LeftOutRow {
    int Line = 0;
    std::string Why; // plain text, words from the file in quotes and made printable
};

struct OutcomeRows {
    std::vector<OperatedEye> Eyes;
    std::vector<LeftOutRow> LeftOut;
    bool HasLens = false;     // a lens column: the report is made per model
    bool HasPatients = false; // name and eye columns: both eyes of a patient can be told
    std::size_t RowsRead = 0;
};

// The eyes of table, or why the table is no outcomes file (a column missing or named twice),
// as one line.
struct OutcomeReading {
    std::optional<OutcomeRows> Rows;
    std::string Problem;
};

OutcomeReading ReadOutcomeRows(const CsvTable& table);

// Text from a file as one printable line: control characters become '?', and a long text is cut
// with "...", so that a row's fault is reported on one line whatever the row holds.
std::string Printable(std::string_view text);

} // namespace kelvorin
