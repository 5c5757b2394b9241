#pragma once

// SHA-256 (FIPS 180-4) of a byte string or a file, written as 64 lower-case hex digits, the
// form of sha256sum and of CMake's file(SHA256).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvorin {

std::string Sha256Hex(std::string_view bytes);

// The file's digest, read to its end; nothing when it cannot be opened or read, with the
// system's reason in *error.
std::optional<std::string> FileSha256Hex(const std::filesystem::path& file, std::string* error);

// The digest of the file open on fd, read from its first byte to its end whatever the
// descriptor's offset; the descriptor stays open. Nothing when it cannot be read, with the
// system's reason in *error.
std::optional<std::string> DescriptorSha256Hex(int fd, std::string* error);

} // namespace kelvorin
