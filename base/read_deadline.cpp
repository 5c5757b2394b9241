/*
 * Bounds each read by a watcher thread that sleeps until a read begins and then waits for its
 * start plus the limit. Reading() records the start or end and wakes the watcher; the mutex guards
 * the flags and start time they share. A read still under way at the limit ends the whole process,
 * while the destructor stops the watcher and joins it.
 */
#include "base/read_deadline.h"

#include <cstdio>
#include <cstdlib>

namespace kelvorin {

ReadDeadline::ReadDeadline(std::string log, std::chrono::milliseconds limit, int status)
    : log_(std::move(log))
    , limit_(limit)
    , status_(status)
    , watcher_([this] { Watch(); }) {}

ReadDeadline::~ReadDeadline() {
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    changed_.notify_one();
    watcher_.join();
}

void ReadDeadline::Reading(bool reading) {
    {
        const std::lock_guard lock(mutex_);
        reading_ = reading;
        since_ = std::chrono::steady_clock::now();
    }
    changed_.notify_one();
}

void ReadDeadline::Watch() {
    std::unique_lock lock(mutex_);
    while (!done_) {
        if (!reading_) {
            changed_.wait(lock);
            continue;
        }
        const auto giveUp = since_ + limit_;
        // The clock is checked against since_ again because the lock is free during the wait: a
        // read may have ended and another begun, which gets its full limit.
        if (changed_.wait_until(lock, giveUp) == std::cv_status::timeout && reading_ && !done_ &&
            std::chrono::steady_clock::now() >= since_ + limit_) {
            std::fprintf(stderr,
                         "kelvorin: cannot read the results log %s: it has not answered for "
                         "%lld seconds (a file server out of reach?)\n",
                         log_.c_str(),
                         static_cast<long long>(
                             std::chrono::duration_cast<std::chrono::seconds>(limit_).count()));
            std::fflush(stderr);
            // The reading thread is stuck in the kernel: only ending the process ends it.
            std::_Exit(status_);
        }
    }
}

} // namespace kelvorin
