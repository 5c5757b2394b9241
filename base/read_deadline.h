#pragma once

// A deadline on each read of the results log by a command. The log may lie on a file server
// that stops answering; a read from a hard mount then waits for ever, and nothing but ending
// the program ends the wait.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kelvorin {

class ReadDeadline {
public:
    // When one read takes longer than limit, says so on standard error, naming the log,
    // and ends the program with status.
    ReadDeadline(std::string log, std::chrono::milliseconds limit, int status);
    ~ReadDeadline();
    ReadDeadline(const ReadDeadline&) = delete;
    ReadDeadline& operator=(const ReadDeadline&) = delete;

    // Called with true before a read and false after it.
    void Reading(bool reading);

private:
    void Watch();

    std::string log_;
    std::chrono::milliseconds limit_;
    int status_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reading_ = false;
    bool done_ = false;
    std::chrono::steady_clock::time_point since_;
    std::thread watcher_;
};

} // namespace kelvorin
