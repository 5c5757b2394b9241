#include "base/control_characters.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvorin {
namespace {

using namespace std::string_literals;

struct ControlCase {
    const char* name;
    std::string text;
    std::string written;
};

class BlankControlCharactersTest : public testing::TestWithParam<ControlCase> {};

TEST_P(BlankControlCharactersTest, WritesEachControlCharacterAsOneBlank) {
    EXPECT_EQ(BlankControlCharacters(GetParam().text), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BlankControlCharactersTest,
    testing::Values(
        ControlCase{"Empty", "", ""}, ControlCase{"PlainText", "Ivanov 22,50", "Ivanov 22,50"},
        ControlCase{"LineEnds", "a\r\nb\rc\nd", "a  b c d"},
        ControlCase{"NulTabVerticalTabFormFeedEscape", "A\0B\tC\vD\fE\033F"s, "A B C D E F"},
        ControlCase{"OnlyNuls", "\0\0\0"s, "   "},
        ControlCase{"LastC0ControlAndFirstPrintable", "\x1f\x20", "  "},
        ControlCase{"TildeStaysDeleteGoes", "~\x7f", "~ "},
        ControlCase{"FirstAndLastC1Control", "\u0080\u009f", "  "},
        ControlCase{"NextLine", "X\u0085Y", "X Y"},
        ControlCase{"LineAndParagraphSeparators", "a\u2028b\u2029c", "a b c"},
        ControlCase{"NeighbourOfTheSeparatorsStays", "\u2027", "\u2027"},
        // The rest of Unicode's invisible format characters take no part in the
        // order of a line: joiners, the zero-width space, the word joiner.
        ControlCase{"JoinersAndZeroWidthSpaceStay", "\u200b\u200c\u200d", "\u200b\u200c\u200d"},
        ControlCase{"NeighboursOfTheIsolatesStay", "\u2060\u2065\u206a", "\u2060\u2065\u206a"},
        ControlCase{"ArabicLettersAndPunctuationStay", "\u0627\u061b\u061d\u0645",
                    "\u0627\u061b\u061d\u0645"},
        ControlCase{"NarrowNoBreakSpaceStays", "\u202f", "\u202f"},
        ControlCase{"NoBreakSpaceStays", "a\u00a0b", "a\u00a0b"},
        // Their last bytes are those of U+0085 and U+2028.
        ControlCase{"CyrillicXStays", "\u0445", "\u0445"},
        ControlCase{"LetterEndingInA8Stays", "\u0128\u2328", "\u0128\u2328"},
        ControlCase{"EmojiStays", "\U0001F600", "\U0001F600"},
        ControlCase{"StrayContinuationBytesStay", "\x85\xa8\xa9", "\x85\xa8\xa9"},
        ControlCase{"TruncatedSequencesAtTheEndStay", "\xe2\x80", "\xe2\x80"},
        ControlCase{"LoneLeadByteAtTheEndStays", "a\xc2", "a\xc2"},
        ControlCase{"LeadByteBeforeAControlKeepsTheControlBlanked", "\xc2\n", "\xc2 "}),
    CaseName());

// The characters that set the direction of the text after them, or of a part of it:
// each one would let a viewer show a record's values in another order than they were
// written, so each is written as a blank wherever it stands.
struct FormatCase {
    const char* name;
    std::string character;
};

class BlankBidirectionalFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(BlankBidirectionalFormatTest, WritesItAsOneBlank) {
    const std::string& format = GetParam().character;
    EXPECT_EQ(BlankControlCharacters("IOL: " + format + "22,50"), "IOL:  22,50");
    EXPECT_EQ(BlankControlCharacters(format + format), "  ");
    EXPECT_EQ(BlankControlCharacters("\u0645" + format), "\u0645 ");
}

INSTANTIATE_TEST_SUITE_P(Characters, BlankBidirectionalFormatTest,
                         testing::Values(FormatCase{"ArabicLetterMark", "\u061c"},
                                         FormatCase{"LeftToRightMark", "\u200e"},
                                         FormatCase{"RightToLeftMark", "\u200f"},
                                         FormatCase{"LeftToRightEmbedding", "\u202a"},
                                         FormatCase{"RightToLeftEmbedding", "\u202b"},
                                         FormatCase{"PopDirectionalFormatting", "\u202c"},
                                         FormatCase{"LeftToRightOverride", "\u202d"},
                                         FormatCase{"RightToLeftOverride", "\u202e"},
                                         FormatCase{"LeftToRightIsolate", "\u2066"},
                                         FormatCase{"RightToLeftIsolate", "\u2067"},
                                         FormatCase{"FirstStrongIsolate", "\u2068"},
                                         FormatCase{"PopDirectionalIsolate", "\u2069"}),
                         CaseName());

// UTF-8 of a code point, written out here independently of the code under test.
std::string Utf8(char32_t codePoint) {
    const auto byte = [](unsigned value) { return static_cast<char>(value); };
    if (codePoint < 0x80) {
        return {byte(codePoint)};
    }
    if (codePoint < 0x800) {
        return {byte(0xC0 | (codePoint >> 6)), byte(0x80 | (codePoint & 0x3F))};
    }
    if (codePoint < 0x10000) {
        return {byte(0xE0 | (codePoint >> 12)), byte(0x80 | ((codePoint >> 6) & 0x3F)),
                byte(0x80 | (codePoint & 0x3F))};
    }
    return {byte(0xF0 | (codePoint >> 18)), byte(0x80 | ((codePoint >> 12) & 0x3F)),
            byte(0x80 | ((codePoint >> 6) & 0x3F)), byte(0x80 | (codePoint & 0x3F))};
}

// Unicode's Cc characters, its two separators and its Bidi_Control characters.
bool IsBlanked(char32_t codePoint) {
    return codePoint <= 0x1F || (codePoint >= 0x7F && codePoint <= 0x9F) || codePoint == 0x2028 ||
           codePoint == 0x2029 || codePoint == 0x061C || codePoint == 0x200E ||
           codePoint == 0x200F || (codePoint >= 0x202A && codePoint <= 0x202E) ||
           (codePoint >= 0x2066 && codePoint <= 0x2069);
}

// Every Unicode scalar value, between two letters: a control or format character becomes
// one blank, every other character stays byte for byte.
TEST(BlankControlCharactersTest, EveryCharacterOfUnicode) {
    int wrong = 0;
    for (char32_t codePoint = 0; codePoint <= 0x10FFFF && wrong < 10; ++codePoint) {
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            continue;
        }
        const std::string text = "a" + Utf8(codePoint) + "b";
        const std::string expected = IsBlanked(codePoint) ? "a b" : text;
        if (BlankControlCharacters(text) != expected) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned long>(codePoint);
            ++wrong;
        }
    }
}

} // namespace
} // namespace kelvorin
