/*
 * Answers requests on a Unix socket with a reply that lists no printers, and misbehaves once the
 * request count shared by all connections passes its limit. The constructor binds, listens and
 * starts an accepting thread, which gives each connection a thread of its own to read requests and
 * send replies. Their waits are short polls that end with the stop flag or the end time, so the
 * destructor can join them all. A separate class at the end holds a loopback port that refuses
 * connections.
 */
#include "tests/support/fake_print_server.h"

#include <netinet/in.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelvorin::test {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTrickleEvery = std::chrono::milliseconds(200);

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// An IPP answer "successful-ok" with only the attributes every answer carries: what a
// server without printers says to a request for its printers.
std::string EmptyAnswer(std::uint32_t requestId) {
    // Built from single characters because a string literal would end at its first zero byte.
    std::string body = {'\x02', '\x00', '\x00', '\x00'};
    // The client's own request id goes back to it, high byte first: 258 becomes the bytes 00 00 01
    // 02.
    for (int shift = 24; shift >= 0; shift -= 8) {
        body += static_cast<char>((requestId >> shift) & 0xff);
    }
    body += '\x01';
    // Name and value each follow their two-byte length, high byte first: the 18 characters of
    // "attributes-charset" are preceded by hexadecimal 00 12.
    const auto attribute = [&](char tag, const std::string& name, const std::string& value) {
        body += tag;
        body += static_cast<char>(name.size() >> 8);
        body += static_cast<char>(name.size() & 0xff);
        body += name;
        body += static_cast<char>(value.size() >> 8);
        body += static_cast<char>(value.size() & 0xff);
        body += value;
    };
    attribute('\x47', "attributes-charset", "utf-8");
    attribute('\x48', "attributes-natural-language", "en");
    body += '\x03';
    return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace

FakePrintServer::FakePrintServer(std::string socketPath, int answered, Then then,
                                 std::chrono::seconds lasts)
    : path_(std::move(socketPath))
    , answered_(answered)
    , then_(then)
    , ends_(Clock::now() + lasts) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for a closing zero, which the zeroed address supplies because
    // copy() adds none. On this early return listener_ stays -1, so Listening() is false and no
    // thread starts.
    if (path_.size() >= sizeof address.sun_path) {
        return;
    }
    path_.copy(address.sun_path, path_.size());
    // A socket file already at this path would make bind fail.
    unlink(path_.c_str());
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 ||
        bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0) {
        if (listener_ >= 0) {
            close(listener_);
        }
        listener_ = -1;
        return;
    }
    acceptor_ = std::thread([this] { Accept(); });
    // A test forks the check's child next. A thread still starting holds the sanitizers'
    // locks, and the child, which has none of this process's threads, would wait for them
    // for ever.
    started_.wait(false);
}

FakePrintServer::~FakePrintServer() {
    // The acceptor is joined first because it alone adds to connections_; after that the vector no
    // longer changes and can be walked without the mutex. The listener is closed last, when no
    // thread polls it any more.
    stopping_ = true;
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
    for (std::thread& connection : connections_) {
        connection.join();
    }
    if (listener_ >= 0) {
        close(listener_);
        unlink(path_.c_str());
    }
}

bool FakePrintServer::Readable(int connection) {
    while (!stopping_ && Clock::now() < ends_) {
        pollfd ready{connection, POLLIN, 0};
        // The 100 ms limit is how soon a waiting thread notices stopping_ or the end time.
        const int got = poll(&ready, 1, 100);
        // A connection closed by the client also counts as readable; the recv that follows then
        // returns 0 and ends Serve.
        if (got > 0) {
            return true;
        }
        if (got < 0 && errno != EINTR) {
            return false;
        }
    }
    return false;
}

void FakePrintServer::Accept() {
    started_ = true;
    started_.notify_one();
    while (Readable(listener_)) {
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        const std::lock_guard lock(mutex_);
        connections_.emplace_back([this, connection] {
            Serve(connection);
            close(connection);
        });
    }
}

