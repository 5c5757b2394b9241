/*
 * Turns a CSV table into checked eyes in whole units. ReadOutcomeRows first maps the known columns
 * to their places in the header and gives up on the whole table if one it needs is missing or a
 * known one is doubled. After that a fault costs only its own row: a record ends either in Eyes
 * or, with the first reason found, in LeftOut. Number cells pass through ReadNumber, which keeps
 * decimals as scaled integers so that no value is rounded, and cell text quoted in a reason passes
 * through Printable.
 */
#include "outcomes/outcome_rows.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

namespace kelvorin {

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Changes only ASCII letters, whatever the locale, so the bytes of other UTF-8 characters stay as
// they are.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// A decimal number as the export writes it: an optional sign where allowed, digits, a period
// and decimals; no exponent, no thousands separator, no decimal comma.
struct NumberRule {
    int IntegerDigits; // at most
    int Decimals;      // at most
    bool Signed;
};

// Value is 0 whenever Problem is set, so a caller must look at Problem to tell a fault from a real
// zero.
struct Scaled {
    std::int64_t Value = 0; // in units of 10^-Decimals
    std::string Problem;    // empty when read
};

// Walks the text once, gathering integer and decimal digits into one integer, then pads with zeros
// up to the rule's decimals: "43.5" under kKeratometry gathers 435 and is padded to 4350. The
// digit limits are checked before a digit is added, which also keeps the value far inside 64 bits;
// leading zeros count towards them.
Scaled ReadNumber(std::string_view column, std::string_view cell, const NumberRule& rule) {
    const std::string_view text = Trimmed(cell);
    const std::string quoted = std::string(column) + " \"" + Printable(text) + "\"";
    if (text.empty()) {
        return {0, std::string(column) + " is missing"};
    }
    std::size_t at = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        if (!rule.Signed) {
            return {0, quoted + " is not a number without a sign"};
        }
        negative = text[0] == '-';
        at = 1;
    }
    std::int64_t value = 0;
    int integerDigits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        if (++integerDigits > rule.IntegerDigits) {
            return {0, quoted + " has more than " + std::to_string(rule.IntegerDigits) +
                           " digits before the point"};
        }
        value = value * 10 + (text[at++] - '0');
    }
    int decimals = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (++decimals > rule.Decimals) {
                return {0,
                        quoted + " has more than " + std::to_string(rule.Decimals) + " decimals"};
            }
            value = value * 10 + (text[at++] - '0');
        }
    }
    // Catches what the loops stopped at, such as the comma of "23,5", and text without a digit,
    // such as "-" or ".".
    if (at != text.size() || (integerDigits == 0 && decimals == 0)) {
        return {0, quoted + " is not a number (digits with a period)"};
    }
    for (int d = decimals; d < rule.Decimals; ++d) {
        value *= 10;
    }
    return {negative ? -value : value, {}};
}

// What the window's fields hold: K and the axial length "99,99", the A-constant "999,99".
constexpr NumberRule kKeratometry{2, 2, false};
constexpr NumberRule kAxialLength{2, 2, false};
constexpr NumberRule kAConstant{3, 2, false};
// A lens power within 99 D either way, in hundredths.
constexpr NumberRule kLensPower{3, 2, true};
// Checked after reading, because three integer digits alone would let 999.99 through.
constexpr std::int64_t kLargestLensPower = 9900;
// Refractions to a ten-thousandth of a dioptre; the spherical equivalent within 30 D.
constexpr NumberRule kRefraction{3, 4, true};
constexpr std::int64_t kLargestRefraction = 30'000'000; // micro-dioptres
// Takes a refraction from the units kRefraction reads to millionths: -0.875 D is read as -8750 and
// becomes -875000.
constexpr std::int64_t kMicroPerTenThousandth = 100;

// The order is that of kColumnNames, since an enumerator serves as index into it and into where; a
// new column goes into both at the same place.
enum Column { K1, K2, AxialLength, AConstant, Iol, Refraction, Sphere, Cylinder, Name, Eye, Lens };
constexpr std::array<std::string_view, 11> kColumnNames = {
    "k1",     "k2",       "axial_length", "a_constant", "iol", "refraction",
    "sphere", "cylinder", "name",         "eye",        "lens"};

} // namespace

std::string Printable(std::string_view text) {
    constexpr std::size_t kLongest = 40;
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the cut
        // falls before the 41st character and not inside one.
        if ((byte & 0xC0) != 0x80 && ++characters > kLongest) {
            return shown + "...";
        }
        shown += byte < 0x20 || byte == 0x7F ? '?' : text[i];
    }
    return shown;
}

