// The printer check against print servers that cannot answer: none at all, one named that
// does not answer, one that takes the connection but never replies, and one whose answer
// cannot be read; and with a printing module that cannot be loaded. A real server's printers are in
// printer_check_test.sh. Every case points the CUPS settings and the machine's own print server at
// places of its own, so that a print server running on this machine changes nothing.

#include "verify/printer_check.h"

#include "tests/support/environment_setting.h"
#include "tests/support/fake_print_server.h"
#include "tests/support/named_case.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelvorin {
namespace {

// The CUPS settings of a case: CUPS_SERVER as given, client configurations only where the
// case writes them, the IPP port of localhost refusing, and the machine's own socket
// in the case's folder.
struct Places {
    explicit Places(const std::optional<std::string>& server)
        : server_("CUPS_SERVER", server)
        , home_("HOME", folder.Path().string())
        , root_("CUPS_SERVERROOT", folder.Path().string())
        , port_("IPP_PORT", std::to_string(refusing.Port())) {
        places = PrintServerPlaces::OfThisProcess();
        places.localSocket = (folder / "local.sock").string();
    }
    TemporaryFolder folder;
    test::RefusingPort refusing;
    PrintServerPlaces places;

private:
    // The check's child reads them.
    test::EnvironmentSetting server_;
    test::EnvironmentSetting home_;
    test::EnvironmentSetting root_;
    test::EnvironmentSetting port_;
};

// What the child is given where the test is not about the wait: the installed check's five
// seconds are too few for a child under the sanitizers on a busy machine, reading 3 MB of noise.
constexpr std::chrono::milliseconds kWait(30000);

// The printing module of this build, in its folder.
PrintingModulePlace BuiltModule() {
    return {KELVORIN_PRINTING_MODULE_DIR, kBuiltPrintingModule};
}

TEST(CheckPrinter, NoPrintServerAnywhereIsNoDefaultPrinterAndOnlyAWarning) {
    const Places settings(std::nullopt);
    const CheckLine line = CheckPrinter(BuiltModule(), kWait, settings.places);
    EXPECT_EQ(line.Result, Verdict::Warn);
    EXPECT_EQ(line.Finding, "no default printer: no print server is set up for this machine, and "
                            "none answers at " +
                                settings.places.localSocket + " or on localhost port " +
                                std::to_string(settings.refusing.Port()));
}

// With none named, the machine's own server on its socket is asked, as libcups does.
TEST(CheckPrinter, TheMachinesOwnServerIsAskedWhenNoneIsNamed) {
    const Places settings(std::nullopt);
    const test::FakePrintServer local(settings.places.localSocket, 10,
                                      test::FakePrintServer::Then::CloseMidAnswer);
    ASSERT_TRUE(local.Listening());
    const CheckLine line = CheckPrinter(BuiltModule(), kWait, settings.places);
    EXPECT_EQ(line.Result, Verdict::Warn);
    EXPECT_EQ(line.Finding,
              "no default printer is set (print server " + settings.places.localSocket + ")");
}

// Named by each of CUPS's settings and not answering: Print says the server cannot be
// reached, and so does the check.
struct NamedCase {
    const char* name;
    bool inEnvironment;
    // Where the setting is written otherwise: the user's file or the system's.
    bool inUserFile;
};

class CheckPrinterNamedServer : public testing::TestWithParam<NamedCase> {};

TEST_P(CheckPrinterNamedServer, ThatDoesNotAnswerFails) {
    const NamedCase& row = GetParam();
    TemporaryFolder other;
    const std::string named = (other / "gone.sock").string();
    const Places settings(row.inEnvironment ? std::optional(named) : std::nullopt);
    if (!row.inEnvironment) {
        std::filesystem::create_directories(settings.folder / ".cups");
        settings.folder.Write(row.inUserFile ? ".cups/client.conf" : "client.conf",
                              "ServerName " + named + "\n");
    }
    const CheckLine line = CheckPrinter(BuiltModule(), kWait, settings.places);
    EXPECT_EQ(line.Result, Verdict::Fail);
    EXPECT_EQ(line.Finding, "the print server " + named + " cannot be reached: Print would fail");
}

INSTANTIATE_TEST_SUITE_P(Settings, CheckPrinterNamedServer,
                         testing::Values(NamedCase{"Environment", true, false},
                                         NamedCase{"UserClientConf", false, true},
                                         NamedCase{"SystemClientConf", false, false}),
                         CaseName());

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
    const Places settings(path);

    const CheckLine line =
        CheckPrinter(BuiltModule(), std::chrono::milliseconds(300), settings.places);
    close(listener);
    EXPECT_EQ(line.Result, Verdict::Fail);
    EXPECT_EQ(line.Finding, "the print server did not answer within 300 ms: Print would fail");
}

// An answer to the request for the default printer that cannot be read (random bytes, or
// cut off) is no statement that there is none: the check fails and names the server.
struct UnreadableCase {
    const char* name;
    test::FakePrintServer::Then then;
};

class CheckPrinterUnreadable : public testing::TestWithParam<UnreadableCase> {};

TEST_P(CheckPrinterUnreadable, AnswerFailsNamingTheServer) {
    TemporaryFolder folder;
    const std::string path = (folder / "cups.sock").string();
    const test::FakePrintServer server(path, 0, GetParam().then);
    ASSERT_TRUE(server.Listening());
    const Places settings(path);

    const CheckLine line = CheckPrinter(BuiltModule(), kWait, settings.places);
    EXPECT_EQ(line.Result, Verdict::Fail);
    EXPECT_EQ(line.Finding,
              "the print server " + path + " gave an answer that cannot be read: Print would fail");
    EXPECT_GE(server.Requests(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CheckPrinterUnreadable,
    testing::Values(UnreadableCase{"RandomBytes", test::FakePrintServer::Then::Garble},
                    UnreadableCase{"CutOff", test::FakePrintServer::Then::CloseMidAnswer}),
    CaseName());

// The check loads the module as Print does: one missing, or of another build, is what Print
// would meet, and is said in Print's own words.
struct ModuleCase {
    const char* name;
    // Whether the module is there at all; if so, with one byte changed.
    bool present;
    const char* reason;
};

class CheckPrinterModule : public testing::TestWithParam<ModuleCase> {};

TEST_P(CheckPrinterModule, ThatCannotBeLoadedFails) {
    const Places settings(std::nullopt);
    TemporaryFolder folder;
    const std::filesystem::path module = folder / kPrintingModuleFile;
    if (GetParam().present) {
        std::filesystem::copy_file(
            std::filesystem::path(KELVORIN_PRINTING_MODULE_DIR) / kPrintingModuleFile, module);
        std::fstream file(module, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(-100, std::ios::end);
        const char byte = static_cast<char>(file.get() ^ 0x01);
        file.seekp(-100, std::ios::end);
        file.put(byte);
    }

    const CheckLine line =
        CheckPrinter({folder.Path().string(), kBuiltPrintingModule}, kWait, settings.places);
    EXPECT_EQ(line.Result, Verdict::Fail);
    EXPECT_EQ(line.Finding, "the printing support could not be loaded: " + module.string() + " " +
                                GetParam().reason + ": Print cannot work");
}

INSTANTIATE_TEST_SUITE_P(Modules, CheckPrinterModule,
                         testing::Values(ModuleCase{"Missing", false, "is missing"},
                                         ModuleCase{
                                             "OfAnotherBuild", true,
                                             "is not the printing module built with this program"}),
                         CaseName());

} // namespace
} // namespace kelvorin
