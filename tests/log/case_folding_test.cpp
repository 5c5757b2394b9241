#include "log/case_folding.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

namespace kelvorin {
namespace {

struct FoldingCase {
    const char* name;
    std::string one;
    std::string other;
};

class CaseFoldingTest : public testing::TestWithParam<FoldingCase> {};

TEST_P(CaseFoldingTest, FoldsBothToOneText) {
    EXPECT_EQ(CaseFolded(GetParam().one), CaseFolded(GetParam().other));
}

// Pairs that only full case folding, not a letter-by-letter lower case, makes equal, in
// scripts of one, two, three and four bytes.
INSTANTIATE_TEST_SUITE_P(Scripts, CaseFoldingTest,
                         testing::Values(FoldingCase{"Ascii", "IVANOV", "ivanov"},
                                         FoldingCase{"Latin", "MÜLLER ÉLODIE", "müller élodie"},
                                         FoldingCase{"SharpS", "STRASSE", "straße"},
                                         FoldingCase{"CapitalSharpS", "STRAẞE", "strasse"},
                                         FoldingCase{"GreekFinalSigma", "ΟΔΥΣΣΕΥΣ", "οδυσσευς"},
                                         FoldingCase{"Cyrillic", "ИВАНОВ ЁЖИК", "иванов ёжик"},
                                         FoldingCase{"Armenian", "ԱՐԱՄ", "արամ"},
                                         FoldingCase{"ArmenianLigature", "և", "եւ"},
                                         FoldingCase{"Georgian", "ᲡᲝᲤᲝ", "სოფო"},
                                         FoldingCase{"CherokeeLowerToUpper", "ꭰꭱ", "ᎠᎡ"},
                                         FoldingCase{"FullWidthLatin", "ＩＶＡＮ", "ｉｖａｎ"},
                                         FoldingCase{"Deseret", "𐐀𐐁", "𐐨𐐩"},
                                         FoldingCase{"Adlam", "𞤀", "𞤢"}),
                         CaseName());

TEST(CaseFolding, KeepsWhatHasNoCase) {
    EXPECT_EQ(CaseFolded("王小明 محمد 123"), "王小明 محمد 123");
    // Bytes that are no UTF-8 character stay as they are.
    EXPECT_EQ(CaseFolded("A\xff\xc3"), "a\xff\xc3");
    EXPECT_EQ(CaseFolded("\xed\xa0\x80"), "\xed\xa0\x80");
}

TEST(CaseFolding, DotlessAndDottedIStayApart) {
    // Without a Turkish rule: İ folds to i and a combining dot, ı stays itself.
    EXPECT_EQ(CaseFolded("İ"), "i\xcc\x87");
    EXPECT_NE(CaseFolded("ı"), CaseFolded("I"));
}

} // namespace
} // namespace kelvorin
