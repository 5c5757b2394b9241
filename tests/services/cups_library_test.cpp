// Opening libcups at the first print: the system's library with every function the print
// queue calls, and the reason when a library cannot serve.

#include "services/cups_library.h"
#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvorin::test {
namespace {

TEST(CupsLibraryTest, SystemLibraryOpensWithEveryFunction) {
    std::string error;
    const CupsLibrary* cups = SystemCups(error);
    ASSERT_NE(cups, nullptr) << error;
#define KELVORIN_EXPECT_FOUND(name) EXPECT_NE(cups->name, nullptr) << #name;
    KELVORIN_CUPS_FUNCTIONS(KELVORIN_EXPECT_FOUND)
#undef KELVORIN_EXPECT_FOUND
    // Called through the table, a function answers as libcups does.
    EXPECT_GT(cups->ippPort(), 0);
    ASSERT_NE(cups->cupsUser(), nullptr);
    EXPECT_STRNE(cups->cupsUser(), "");
}

struct UnusableLibrary {
    const char* name;
    const char* file;
    // What the reason must name.
    const char* named;
};

class UnusableLibraryTest : public testing::TestWithParam<UnusableLibrary> {};

TEST_P(UnusableLibraryTest, IsRefusedWithTheReason) {
    CupsLibrary library;
    std::string error;
    EXPECT_FALSE(OpenCupsLibrary(GetParam().file, library, error));
    EXPECT_NE(error.find(GetParam().named), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    , UnusableLibraryTest,
    testing::Values(UnusableLibrary{"missing", "libkelvorin-no-such-library.so.2",
                                    "libkelvorin-no-such-library.so.2"},
                    // A library that is there but is not libcups: the first function it
                    // lacks is named.
                    UnusableLibrary{"not_libcups", "libm.so.6", "cupsAddOption"}),
    CaseName());

} // namespace
} // namespace kelvorin::test
