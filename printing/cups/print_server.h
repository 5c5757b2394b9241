#pragma once

// A connection to the print server that the CUPS settings choose, on which every request
// is bounded as a whole, and the one question that both Print and the installation check
// ask of it through this code: which printer is the default, and how it stands.

#include "base/print_server_setting.h"
#include "printing/cups/socket_watch.h"
#include "printing/printing_module.h"

#include <cups/cups.h>

#include <atomic>
#include <chrono>
#include <string>

namespace kelvorin {

// How long one request may wait for the print server's answer. A server on this machine
// or the clinic's network answers in milliseconds; one that has not answered in this time
// is taken as gone, and the user hears of it within seconds instead of minutes.
inline constexpr std::chrono::seconds kAnswerWithin{4};

// How a request is held to its time; libcups and the socket watch both see it.
struct WaitLimit {
    SocketWatch* watch = nullptr;
    const void* owner = nullptr;
    // The socket watched, as libcups last had it.
    int fd = -1;
    SocketWatch::Clock::time_point deadline;
    // Set by the watch once it has shut the socket down.
    std::atomic<bool> cut{false};
    // Set once a wait has given up: the server did not answer in time.
    bool gaveUp = false;
};

// A connection to the print server on which every request is bounded as a whole. With no
// server named in the settings, this machine's own is tried on its socket, then on
// localhost, as libcups would.
class Connection {
public:
    Connection(SocketWatch& watch, const PrintServerPlaces& places);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Connected() const { return http_ != nullptr; }

    // Whether the settings name the server; if not, one that cannot be reached means that
    // this machine runs none.
    bool Named() const { return named_; }

    // The server connected to: the one named, this machine's socket or localhost.
    const std::string& Host() const { return host_; }

    // The connection for the next request, which has kAnswerWithin to be answered in full.
    http_t* Step();

    // No connection, or a request that the server left unanswered or answered too slowly.
    bool ServerSilent() const { return http_ == nullptr || limit_.gaveUp || limit_.cut.load(); }

private:
    WaitLimit limit_;
    http_t* http_ = nullptr;
    bool named_ = false;
    std::string host_;
};

// Whether an IPP status says that the request was done.
bool Succeeded(ipp_status_t status);

// The default printer of the server that places choose, and how it stands.
DefaultPrinterAnswer AskDefaultPrinter(SocketWatch& watch, const PrintServerPlaces& places);

} // namespace kelvorin
