#include "printing/cups/print_server.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include <unistd.h>

namespace kelvorin {

namespace {

using Clock = SocketWatch::Clock;

constexpr int kConnectWithinMs = 4000;
// After how long without a byte a wait looks whether its time is up or the program is
// ending. The socket watch ends a request that takes too long on the socket it knows; this
// look is what shows it the socket of a connection libcups made again within a request
// (after a server closed its end), so it is kept short enough to come between the bytes of
// a server that trickles them.
constexpr double kLookEverySeconds = 0.1;

// Called by libcups after each quarter of a second without a byte.
int KeepWaiting(http_t* http, void* data) {
    auto* limit = static_cast<WaitLimit*>(data);
    // libcups may have connected again within the request (a server that closes its end
    // after each answer): the new socket is the one to watch.
    if (const int fd = httpGetFd(http); fd != limit->fd) {
        limit->fd = fd;
        limit->watch->Watch(limit->owner, fd, limit->deadline, &limit->cut);
    }
    if (limit->watch->Interrupted() || limit->cut.load() || Clock::now() >= limit->deadline) {
        limit->gaveUp = true;
        return 0;
    }
    return 1;
}

// The print servers to try, in turn: the one the settings name, else those of this
// machine, which libcups would take in their place.
struct ServerChoice {
    std::vector<std::string> hosts;
    bool named = false;
};

ServerChoice ChooseServer(const PrintServerPlaces& places) {
    if (NamedPrintServer(places)) {
        return {{cupsServer()}, true};
    }
    ServerChoice choice;
    if (access(places.localSocket.c_str(), F_OK) == 0) {
        choice.hosts.push_back(places.localSocket);
    }
    choice.hosts.emplace_back("localhost");
    return choice;
}

struct DeleteMessage {
    void operator()(ipp_t* message) const { ippDelete(message); }
};
struct FreeDest {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};

// The server's default when cupsGetNamedDest found none: that call says "not found"
// whatever went wrong, so the server itself is asked, and an answer that cannot be read is
// not taken for "none".
DefaultPrinterAnswer NoDefaultDestination(Connection& server) {
    DefaultPrinterAnswer answer;
    answer.server = server.Host();
    const std::unique_ptr<ipp_t, DeleteMessage> reply(
        cupsDoRequest(server.Step(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
    if (!reply) {
        answer.finding = server.ServerSilent() ? DefaultPrinterAnswer::Finding::Silent
                                               : DefaultPrinterAnswer::Finding::Unreadable;
        return answer;
    }
    const ipp_status_t status = ippGetStatusCode(reply.get());
    if (status == IPP_STATUS_ERROR_NOT_FOUND || Succeeded(status)) {
        answer.finding = DefaultPrinterAnswer::Finding::NoDefault;
    } else {
        answer.finding = DefaultPrinterAnswer::Finding::Refused;
        const char* text = cupsLastErrorString();
        answer.serverText = text != nullptr ? text : "";
    }
    return answer;
}

} // namespace

Connection::Connection(SocketWatch& watch, const PrintServerPlaces& places) {
    limit_.watch = &watch;
    limit_.owner = this;
    if (watch.Interrupted()) {
        return;
    }
    const ServerChoice choice = ChooseServer(places);
    named_ = choice.named;
    for (const std::string& host : choice.hosts) {
        http_ = httpConnect2(host.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             kConnectWithinMs, nullptr);
        if (http_ != nullptr) {
            host_ = host;
            httpSetTimeout(http_, kLookEverySeconds, KeepWaiting, &limit_);
            return;
        }
    }
}

Connection::~Connection() {
    limit_.watch->Forget(this);
    if (http_ != nullptr) {
        httpClose(http_);
    }
}

http_t* Connection::Step() {
    limit_.deadline = Clock::now() + kAnswerWithin;
    if (http_ != nullptr) {
        limit_.fd = httpGetFd(http_);
        limit_.watch->Watch(this, limit_.fd, limit_.deadline, &limit_.cut);
    }
    return http_;
}

bool Succeeded(ipp_status_t status) {
    return status < IPP_STATUS_REDIRECTION_OTHER_SITE;
}

DefaultPrinterAnswer AskDefaultPrinter(SocketWatch& watch, const PrintServerPlaces& places) {
    Connection server(watch, places);
    DefaultPrinterAnswer answer;
    if (!server.Connected()) {
        if (const std::optional<std::string> named = NamedPrintServer(places)) {
            answer.finding = DefaultPrinterAnswer::Finding::Unreachable;
            answer.server = *named;
        } else {
            answer.finding = DefaultPrinterAnswer::Finding::NoServer;
            answer.localSocket = places.localSocket;
            answer.port = ippPort();
        }
        return answer;
    }
    const std::unique_ptr<cups_dest_t, FreeDest> dest(
        cupsGetNamedDest(server.Step(), nullptr, nullptr));
    if (!dest && server.ServerSilent()) {
        answer.finding = DefaultPrinterAnswer::Finding::Silent;
        answer.server = server.Host();
        return answer;
    }
    if (!dest) {
        return NoDefaultDestination(server);
    }
    const auto option = [&](const char* name) {
        const char* value = cupsGetOption(name, dest->num_options, dest->options);
        return std::string(value != nullptr ? value : "");
    };
    answer.finding = DefaultPrinterAnswer::Finding::Printer;
    answer.server = server.Host();
    answer.printer = dest->name;
    answer.state = std::atoi(option("printer-state").c_str());
    const std::string accepting = option("printer-is-accepting-jobs");
    answer.accepting = accepting == "true" || accepting == "1";
    answer.serverText = option("printer-state-message");
    return answer;
}

} // namespace kelvorin
