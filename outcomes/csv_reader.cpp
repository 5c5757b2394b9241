/*
 * Turns a whole CSV text into a header row and records with their line numbers, or into a message
 * saying why it cannot. ReadCsv drops a byte order mark and refuses NUL bytes and ill-formed UTF-8
 * before a Reader parses the rest in one pass. Read takes one record at a time from Record, which
 * hands quoted fields to QuotedField; all three share one read position and line counter. A
 * failing step leaves its message in problem_ and returns false, and Read then gives up the whole
 * table.
 */
#include "outcomes/csv_reader.h"

#include <cstddef>
#include <cstdint>

namespace kelvorin {

namespace {

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF):
// words from a file that is not are not shown back to the user as if they were text.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t low = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        }
        if (byte >= 0xC2 && byte <= 0xDF) {
            length = 2;
            low = 0x80;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            length = 3;
            low = 0x800;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            length = 4;
            low = 0x10000;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        // Keeps the lead byte's payload bits: for length 2 the mask is 0x1F, so C3 A9 gives 3,
        // then (3 << 6) | 0x29 = 0xE9.
        std::uint32_t code = byte & (0xFFu >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below 0x800, and F4
        // 90 80 80 to 0x110000.
        if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string AtLine(int line, std::string_view what) {
    return "line " + std::to_string(line) + ": " + std::string(what);
}

class Reader {
public:
    explicit Reader(std::string_view text)
        : text_(text) {}

    CsvReading Read() {
        CsvTable table;
        bool header = true;
        while (at_ < text_.size()) {
            // Taken before Record moves line_ on, so a record with line breaks inside quotes
            // carries the line it starts on.
            const int line = line_;
            std::vector<std::string> fields;
            if (!Record(fields)) {
                return {std::nullopt, problem_};
            }
            // An empty line and a line holding just "" both give one empty field; quotedOnly_
            // tells them apart, and the second is kept as a record.
            if (fields.size() == 1 && fields[0].empty() && !quotedOnly_) {
                continue; // an empty line
            }
            if (header) {
                table.Header = std::move(fields);
                header = false;
            } else {
                table.Records.push_back({line, std::move(fields)});
            }
        }
        if (header) {
            return {std::nullopt, "no header row: the file is empty"};
        }
        return {std::move(table), {}};
    }

private:
    // One record up to and including its line end, or the end of the text.
    bool Record(std::vector<std::string>& fields) {
        quotedOnly_ = false;
        for (;;) {
            std::string field;
            bool quoted = false;
            if (at_ < text_.size() && text_[at_] == '"') {
                quoted = true;
                if (!QuotedField(field)) {
                    return false;
                }
            } else {
                while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\n' &&
                       text_[at_] != '\r') {
                    if (text_[at_] == '"') {
                        problem_ = AtLine(line_, "a quote inside a field that is not quoted");
                        return false;
                    }
                    field += text_[at_++];
                }
            }
            // Tested before the push, so it holds only while a quoted field is the record's sole
            // one; a second field clears it.
            quotedOnly_ = quoted && fields.empty();
            fields.push_back(std::move(field));
            // The last record needs no line end. After a trailing comma the loop runs once more,
            // so "a," ends as two fields, the second empty.
            if (at_ == text_.size()) {
                return true;
            }
            const char next = text_[at_];
            if (next == ',') {
                ++at_;
                continue;
            }
            if (next == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') {
                at_ += 2;
            } else if (next == '\n') {
                ++at_;
            } else {
                problem_ = AtLine(line_, next == '\r' ? "a carriage return without a line feed"
                                                      : "text after a closing quote");
                return false;
            }
            ++line_;
            return true;
        }
    }

    bool QuotedField(std::string& field) {
        // line_ may move on inside the quotes, so an unclosed field is reported where it opened.
        const int opened = line_;
        ++at_;
        for (;;) {
            if (at_ == text_.size()) {
                problem_ = AtLine(opened, "a quoted field that is never closed");
                return false;
            }
            const char c = text_[at_++];
            if (c == '"') {
                // A doubled quote stands for one: "a""b" reads as a"b.
                if (at_ < text_.size() && text_[at_] == '"') {
                    field += '"';
                    ++at_;
                    continue;
                }
                return true;
            }
            if (c == '\n') {
                ++line_;
            }
            field += c;
        }
    }

    // A view, not a copy: the text must outlive the Reader.
    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
    bool quotedOnly_ = false;
    std::string problem_;
};

} // namespace

CsvReading ReadCsv(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    // NUL is valid UTF-8, so IsUtf8 would let it pass.
    if (text.find('\0') != std::string_view::npos) {
        return {std::nullopt, "it holds NUL bytes: not a text file"};
    }
    if (!IsUtf8(text)) {
        return {std::nullopt, "it is not UTF-8 text"};
    }
    return Reader(text).Read();
}

} // namespace kelvorin
