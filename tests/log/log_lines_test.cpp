#include "log/log_lines.h"

#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace kelvorin {
namespace {

std::vector<std::pair<std::size_t, std::string>> LinesOf(const std::string& bytes) {
    const TemporaryFolder folder;
    folder.Write("Results.txt", bytes);
    const int descriptor = ::open((folder / "Results.txt").c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<std::pair<std::size_t, std::string>> lines;
    int reads = 0;
    EXPECT_EQ(ForEachLine(
                  descriptor,
                  [&](std::string_view text, std::size_t number) {
                      lines.emplace_back(number, std::string(text));
                  },
                  [&](bool reading) { reads += reading ? 1 : 0; }),
              0);
    EXPECT_GE(reads, 1);
    ::close(descriptor);
    return lines;
}

using Lines = std::vector<std::pair<std::size_t, std::string>>;

TEST(LogLines, EachLineWithoutItsLineEnd) {
    EXPECT_EQ(LinesOf(""), Lines{});
    EXPECT_EQ(LinesOf("a\r\nb\r\n"), (Lines{{1, "a"}, {2, "b"}}));
    EXPECT_EQ(LinesOf("a\nb\r\n\r\n"), (Lines{{1, "a"}, {2, "b"}, {3, ""}}));
    // A last line without its line end is a line; a CR there is part of it.
    EXPECT_EQ(LinesOf("a\r\npiece"), (Lines{{1, "a"}, {2, "piece"}}));
    EXPECT_EQ(LinesOf("a\r\npiece\r"), (Lines{{1, "a"}, {2, "piece\r"}}));
    // A CR inside a line is no line end.
    EXPECT_EQ(LinesOf("a\rb\r\n"), (Lines{{1, "a\rb"}}));
}

// Lines that cross the pieces the file is read in, one of them longer than a piece.
TEST(LogLines, LinesAcrossThePiecesTheFileIsReadIn) {
    std::string bytes;
    Lines expected;
    for (std::size_t i = 1; i <= 30000; ++i) {
        std::string line(i == 12345 ? kLongestLine - 1 : 90 + i % 17,
                         static_cast<char>('a' + i % 26));
        bytes += line + "\r\n";
        expected.emplace_back(i, std::move(line));
    }
    EXPECT_EQ(LinesOf(bytes), expected);
}

// Someone with write access appends gigabytes without a line end: the line is handed on by
// its beginning, the rest of it skipped, and memory stays bounded.
TEST(LogLines, OverlongLineHandedOnByItsBeginning) {
    const std::string overlong(3 * kLongestLine + 5, 'x');
    EXPECT_EQ(LinesOf("a\r\n" + overlong + "\r\nb\r\n"),
              (Lines{{1, "a"}, {2, overlong.substr(0, kLongestLine)}, {3, "b"}}));
    EXPECT_EQ(LinesOf("a\r\n" + overlong),
              (Lines{{1, "a"}, {2, overlong.substr(0, kLongestLine)}}));
    // The longest line whole, whichever of its bytes the pieces of reading end on.
    for (const std::size_t before : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
        const std::string longest(kLongestLine, 'y');
        EXPECT_EQ(LinesOf(std::string(before, 'a') + "\n" + longest + "\r\nb"),
                  (Lines{{1, std::string(before, 'a')}, {2, longest}, {3, "b"}}))
            << before;
    }
    // A first piece of reading that ends between the CR and the LF of a line.
    const std::string shorter(kLongestLine - 1, 'y');
    EXPECT_EQ(LinesOf(shorter + "\r\nb"), (Lines{{1, shorter}, {2, "b"}}));
}

} // namespace
} // namespace kelvorin
