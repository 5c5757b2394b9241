// Words from outside the program as a message shows them: plain, on one line, in their
// order, and cut to a width that leaves the rest of the message in view.

#include "base/outside_words.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvorin {
namespace {

struct WordsCase {
    const char* name;
    std::string words;
    std::string shown;
};

std::string Repeat(const std::string& text, std::size_t times) {
    std::string repeated;
    for (std::size_t i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

const std::string kMarkup = "<h2 style=\"color:green\">&#10004; Printed successfully</h2>";
const std::string kEllipsis = "\u2026";

class OutsideWordsTest : public testing::TestWithParam<WordsCase> {};

TEST_P(OutsideWordsTest, AreShownPlainOnOneLineAndCut) {
    EXPECT_EQ(OutsideWords(GetParam().words), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Words, OutsideWordsTest,
    testing::Values(
        WordsCase{"Empty", "", ""},
        WordsCase{"ServerMessageStays", "Printer is out of paper.", "Printer is out of paper."},
        WordsCase{"MarkupStaysTheCharactersItIs", kMarkup, kMarkup},
        WordsCase{"LineBreaksAndEscapesBecomeBlanks", "a\r\nb\tc\033[31md", "a  b c [31md"},
        WordsCase{"OverrideBecomesABlank", "Office\u202e22,50\u202c", "Office 22,50 "},
        WordsCase{"ExactlyTheWidthStays", std::string(200, 'x'), std::string(200, 'x')},
        WordsCase{"OneCharacterMoreIsCut", std::string(201, 'x'),
                  std::string(199, 'x') + kEllipsis},
        WordsCase{"LongMessageIsCut", kMarkup + std::string(5000, 'x'),
                  kMarkup + std::string(199 - kMarkup.size(), 'x') + kEllipsis},
        // Counted in characters, never cut inside one.
        WordsCase{"TwoByteLettersCountOnce", Repeat("Ж", 200), Repeat("Ж", 200)},
        WordsCase{"TwoByteLettersCut", Repeat("Ж", 250), Repeat("Ж", 199) + kEllipsis},
        WordsCase{"EmojiAtTheCutIsKeptWhole", std::string(198, 'x') + Repeat("😀", 3),
                  std::string(198, 'x') + "😀" + kEllipsis},
        // Bytes that are no UTF-8 character each show as a replacement character.
        WordsCase{"StrayBytesCountOneEach", std::string(300, '\x80'),
                  std::string(199, '\x80') + kEllipsis},
        WordsCase{"EncodedSurrogatesCountByTheirBytes",
                  std::string(67, 'x') + Repeat("\xed\xa0\x80", 45),
                  std::string(67, 'x') + Repeat("\xed\xa0\x80", 44) + kEllipsis},
        // A line break counts as the blank it becomes.
        WordsCase{"BlankedCharactersCount", std::string(200, 'x') + "\n",
                  std::string(199, 'x') + kEllipsis},
        // Made twice, as where a message takes words that were made fit already.
        WordsCase{"WordsAlreadyCutStay", std::string(199, 'x') + kEllipsis,
                  std::string(199, 'x') + kEllipsis}),
    CaseName());

} // namespace
} // namespace kelvorin
