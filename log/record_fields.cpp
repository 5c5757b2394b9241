#include "log/record_fields.h"

#include "log/utf8.h"

#include <array>
#include <cstddef>

namespace kelvorin {

namespace {

constexpr std::string_view kK1 = "  K1=";
constexpr std::size_t kNameWidth = 25;

// Where a record's part after the eye stands: a label, then a field text of a fixed number
// of characters; the lens table row after the last label takes the rest of the line.
struct Part {
    std::string_view Label;
    std::size_t Width;
};
constexpr std::array<Part, 5> kParts{
    {{"  K1=", 5}, {"  K2=", 5}, {"  L=", 5}, {"  A=", 6}, {"  IOL: ", 0}}};

enum class Match { Whole, Prefix, No };

// The byte length of the first `characters` characters of text, or npos when it has fewer.
std::size_t BytesOf(std::string_view text, std::size_t characters) {
    std::size_t counted = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (BeginsCharacter(text[at])) {
            if (counted == characters) {
                return at;
            }
            ++counted;
        }
    }
    return counted == characters ? text.size() : std::string_view::npos;
}

// The byte offset where the last `characters` characters of text begin, or npos.
std::size_t StartOfLast(std::string_view text, std::size_t characters) {
    std::size_t counted = 0;
    std::size_t at = text.size();
    while (counted < characters) {
        if (at == 0) {
            return std::string_view::npos;
        }
        --at;
        if (BeginsCharacter(text[at])) {
            ++counted;
        }
    }
    return at;
}

// Matches the parts from "  K1=" on; fills the field texts on a whole match.
Match MatchAfterEye(std::string_view rest, LogLineFields& fields) {
    std::array<std::string_view*, 5> texts{&fields.K1, &fields.K2, &fields.L, &fields.A,
                                           &fields.LensTableRow};
    for (std::size_t i = 0; i < kParts.size(); ++i) {
        const Part& part = kParts[i];
        if (!rest.starts_with(part.Label)) {
            return part.Label.starts_with(rest) ? Match::Prefix : Match::No;
        }
        rest.remove_prefix(part.Label.size());
        if (part.Width == 0) {
            *texts[i] = rest;
            return Match::Whole;
        }
        const std::size_t bytes = BytesOf(rest, part.Width);
        if (bytes == std::string_view::npos) {
            return Match::Prefix;
        }
        *texts[i] = rest.substr(0, bytes);
        rest.remove_prefix(bytes);
    }
    return Match::Whole;
}

bool IsEye(std::string_view text) {
    return text == "OD" || text == "OS";
}

// Whether before `at` stand the date text, two blanks, a name field, two blanks and the eye;
// fills those fields when they do.
bool MatchBeforeK1(std::string_view line, std::size_t at, LogLineFields& fields) {
    if (at < 2 || !IsEye(line.substr(at - 2, 2)) || at < 4 || line.substr(at - 4, 2) != "  ") {
        return false;
    }
    const std::string_view beforeBlanks = line.substr(0, at - 4);
    const std::size_t nameStart = StartOfLast(beforeBlanks, kNameWidth);
    if (nameStart == std::string_view::npos || nameStart < 2 ||
        line.substr(nameStart - 2, 2) != "  ") {
        return false;
    }
    fields.DateText = line.substr(0, nameStart - 2);
    fields.Name = line.substr(nameStart, at - 4 - nameStart);
    fields.Eye = line.substr(at - 2, 2);
    return true;
}

// A record cut off after its eye and before its K1 label was complete.
bool EndsAfterEye(std::string_view line) {
    for (std::size_t cut = 0; cut < kK1.size(); ++cut) {
        const std::string_view tail = kK1.substr(0, cut);
        if (!line.ends_with(tail)) {
            continue;
        }
        LogLineFields ignored;
        if (MatchBeforeK1(line, line.size() - tail.size(), ignored)) {
            return true;
        }
    }
    return false;
}

bool HasLabelsInOrder(std::string_view line) {
    std::size_t at = 0;
    for (const std::string_view label : {"K1=", "K2=", "L=", "A=", "IOL:"}) {
        at = line.find(label, at);
        if (at == std::string_view::npos) {
            return false;
        }
        at += label.size();
    }
    return true;
}

} // namespace

LogLineFields ReadLogLine(std::string_view line) {
    bool piece = false;
    for (std::size_t at = line.find(kK1); at != std::string_view::npos;
         at = line.find(kK1, at + 1)) {
        LogLineFields fields;
        if (!MatchBeforeK1(line, at, fields)) {
            continue;
        }
        const Match after = MatchAfterEye(line.substr(at), fields);
        if (after == Match::Whole) {
            fields.Kind = LogLineKind::Record;
            return fields;
        }
        piece = piece || after == Match::Prefix;
    }
    LogLineFields other;
    if (piece || EndsAfterEye(line)) {
        other.Kind = LogLineKind::Piece;
    } else if (line.empty()) {
        other.Kind = LogLineKind::Empty;
    } else if (HasLabelsInOrder(line)) {
        other.Kind = LogLineKind::HandWritten;
    } else {
        other.Kind = LogLineKind::Foreign;
    }
    return other;
}

std::string_view NameWithoutPadding(std::string_view nameField) {
    const std::size_t end = nameField.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : nameField.substr(0, end + 1);
}

} // namespace kelvorin
