#pragma once

// The lines of the results log, read in pieces of a fixed size however long the log is.

#include <cstddef>
#include <functional>
#include <string_view>

namespace kelvorin {

// The longest line handed on whole. A record is a few hundred bytes; a longer line is handed
// on by its first kLongestLine bytes and the rest of it skipped, so that a log into which
// someone wrote gigabytes without a line end cannot exhaust the memory.
inline constexpr std::size_t kLongestLine = 1 << 20;

// Calls line(text, number) for every line of the open file, in order, numbered from 1: the
// text without its line end (LF, or CR LF). A last line without a line end is a line too; an
// empty file has none. Reads with the file's own position from where it stands. Returns 0, or
// the errno of the read that failed (the lines before it have been handed on).
//
// reading, where given, is called with true before each read of the file and with false
// after it, so that a caller can put a deadline on reads from a file server that stopped
// answering, and on nothing else.
using LineVisitor = std::function<void(std::string_view text, std::size_t number)>;
using ReadingWatch = std::function<void(bool reading)>;
int ForEachLine(int descriptor, const LineVisitor& line, const ReadingWatch& reading = {});

} // namespace kelvorin
