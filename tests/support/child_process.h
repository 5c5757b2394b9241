#pragma once

// A forked copy of the test process that does one piece of work and reports a text back,
// for saves that must run in another process: as another user, or side by side.

#include <functional>
#include <string>
#include <sys/types.h>

namespace kelvorin {

class ChildProcess {
public:
    enum class User {
        Same,
        // The user "nobody" when the test runs as root, who would otherwise pass every
        // permission check; the same user otherwise.
        Unprivileged,
    };

    // Starts the child at once; it runs work and exits without running any exit handlers.
    explicit ChildProcess(const std::function<std::string()>& work, User user = User::Same);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits for the child and returns what its work returned. A child that did not end
    // normally fails the test.
    std::string Report();

private:
    pid_t pid_ = -1;
    int reportPipe_ = -1;
};

// "saved", or the code and message of the EInOutError that save threw, as in "5 File access
// denied".
std::string SaveOutcome(const std::function<void()>& save);

} // namespace kelvorin
