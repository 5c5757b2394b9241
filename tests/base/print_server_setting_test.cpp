// Which print server the settings name, as the CUPS client library reads them (measured
// against libcups 2.4's cupsServer() with the same files and environment).

#include "base/print_server_setting.h"

#include "tests/support/named_case.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvorin {
namespace {

struct SettingCase {
    const char* name;
    std::optional<std::string> environment;
    // The files' contents; nothing where the file does not exist.
    std::optional<std::string> systemFile;
    std::optional<std::string> userFile;
    std::optional<std::string> named;
};

class NamedPrintServerTest : public testing::TestWithParam<SettingCase> {};

TEST_P(NamedPrintServerTest, ReadsTheSettingsAsCupsDoes) {
    const SettingCase& row = GetParam();
    TemporaryFolder folder;
    PrintServerPlaces places;
    places.environment = row.environment;
    places.systemClientConf = (folder / "client.conf").string();
    places.userClientConf = (folder / "user.conf").string();
    if (row.systemFile) {
        folder.Write("client.conf", *row.systemFile);
    }
    if (row.userFile) {
        folder.Write("user.conf", *row.userFile);
    }
    EXPECT_EQ(NamedPrintServer(places), row.named);
}

const std::string kOffice = "ServerName print.office\n";

INSTANTIATE_TEST_SUITE_P(
    Settings, NamedPrintServerTest,
    testing::Values(
        SettingCase{"NothingAnywhere", {}, {}, {}, {}},
        SettingCase{"FilesWithoutServerName", {}, "Encryption Never\n", "# ServerName x\n", {}},
        SettingCase{"SystemFile", {}, kOffice, {}, "print.office"},
        SettingCase{
            "UserFileOverSystemFile", {}, kOffice, "ServerName /run/mine.sock\n", "/run/mine.sock"},
        SettingCase{
            "UserLineWithoutValueLeavesTheSystemOne", {}, kOffice, "ServerName\n", "print.office"},
        SettingCase{"LastLineOfAFileCounts", {}, "ServerName a\nServerName b:632\n", {}, "b:632"},
        SettingCase{
            "AnyCaseBlanksAndComment", {}, "  servername \t lab:99  # the lab\n", {}, "lab:99"},
        SettingCase{"EnvironmentOverFiles", "/tmp/test.sock", kOffice, kOffice, "/tmp/test.sock"},
        // Set to nothing, CUPS_SERVER names no server, whatever the files say.
        SettingCase{"EmptyEnvironmentOverFiles", "", kOffice, kOffice, {}}),
    CaseName());

} // namespace
} // namespace kelvorin
