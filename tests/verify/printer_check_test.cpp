// The printer check against print servers that cannot answer: none at all, and one that takes
// the connection but never replies. A real server's printers are in printer_check_test.sh.

#include "verify/printer_check.h"

#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelvorin {
namespace {

// CUPS_SERVER set for the lifetime of the object; the check's child reads it.
class PrintServer {
public:
    explicit PrintServer(const std::string& socket) { setenv("CUPS_SERVER", socket.c_str(), 1); }
    ~PrintServer() { unsetenv("CUPS_SERVER"); }
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;
};

TEST(CheckPrinter, NoServerIsNoDefaultPrinterAndOnlyAWarning) {
    TemporaryFolder folder;
    const PrintServer server((folder / "none.sock").string());
    const CheckLine line = CheckPrinter(std::chrono::milliseconds(5000));
    EXPECT_EQ(line.Result, Verdict::Warn);
    EXPECT_EQ(line.Finding,
              "no default printer: no print server answers at " + (folder / "none.sock").string());
}

// The connection is taken into the listening queue and never served.
TEST(CheckPrinter, AServerThatNeverAnswersFailsWhenTheWaitIsOver) {
    TemporaryFolder folder;
    const std::string path = (folder / "silent.sock").string();
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    const PrintServer server(path);

    const CheckLine line = CheckPrinter(std::chrono::milliseconds(300));
    close(listener);
    EXPECT_EQ(line.Result, Verdict::Fail);
    EXPECT_EQ(line.Finding, "the print server did not answer within 300 ms: Print would fail");
}

} // namespace
} // namespace kelvorin
