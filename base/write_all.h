#pragma once

// Writing a whole text to a file, a pipe or a socket. A write may take only part of the
// bytes (a signal, a pipe's room, a file size limit) or be interrupted before it takes any;
// the rest follows in the next one. The save, the command's output files and the children
// that report through a pipe all write this way, and a failed write says how far it came.

#include <cstddef>
#include <functional>
#include <string_view>

#include <sys/types.h>

namespace kelvorin {

// A call that behaves as write(2): returns the number of bytes taken, or -1 with errno set.
// A seam, so that the save can write through its own calls and a test can make a write fail.
using WriteCall = std::function<ssize_t(int descriptor, const char* bytes, std::size_t count)>;

struct [[nodiscard]] WriteOutcome {
    // The bytes that reached the descriptor, from the start of the text; all of it when Error
    // is 0.
    std::size_t Written = 0;
    // 0, or the errno of the write that failed. A write that takes nothing and gives no reason
    // is ENOSPC: a regular file or a device does that only when it has no room for more.
    int Error = 0;
};

// Writes all of text to descriptor with write(2).
WriteOutcome WriteAll(int descriptor, std::string_view text);

// The same through the given call.
WriteOutcome WriteAll(int descriptor, std::string_view text, const WriteCall& write);

} // namespace kelvorin
