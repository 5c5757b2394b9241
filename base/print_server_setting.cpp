#include "base/print_server_setting.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

namespace kelvorin {

namespace {

// The socket CUPS's own server listens on in Debian's build.
constexpr const char* kLocalSocket = "/run/cups/cups.sock";

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The value of the file's last ServerName line that has one; nothing when there is none
// or the file cannot be read. A "#" starts a comment, as in every CUPS configuration
// file; directive names are matched in any case.
std::optional<std::string> ServerNameIn(const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    std::ifstream file(path);
    std::optional<std::string> found;
    std::string line;
    while (std::getline(file, line)) {
        std::string_view text = line;
        text = Trimmed(text.substr(0, text.find('#')));
        const std::size_t gap = text.find_first_of(" \t");
        const std::string name(text.substr(0, gap));
        if (gap == std::string_view::npos || strcasecmp(name.c_str(), "ServerName") != 0) {
            continue;
        }
        const std::string_view value = Trimmed(text.substr(gap));
        if (!value.empty()) {
            found = std::string(value);
        }
    }
    return found;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return home;
    }
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : std::string();
}

} // namespace

PrintServerPlaces PrintServerPlaces::OfThisProcess() {
    PrintServerPlaces places;
    if (const char* server = std::getenv("CUPS_SERVER"); server != nullptr) {
        places.environment = server;
    }
    const char* root = std::getenv("CUPS_SERVERROOT");
    places.systemClientConf = std::string(root != nullptr ? root : "/etc/cups") + "/client.conf";
    if (const std::string home = HomeFolder(); !home.empty()) {
        places.userClientConf = home + "/.cups/client.conf";
    }
    places.localSocket = kLocalSocket;
    return places;
}

std::optional<std::string> NamedPrintServer(const PrintServerPlaces& places) {
    if (places.environment) {
        return places.environment->empty() ? std::nullopt : places.environment;
    }
    if (std::optional<std::string> user = ServerNameIn(places.userClientConf)) {
        return user;
    }
    return ServerNameIn(places.systemClientConf);
}

} // namespace kelvorin
