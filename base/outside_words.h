#pragma once

// Words that the program did not write and shows to the user: a print server's messages,
// printer names, file names, the system's error texts. Anyone who can answer on the print
// server's socket, or name a file, chooses them; a message shows them as plain text on one
// line, in the order they were written, and never so long that the box hides the rest.

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvorin {

// The most characters of outside words that a message shows.
inline constexpr std::size_t kOutsideWordsWidth = 200;

// The UTF-8 words with their control and bidirectional format characters written as blanks
// (BlankControlCharacters), cut to their first kOutsideWordsWidth - 1 characters and an
// ellipsis "…" when they are longer than kOutsideWordsWidth. Markup stays the characters it
// is. Words already made so stay as they are.
std::string OutsideWords(std::string_view words);

} // namespace kelvorin