OutcomeReading ReadOutcomeRows(const CsvTable& table) {
    std::array<std::optional<std::size_t>, kColumnNames.size()> where{};
    for (std::size_t index = 0; index < table.Header.size(); ++index) {
        const std::string name = Lower(Trimmed(table.Header[index]));
        const auto known = std::find(kColumnNames.begin(), kColumnNames.end(), name);
        if (known == kColumnNames.end()) {
            continue; // other columns, such as the export's line, date and status
        }
        // slot refers into where, so the assignment below records the column; a slot already
        // filled means a second column of that name.
        auto& slot = where[static_cast<std::size_t>(known - kColumnNames.begin())];
        if (slot) {
            return {std::nullopt, "the column " + name + " is named twice in the header"};
        }
        slot = index;
    }
    std::string missing;
    for (const Column column : {K1, K2, AxialLength, AConstant, Iol}) {
        if (!where[column]) {
            missing += (missing.empty() ? "" : ", ") + std::string(kColumnNames[column]);
        }
    }
    // A refraction column wins over sphere and cylinder when a file has them all.
    const bool refraction = where[Refraction].has_value();
    if (!refraction && !(where[Sphere] && where[Cylinder])) {
        missing +=
            (missing.empty() ? "" : ", ") + std::string("refraction (or sphere and cylinder)");
    }
    if (!missing.empty()) {
        return {std::nullopt, "the header has no column " + missing};
    }

    OutcomeRows rows;
    rows.HasLens = where[Lens].has_value();
    rows.HasPatients = where[Name] && where[Eye];
    rows.RowsRead = table.Records.size();
    for (const CsvRecord& record : table.Records) {
        const auto leaveOut = [&](std::string why) {
            rows.LeftOut.push_back({record.Line, std::move(why)});
        };
        // cell indexes Fields by header position, so a row of another length has to be turned away
        // first.
        if (record.Fields.size() != table.Header.size()) {
            leaveOut(std::to_string(record.Fields.size()) + " fields where the header has " +
                     std::to_string(table.Header.size()));
            continue;
        }
        // An absent optional column reads as empty text.
        const auto cell = [&](Column column) -> std::string_view {
            return where[column] ? std::string_view(record.Fields[*where[column]]) : "";
        };
        std::string why;
        const auto number = [&](Column column, const NumberRule& rule) {
            const Scaled read = ReadNumber(kColumnNames[column], cell(column), rule);
            // Keeps the first problem; the row goes on with 0 until the test of why further down
            // discards it.
            if (!read.Problem.empty() && why.empty()) {
                why = read.Problem;
            }
            return read.Value;
        };
        OperatedEye eye;
        eye.Line = record.Line;
        eye.K1 = static_cast<int>(number(K1, kKeratometry));
        eye.K2 = static_cast<int>(number(K2, kKeratometry));
        eye.AxialLength = static_cast<int>(number(AxialLength, kAxialLength));
        eye.AConstant = static_cast<int>(number(AConstant, kAConstant));
        const std::int64_t iol = number(Iol, kLensPower);
        std::int64_t found = 0;
        if (refraction) {
            found = number(Refraction, kRefraction) * kMicroPerTenThousandth;
        } else {
            const std::int64_t sphere = number(Sphere, kRefraction) * kMicroPerTenThousandth;
            // Sphere -0.50 and cylinder -0.75 give -500000 - 750000 / 2 = -875000; the halving is
            // exact because the scaled cylinder is a multiple of 100.
            found = sphere + number(Cylinder, kRefraction) * kMicroPerTenThousandth / 2;
        }
        // The range checks ask why.empty() first: an axial length that could not be read is 0
        // here, and "outside 10.00 to 40.00" would replace the real reason.
        if (why.empty() && (eye.AxialLength < 1000 || eye.AxialLength > 4000)) {
            why = "axial_length \"" + Printable(Trimmed(cell(AxialLength))) +
                  "\" is outside 10.00 to 40.00 mm, the lengths Calc takes";
        }
        if (why.empty() && std::llabs(iol) > kLargestLensPower) {
            why = "iol \"" + Printable(Trimmed(cell(Iol))) + "\" is beyond 99 D either way";
        }
        if (why.empty() && std::llabs(found) > kLargestRefraction) {
            why = refraction ? "refraction \"" + Printable(Trimmed(cell(Refraction))) + "\""
                             : std::string("the spherical equivalent of sphere and cylinder");
            why += " is beyond 30 D either way";
        }
        const std::string side(Trimmed(cell(Eye)));
        if (why.empty() && !side.empty() && side != "OD" && side != "OS") {
            why = "eye \"" + Printable(side) + "\" is neither OD nor OS";
        }
        const std::string lens(Trimmed(cell(Lens)));
        if (why.empty() && rows.HasLens && lens.empty()) {
            why = "lens is missing: a constant belongs to a lens model";
        }
        if (!why.empty()) {
            leaveOut(std::move(why));
            continue;
        }
        // Past the checks iol lies within 9900 either way, so the narrowing loses nothing.
        eye.Iol = static_cast<int>(iol);
        eye.Refraction = found;
        eye.Name = std::string(Trimmed(cell(Name)));
        eye.Side = side;
        eye.Lens = lens;
        rows.Eyes.push_back(std::move(eye));
    }
    return {std::move(rows), {}};
}

} // namespace kelvorin
