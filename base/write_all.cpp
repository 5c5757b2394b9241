/*
 * Repeats the write call from the first byte not yet taken until the text is through or a call
 * fails. After 4 of 10 bytes, the next call is offered 6; an empty text makes no call at all.
 */
#include "base/write_all.h"

#include <cerrno>

#include <unistd.h>

namespace kelvorin {

WriteOutcome WriteAll(int descriptor, std::string_view text) {
    return WriteAll(descriptor, text, ::write);
}

WriteOutcome WriteAll(int descriptor, std::string_view text, const WriteCall& write) {
    WriteOutcome outcome;
    while (outcome.Written < text.size()) {
        const ssize_t taken =
            write(descriptor, text.data() + outcome.Written, text.size() - outcome.Written);
        if (taken < 0 && errno == EINTR) {
            continue;
        }
        if (taken <= 0) {
            outcome.Error = taken < 0 ? errno : ENOSPC;
            return outcome;
        }
        outcome.Written += static_cast<std::size_t>(taken);
    }
    return outcome;
}

} // namespace kelvorin
