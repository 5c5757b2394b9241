// The date separator that a short date pattern has: what the window takes from the locale's
// pattern and what reading a record back takes from the date form that names the pattern.

#include "log/date_pattern.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvorin {
namespace {

struct SeparatorCase {
    const char* name;
    std::string pattern;
    std::string separator;
};

class SeparatorOfPatternTest : public testing::TestWithParam<SeparatorCase> {};

TEST_P(SeparatorOfPatternTest, IsTheFirstCharacterThatIsNoLetterQuoteOrMark) {
    EXPECT_EQ(SeparatorOfPattern(GetParam().pattern), GetParam().separator);
}

// The short patterns of locales Qt knows, and what stands around their separators.
INSTANTIATE_TEST_SUITE_P(
    Patterns, SeparatorOfPatternTest,
    testing::Values(SeparatorCase{"American", "M/d/yy", "/"},
                    SeparatorCase{"German", "dd.MM.yy", "."},
                    SeparatorCase{"Swedish", "yyyy-MM-dd", "-"},
                    SeparatorCase{"Hungarian", "y. MM. dd.", "."},
                    SeparatorCase{"NoSeparator", "yyyyMMdd", "/"}, SeparatorCase{"Empty", "", "/"},
                    SeparatorCase{"QuotesSkipped", "'\"'d'-'M", "-"},
                    SeparatorCase{"MultiByteSeparator", "d\u00B7M\u00B7y", "\u00B7"},
                    // Right-to-left patterns put an invisible mark beside the separator to keep the
                    // digits in order: U+200F (Arabic), U+200E, U+061C (the Arabic letter mark).
                    SeparatorCase{"RightToLeftMark", "d\u200F/M\u200F/yyyy", "/"},
                    SeparatorCase{"LeftToRightMark", "\u200Ed.M.yyyy", "."},
                    SeparatorCase{"ArabicLetterMark", "d\u061C-M\u061C-y", "-"}),
    CaseName());

} // namespace
} // namespace kelvorin