bool FakePrintServer::Send(int connection, const std::string& bytes, bool slowly) {
    const std::size_t step = slowly ? 1 : 64 * 1024;
    for (std::size_t sent = 0; sent < bytes.size();) {
        pollfd ready{connection, POLLOUT, 0};
        if (stopping_ || Clock::now() >= ends_) {
            return false;
        }
        if (poll(&ready, 1, 100) <= 0) {
            continue;
        }
        // MSG_NOSIGNAL makes a vanished client an error here instead of a SIGPIPE that could end
        // the test process; MSG_DONTWAIT keeps a full buffer from blocking past the end time.
        const ssize_t n = send(connection, bytes.data() + sent, std::min(step, bytes.size() - sent),
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        // A partial write advances by what was taken, and EAGAIN or EINTR by nothing, so the loop
        // polls again and resumes at the same byte.
        sent += n > 0 ? static_cast<std::size_t>(n) : 0;
        if (slowly) {
            std::this_thread::sleep_for(kTrickleEvery);
        }
    }
    return true;
}

void FakePrintServer::Serve(int connection) {
    std::string received;
    const auto readMore = [&] {
        char buffer[4096];
        if (!Readable(connection)) {
            return false;
        }
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        received.append(buffer, static_cast<std::size_t>(n));
        return true;
    };
    for (;;) {
        std::size_t headerEnd;
        while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos) {
            if (!readMore()) {
                return;
            }
        }
        // Header names may come in any case, so the searches below run on a lower-case copy.
        const std::string header = Lower(received.substr(0, headerEnd));
        std::string body = received.substr(headerEnd + 4);
        // fetch_add returns the count before this request: with answered_ at 2, counts 0 and 1 are
        // answered and the third request leaves the loop, without waiting for the rest of its
        // body.
        const bool answer = requests_.fetch_add(1) < answered_;
        if (!answer) {
            break;
        }
        // Such a client may hold its body back until it is told to continue, and the wait for the
        // body below would then stall.
        if (header.find("expect: 100-continue") != std::string::npos &&
            !Send(connection, "HTTP/1.1 100 Continue\r\n\r\n")) {
            return;
        }
        // The request's body: by its length, or in chunks up to the last, empty one.
        std::optional<std::size_t> length;
        if (const std::size_t at = header.find("content-length:"); at != std::string::npos) {
            length = std::stoul(header.substr(at + 15));
        }
        const auto complete = [&] {
            return length ? body.size() >= *length : body.find("0\r\n\r\n") != std::string::npos;
        };
        while (!complete()) {
            // readMore appends to received, so only what lies beyond its former size is new to
            // body.
            const std::size_t before = received.size();
            if (!readMore()) {
                return;
            }
            body += received.substr(before);
        }
        std::string ipp = body;
        if (!length) {
            // In a chunked body the first chunk's size line stands before the IPP message and must
            // go before bytes are counted.
            ipp = body.substr(body.find("\r\n") + 2);
        }
        std::uint32_t requestId = 0;
        // The id occupies bytes 4 to 7 of the message, high byte first.
        for (std::size_t i = 4; i < 8 && i < ipp.size(); ++i) {
            requestId = (requestId << 8) | static_cast<unsigned char>(ipp[i]);
        }
        // Bytes beyond this body belong to the next request on the same connection; the 5 is the
        // length of the closing chunk's text.
        received = length ? body.substr(*length) : body.substr(body.find("0\r\n\r\n") + 5);
        if (!Send(connection, EmptyAnswer(requestId))) {
            return;
        }
    }

    switch (then_) {
    case Then::Trickle: {
        if (!Send(connection, "HTTP/1.1 200 OK\r\n", true)) {
            return;
        }
        // No blank line is sent, so the header stays open until Send fails: the client has gone,
        // the server is stopping or its time is up.
        while (Send(connection, "X-Trickle: 1\r\n", true)) {
        }
        return;
    }
    case Then::Garble: {
        // The fixed seed gives the same noise on every run.
        std::mt19937 random(24);
        std::string noise(3 * 1024 * 1024, '\0');
        for (char& byte : noise) {
            byte = static_cast<char>(random() & 0xff);
        }
        Send(connection, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                             std::to_string(noise.size()) + "\r\n\r\n" + noise);
        return;
    }
    case Then::CloseMidAnswer: {
        const std::string whole = EmptyAnswer(1);
        // The header still promises 72 body bytes but only 52 follow, so the answer breaks off
        // inside the second attribute's name.
        Send(connection, whole.substr(0, whole.size() - 20));
        return;
    }
    }
}

// Binding to port 0 lets the system choose a free port, which getsockname then reads back. The
// socket stays open to keep the port taken; if any call fails, Port() stays 0.
RefusingPort::RefusingPort()
    : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ >= 0 && bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port_ = ntohs(address.sin_port);
    }
}

RefusingPort::~RefusingPort() {
    if (socket_ >= 0) {
        ::close(socket_);
    }
}

} // namespace kelvorin::test
