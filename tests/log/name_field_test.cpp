/*
 * Checks that NameField25 turns a patient name of whatever length into exactly 25 characters,
 * padding with blanks on the right or cutting the tail. Each table row pairs a name with its
 * expected field, and one parameterized test compares the two byte for byte, so a blank too few or
 * too many fails.
 */
#include "log/name_field.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvorin {
namespace {

struct NameCase {
    const char* name;
    std::string patientName;
    std::string field;
};

// Parentheses matter here: in braces the count would be taken as a character.
std::string Blanks(std::size_t count) {
    return std::string(count, ' ');
}

// Takes a string rather than a char because a Cyrillic letter or an emoji spans several bytes.
// Zero times gives an empty string.
std::string Repeat(const std::string& text, std::size_t times) {
    std::string repeated;
    for (std::size_t i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

class NameField25Test : public testing::TestWithParam<NameCase> {};

TEST_P(NameField25Test, IsTwentyFiveCharactersOfTheName) {
    EXPECT_EQ(NameField25(GetParam().patientName), GetParam().field);
}

// One byte per letter, so substr, which counts bytes, also counts characters here.
const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"; // 40 letters

// Expected widths are counted in characters: "CyrillicCut" keeps 12 pairs plus one letter, 25 of
// 40; "MixedWidthsCut" keeps 20 + 5 of 26.
INSTANTIATE_TEST_SUITE_P(
    Names, NameField25Test,
    testing::Values(
        NameCase{"Empty", "", Blanks(25)}, NameCase{"Short", "Ivanov", "Ivanov" + Blanks(19)},
        NameCase{"TwentyFour", kAlphabet.substr(0, 24), kAlphabet.substr(0, 24) + " "},
        NameCase{"TwentyFive", kAlphabet.substr(0, 25), kAlphabet.substr(0, 25)},
        NameCase{"FortyCutToTwentyFive", kAlphabet, kAlphabet.substr(0, 25)},
        NameCase{"LeadingBlanksKept", "  Ivanov", "  Ivanov" + Blanks(17)},
        NameCase{"InnerAndTrailingBlanksKept", "Ivan  Ivanov ", "Ivan  Ivanov " + Blanks(12)},
        NameCase{"OnlyBlanks", Blanks(30), Blanks(25)},
        // Two-byte letters count once: 6 characters, 12 bytes.
        NameCase{"CyrillicPadded", "Иванов", "Иванов" + Blanks(19)},
        NameCase{"CyrillicCut", Repeat("Жё", 20), Repeat("Жё", 12) + "Ж"},
        NameCase{"AccentedLetter", "Müller-Lüdenscheidt", "Müller-Lüdenscheidt" + Blanks(6)},
        // A cut by bytes would end inside the emoji; by characters it is kept whole.
        NameCase{"EmojiAsTwentyFifthCharacter", kAlphabet.substr(0, 24) + "😀xyz",
                 kAlphabet.substr(0, 24) + "😀"},
        NameCase{"EmojiPastTwentyFive", kAlphabet.substr(0, 25) + "😀", kAlphabet.substr(0, 25)},
        NameCase{"FourByteCharactersPadded", Repeat("😀", 3), Repeat("😀", 3) + Blanks(22)},
        NameCase{"MixedWidthsCut", Repeat("é", 20) + Repeat("😀", 6),
                 Repeat("é", 20) + Repeat("😀", 5)}),
    CaseName());

} // namespace
} // namespace kelvorin
