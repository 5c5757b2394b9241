#pragma once

// Bounds the whole of each request to the print server, not only its silences: libcups
// asks whether to go on waiting only after a quarter of a second without a byte, so a
// server that sends one byte every fifth of a second is never asked about and holds a
// request for as long as it likes. A thread of the watch's own shuts down the socket of a
// request whose time is up, which ends every wait of libcups on it at once; Interrupt does
// the same to every request under way and to every one watched afterwards.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace kelvorin {

class SocketWatch {
public:
    using Clock = std::chrono::steady_clock;

    SocketWatch();
    // Forgets every socket watched; none is shut down.
    ~SocketWatch();
    SocketWatch(const SocketWatch&) = delete;
    SocketWatch& operator=(const SocketWatch&) = delete;

    // Watches the socket open on fd until deadline, for owner, in place of what owner had
    // watched before; sets cut once it has shut the socket down. The socket itself is
    // watched, through a descriptor of the watch's own, so that no other file is touched
    // if libcups closes fd and the number is given to another file meanwhile.
    void Watch(const void* owner, int fd, Clock::time_point deadline, std::atomic<bool>* cut);

    // Stops watching owner's socket. Once it returns the watch never touches it again.
    void Forget(const void* owner);

    // Shuts every socket watched down now, and every one watched later at once: the
    // program is ending. Safe to call from any thread.
    void Interrupt();
    bool Interrupted() const { return interrupted_.load(); }

private:
    struct Watched {
        int fd;
        Clock::time_point deadline;
        std::atomic<bool>* cut;
    };

    void Run();
    // With mutex_ held.
    static void Cut(Watched& watched);

    std::atomic<bool> interrupted_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<const void*, Watched> watched_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kelvorin
