#include "base/sha256.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <gcrypt.h>
#include <unistd.h>

namespace kelvorin {

namespace {

// libgcrypt is already in every Kelvorin process (Qt's D-Bus support brings it through
// libsystemd), so taking SHA-256 from it costs the window's start-up nothing; its digest uses
// the processor's SHA and vector instructions where there are any.
bool UsableGcrypt() {
    static const bool usable = [] {
        if (gcry_check_version(GCRYPT_VERSION) == nullptr) {
            return false;
        }
        // Digests need no secure memory; saying so keeps the library from warning on stderr.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    return usable;
}

struct DigestCloser {
    void operator()(gcry_md_hd_t digest) const { gcry_md_close(digest); }
};
using Digest = std::unique_ptr<std::remove_pointer_t<gcry_md_hd_t>, DigestCloser>;

Digest OpenDigest() {
    gcry_md_hd_t digest = nullptr;
    if (!UsableGcrypt() || gcry_md_open(&digest, GCRY_MD_SHA256, 0) != 0) {
        return nullptr;
    }
    return Digest(digest);
}

std::string Hex(const unsigned char* digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (int i = 0; i < 32; ++i) {
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 0xf];
    }
    return text;
}

constexpr const char* kNoDigest = "SHA-256 is not available from libgcrypt";

} // namespace

std::string Sha256Hex(std::string_view bytes) {
    std::array<unsigned char, 32> digest{};
    if (!UsableGcrypt()) {
        return {};
    }
    gcry_md_hash_buffer(GCRY_MD_SHA256, digest.data(), bytes.data(), bytes.size());
    return Hex(digest.data());
}

std::optional<std::string> FileSha256Hex(const std::filesystem::path& file, std::string* error) {
    // Without blocking: a name that stands for a pipe or a device must not hang the check.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        *error = std::strerror(errno);
        return std::nullopt;
    }
    std::optional<std::string> digest = DescriptorSha256Hex(fd, error);
    close(fd);
    return digest;
}

std::optional<std::string> DescriptorSha256Hex(int fd, std::string* error) {
    Digest digest = OpenDigest();
    if (!digest) {
        *error = kNoDigest;
        return std::nullopt;
    }
    std::array<unsigned char, 65536> buffer{};
    off_t offset = 0;
    for (;;) {
        const ssize_t got = pread(fd, buffer.data(), buffer.size(), offset);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            *error = std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        gcry_md_write(digest.get(), buffer.data(), static_cast<std::size_t>(got));
        offset += got;
    }
    return Hex(gcry_md_read(digest.get(), GCRY_MD_SHA256));
}

} // namespace kelvorin
