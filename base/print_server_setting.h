#pragma once

// Whether this process has a print server named for it, read as the CUPS client library
// reads its settings: CUPS_SERVER in the environment, set even to nothing, decides alone;
// otherwise the last ServerName with a value in the system's client.conf (in CUPS's server
// root, CUPS_SERVERROOT or /etc/cups) and then the user's ~/.cups/client.conf. With none
// named, the library falls back to a print server on this machine, on its local socket or
// on the IPP port of localhost; finding none there means the machine has no print server
// at all, which differs from a named server that does not answer.

#include <optional>
#include <string>

namespace kelvorin {

// Where the settings are read; tests point every place at folders of their own.
struct PrintServerPlaces {
    // CUPS_SERVER, when it is set.
    std::optional<std::string> environment;
    // The system's client configuration, and the user's; an empty path is not read.
    std::string systemClientConf;
    std::string userClientConf;
    // The socket on which a print server of this machine listens unless told otherwise.
    std::string localSocket;

    // The places this process's CUPS client library reads.
    static PrintServerPlaces OfThisProcess();
};

// The print server named in the settings, as given there ("host", "host:port" or a
// socket's path); nothing when none is named.
std::optional<std::string> NamedPrintServer(const PrintServerPlaces& places);

} // namespace kelvorin
