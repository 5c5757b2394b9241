#pragma once

// A print server of the test's own on a Unix socket: it answers the first requests it is
// sent as a CUPS server without printers would, then misbehaves as told, on every
// connection. Every misbehaviour is bounded: the server stops by itself when its time is
// up, and when it is destroyed.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvorin::test {

class FakePrintServer {
public:
    enum class Then {
        // One byte every 0.2 s of an answer whose header never ends: never silent for as
        // long as libcups waits before it asks whether to go on.
        Trickle,
        // 3 MB of random bytes in an answer that looks like one.
        Garble,
        // The first half of a proper answer, then the connection is closed.
        CloseMidAnswer,
    };

    FakePrintServer(std::string socketPath, int answered, Then then,
                    std::chrono::seconds lasts = std::chrono::seconds(30));
    ~FakePrintServer();
    FakePrintServer(const FakePrintServer&) = delete;
    FakePrintServer& operator=(const FakePrintServer&) = delete;

    bool Listening() const { return listener_ >= 0; }
    // Requests read so far, answered or not.
    int Requests() const { return requests_.load(); }

private:
    void Accept();
    void Serve(int connection);
    // Waits until the connection can be read or its time is up; false then.
    bool Readable(int connection);
    // Sends bytes, one every 0.2 s when slowly; false once the client or the server's time
    // is gone.
    bool Send(int connection, const std::string& bytes, bool slowly = false);

    std::string path_;
    const int answered_;
    const Then then_;
    const std::chrono::steady_clock::time_point ends_;
    int listener_ = -1;
    std::atomic<bool> started_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// A loopback port that refuses connections: bound, never listening. Pointing libcups's
// IPP_PORT at it keeps a test from reaching a print server that this machine may run.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int Port() const { return port_; }

private:
    int socket_;
    int port_ = 0;
};

} // namespace kelvorin::test
