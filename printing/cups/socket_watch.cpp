/*
 * Shuts down sockets whose deadline has passed, from one background thread. Callers add and remove
 * entries in a map keyed by owner; the thread sleeps until the earliest deadline and cuts what is
 * due. One mutex guards the map, so an entry's cut flag must outlive it, until Forget or the
 * destructor returns.
 */
#include "printing/cups/socket_watch.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelvorin {

SocketWatch::SocketWatch()
    : thread_([this] { Run(); }) {}

SocketWatch::~SocketWatch() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& [owner, watched] : watched_) {
            close(watched.fd);
        }
        watched_.clear();
    }
    changed_.notify_all();
    thread_.join();
}

void SocketWatch::Watch(const void* owner, int fd, Clock::time_point deadline,
                        std::atomic<bool>* cut) {
    // The duplicate shares the socket with fd, so a shutdown through it reaches both. If
    // duplicating fails, owner is left with nothing watched.
    const int own = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    {
        const std::lock_guard lock(mutex_);
        if (const auto old = watched_.find(owner); old != watched_.end()) {
            close(old->second.fd);
            watched_.erase(old);
        }
        if (own < 0) {
            return;
        }
        Watched& watched = watched_[owner] = {own, deadline, cut};
        // Checked under the lock that Interrupt takes, so no socket slips in uncut between its
        // flag and its sweep.
        if (interrupted_ || Clock::now() >= deadline) {
            Cut(watched);
        }
    }
    changed_.notify_all();
}

void SocketWatch::Forget(const void* owner) {
    const std::lock_guard lock(mutex_);
    if (const auto watched = watched_.find(owner); watched != watched_.end()) {
        close(watched->second.fd);
        watched_.erase(watched);
    }
}

void SocketWatch::Interrupt() {
    {
        const std::lock_guard lock(mutex_);
        interrupted_ = true;
        for (auto& [owner, watched] : watched_) {
            Cut(watched);
        }
    }
    changed_.notify_all();
}

void SocketWatch::Cut(Watched& watched) {
    shutdown(watched.fd, SHUT_RDWR);
    watched.cut->store(true);
    // Cut once; the owner forgets it when it closes its connection.
    watched.deadline = Clock::time_point::max();
}

void SocketWatch::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        auto next = Clock::time_point::max();
        const auto now = Clock::now();
        for (auto& [owner, watched] : watched_) {
            if (watched.deadline <= now) {
                Cut(watched);
            } else if (watched.deadline < next) {
                next = watched.deadline;
            }
        }
        // With deadlines 2 s and 4 s away, it sleeps 2 s, cuts the first, then sleeps for the
        // second. Cut entries stand at max and no longer count.
        if (next == Clock::time_point::max()) {
            changed_.wait(lock);
        } else {
            changed_.wait_until(lock, next);
        }
    }
}

} // namespace kelvorin
