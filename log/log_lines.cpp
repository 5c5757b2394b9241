#include "log/log_lines.h"

#include <cerrno>
#include <string>

#include <unistd.h>

namespace kelvorin {

namespace {

constexpr std::size_t kChunk = 1 << 20;

std::string_view WithoutLineEnd(std::string_view text) {
    return text.ends_with('\r') ? text.substr(0, text.size() - 1) : text;
}

} // namespace

int ForEachLine(int descriptor, const LineVisitor& line, const ReadingWatch& reading) {
    std::string buffer;
    std::size_t number = 0;
    // The bytes of a line that began in an earlier chunk stay at the start of buffer.
    std::size_t kept = 0;
    // The rest of an overlong line, already handed on, is read past up to its line end.
    bool skipping = false;
    while (true) {
        buffer.resize(kept + kChunk);
        if (reading) {
            reading(true);
        }
        const ssize_t got = ::read(descriptor, buffer.data() + kept, kChunk);
        const int error = errno;
        if (reading) {
            reading(false);
        }
        errno = error;
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return errno;
        }
        if (got == 0) {
            break;
        }
        const std::string_view bytes(buffer.data(), kept + static_cast<std::size_t>(got));
        std::size_t begin = 0;
        for (std::size_t end = bytes.find('\n', kept); end != std::string_view::npos;
             end = bytes.find('\n', begin)) {
            if (!skipping) {
                line(WithoutLineEnd(bytes.substr(begin, end - begin)).substr(0, kLongestLine),
                     ++number);
            }
            skipping = false;
            begin = end + 1;
        }
        kept = bytes.size() - begin;
        if (skipping) {
            kept = 0;
            begin = bytes.size();
        } else if (kept > kLongestLine + 1) {
            // Longer than the longest line even without a CR LF still to come.
            line(bytes.substr(begin, kLongestLine), ++number);
            skipping = true;
            kept = 0;
            begin = bytes.size();
        }
        buffer.erase(0, begin);
    }
    if (kept > 0 && !skipping) {
        // No line end follows: a CR at its very end belongs to the line.
        line(std::string_view(buffer.data(), kept), ++number);
    }
    return 0;
}

} // namespace kelvorin
