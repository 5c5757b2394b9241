/*
 * Computes SHA-256 piece by piece: input is gathered into 64-byte blocks, each block is mixed into
 * eight 32-bit state words, and the words are written out as hex after padding. A string goes in
 * with one Add; a file is opened and then read through its descriptor in pieces of 64 KiB, so its
 * size does not change the memory used. Hex pads through Add and so alters the state, which means
 * each hasher gives one digest only.
 */
#include "base/sha256.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace kelvorin {

namespace {

// Written here rather than taken from a library: the digest is needed only by --verify and by
// the check of the printing module at the first print, and no digest library is one that
// every Qt start loads on both releases (Debian 13's libsystemd no longer brings libgcrypt),
// so linking one would add its libraries to every start of the window.

constexpr std::array<std::uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31: at 0 the left shift would be by the full 32 bits, which is
// undefined.
constexpr std::uint32_t RotateRight(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

class Sha256 {
public:
    void Add(const unsigned char* data, std::size_t size) {
        length_ += size;
        while (size > 0) {
            // Takes no more than the block has room for: with 60 bytes held and 10 arriving, 4
            // complete the block and the other 6 start the next.
            const std::size_t take = std::min(size, block_.size() - filled_);
            std::memcpy(block_.data() + filled_, data, take);
            filled_ += take;
            data += take;
            size -= take;
            if (filled_ == block_.size()) {
                Compress();
                filled_ = 0;
            }
        }
    }

    std::string Hex() {
        // Taken before the padding, because Add counts padding bytes in length_ too.
        const std::uint64_t bits = length_ * 8;
        const unsigned char one = 0x80;
        Add(&one, 1);
        const unsigned char zero = 0;
        // Zeros run until 8 bytes of a block remain for the length. After a 3-byte text and its
        // 0x80 that takes 52 zeros; after 60 bytes, 3 zeros fill the block and 56 more go into a
        // new one.
        while (filled_ != 56) {
            Add(&zero, 1);
        }
        std::array<unsigned char, 8> size{};
        for (int i = 0; i < 8; ++i) {
            // Most significant byte first: a 3-byte text is 24 bits, stored as seven zero bytes
            // and then 24.
            size[static_cast<std::size_t>(i)] = static_cast<unsigned char>(bits >> (56 - 8 * i));
        }
        Add(size.data(), size.size());
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string hex;
        for (const std::uint32_t word : state_) {
            for (int shift = 28; shift >= 0; shift -= 4) {
                hex += kDigits[(word >> shift) & 0xf];
            }
        }
        return hex;
    }

private:
    void Compress() {
        std::array<std::uint32_t, 64> w{};
        for (std::size_t i = 0; i < 16; ++i) {
            // Built by shifts, so the word is the same on machines of either byte order.
            w[i] = static_cast<std::uint32_t>(block_[4 * i]) << 24 |
                   static_cast<std::uint32_t>(block_[4 * i + 1]) << 16 |
                   static_cast<std::uint32_t>(block_[4 * i + 2]) << 8 |
                   static_cast<std::uint32_t>(block_[4 * i + 3]);
        }
        for (std::size_t i = 16; i < 64; ++i) {
            const std::uint32_t s0 =
                RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 =
                RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        // These are copies: state_ keeps its values from before the block, which are added back
        // after the rounds.
        auto [a, b, c, d, e, f, g, h] = state_;
        for (std::size_t i = 0; i < 64; ++i) {
            const std::uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
            const std::uint32_t choice = (e & f) ^ (~e & g);
            const std::uint32_t t1 = h + s1 + choice + kRoundConstants[i] + w[i];
            const std::uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
            const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
            const std::uint32_t t2 = s0 + majority;
            // The order matters: moving from h up to a lets each word take its neighbour's old
            // value before that is overwritten.
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        const std::array<std::uint32_t, 8> add = {a, b, c, d, e, f, g, h};
        for (std::size_t i = 0; i < state_.size(); ++i) {
            state_[i] += add[i];
        }
    }

    std::array<std::uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                           0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<unsigned char, 64> block_{};
    // Bytes waiting in block_; below 64 whenever Add returns, since a full block is compressed at
    // once.
    std::size_t filled_ = 0;
    std::uint64_t length_ = 0;
};

} // namespace

std::string Sha256Hex(std::string_view bytes) {
    Sha256 hash;
    hash.Add(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return hash.Hex();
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
    Sha256 hash;
    std::array<unsigned char, 65536> buffer{};
    off_t offset = 0;
    for (;;) {
        // pread leaves the descriptor's own offset alone, so the position is kept here. A short
        // read is not the end, only 0 is; a pipe has no offsets and comes back as an error.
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
        hash.Add(buffer.data(), static_cast<std::size_t>(got));
        offset += got;
    }
    return hash.Hex();
}

} // namespace kelvorin
