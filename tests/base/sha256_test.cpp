#include "base/sha256.h"

#include "tests/support/named_case.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace kelvorin {
namespace {

struct DigestCase {
    const char* name;
    std::string bytes;
    const char* digest;
};

class Sha256Of : public testing::TestWithParam<DigestCase> {};

// The examples of FIPS 180-4 and NIST's test vectors, and lengths at the padding's edges
// (55, 56 and 64 bytes), whose digests sha256sum gives. A descriptor is hashed from its
// first byte wherever it stands, and left where it stood: the printing module's check
// hashes the file it then loads through the same descriptor.
TEST_P(Sha256Of, BytesAndTheSameBytesInAFileAndThroughItsDescriptor) {
    EXPECT_EQ(Sha256Hex(GetParam().bytes), GetParam().digest);
    TemporaryFolder folder;
    folder.Write("file", GetParam().bytes);
    std::string error;
    EXPECT_EQ(FileSha256Hex(folder / "file", &error), GetParam().digest) << error;

    const int fd = open((folder / "file").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const off_t middle = static_cast<off_t>(GetParam().bytes.size() / 2);
    ASSERT_EQ(lseek(fd, middle, SEEK_SET), middle);
    EXPECT_EQ(DescriptorSha256Hex(fd, &error), GetParam().digest) << error;
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), middle);
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, Sha256Of,
    testing::Values(
        DigestCase{"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        DigestCase{"Abc", "abc",
                   "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        DigestCase{"TwoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                   "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        DigestCase{"FiftyFiveBytes", std::string(55, 'a'),
                   "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        DigestCase{"FiftySixBytes", std::string(56, 'a'),
                   "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        DigestCase{"SixtyFourBytes", std::string(64, 'a'),
                   "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        DigestCase{"MillionBytes", std::string(1000000, 'a'),
                   "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}),
    CaseName());

TEST(FileSha256Hex, SaysWhyAFileCannotBeRead) {
    TemporaryFolder folder;
    std::string error;
    EXPECT_EQ(FileSha256Hex(folder / "missing", &error), std::nullopt);
    EXPECT_EQ(error, "No such file or directory");
}

} // namespace
} // namespace kelvorin
