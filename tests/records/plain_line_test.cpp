/*
 * Checks how PlainLine makes a line fit to show on a terminal. Control characters, bidirectional
 * controls, the line separator and bytes that are not valid UTF-8 come out as question marks,
 * while other text, Cyrillic included, passes unchanged. Whole strings are compared, so a
 * character dropped instead of replaced fails too.
 */
#include "records/plain_line.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

namespace kelvorin {
namespace {

struct PlainCase {
    const char* name;
    std::string line;
    std::string shown;
};

class PlainLineTest : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainLineTest, ShowsNothingATerminalWouldObey) {
    EXPECT_EQ(PlainLine(GetParam().line), GetParam().shown);
}

// A well-formed character gives one question mark however many bytes it takes: C2 9B is the single
// character U+009B. Ill-formed bytes are replaced one by one, so the overlong pair C0 AF gives
// two. Of an escape sequence only the control bytes go, and [2J stays as visible text. Literals
// are split where a hex digit follows a hex escape, which would otherwise take it in.
INSTANTIATE_TEST_SUITE_P(
    Lines, PlainLineTest,
    testing::Values(PlainCase{"RecordAsItStands", "2027-01-03  Иванов  OD  K1=43,00",
                              "2027-01-03  Иванов  OD  K1=43,00"},
                    PlainCase{"EscapeSequence", "Ivanov\x1b[2J\x1b]0;title\x07",
                              "Ivanov?[2J?]0;title?"},
                    PlainCase{"CarriageReturn", "Ivanov\rPetrov", "Ivanov?Petrov"},
                    PlainCase{"C1Control",
                              "a\xc2\x9b"
                              "31mb",
                              "a?31mb"},
                    PlainCase{"RightToLeftOverride",
                              "OD \xe2\x80\xae"
                              "04,32",
                              "OD ?04,32"},
                    PlainCase{"Isolates", "\xe2\x81\xa6x\xe2\x81\xa9", "?x?"},
                    PlainCase{"ArabicLetterMark",
                              "\xd8\x9c"
                              "1",
                              "?1"},
                    PlainCase{"LineSeparator",
                              "a\xe2\x80\xa8"
                              "b",
                              "a?b"},
                    PlainCase{"ZeroWidthJoinerStays",
                              "a\xe2\x80\x8d"
                              "b",
                              "a\xe2\x80\x8d"
                              "b"},
                    // A lone byte 0x9B is the control sequence introducer of an 8-bit
                    // terminal.
                    PlainCase{"LoneC1Byte",
                              "a\x9b"
                              "2Jb",
                              "a?2Jb"},
                    PlainCase{"CutCharacter", "Müller\xc3", "Müller?"},
                    PlainCase{"OverlongSlash",
                              "a\xc0\xaf"
                              "b",
                              "a??b"}),
    CaseName());

} // namespace
} // namespace kelvorin
