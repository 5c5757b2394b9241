#include "verify/printer_check.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvorin {

namespace {

// The few calls of libcups (libcups2's stable interface) that the check needs; declared here
// so that nothing of libcups is linked into the program.
struct CupsOption {
    char* name;
    char* value;
};
struct CupsDest {
    char* name;
    char* instance;
    int is_default;
    int num_options;
    CupsOption* options;
};
constexpr int kIppStatusNotFound = 0x0406;
constexpr int kIppStatusRedirection = 0x0300;
constexpr int kIppOpCupsGetDefault = 0x4001;

using ServerFn = const char* (*)();
using PortFn = int (*)();
using EncryptionFn = int (*)();
using ConnectFn = void* (*)(const char*, int, void*, int, int, int, int, int*);
using CloseFn = void (*)(void*);
using GetNamedDestFn = CupsDest* (*)(void*, const char*, const char*);
using GetOptionFn = const char* (*)(const char*, int, CupsOption*);
using FreeDestsFn = void (*)(int, CupsDest*);
using LastErrorFn = int (*)();
using LastErrorStringFn = const char* (*)();
using NewRequestFn = void* (*)(int);
using DoRequestFn = void* (*)(void*, void*, const char*);
using StatusCodeFn = int (*)(void*);
using DeleteFn = void (*)(void*);

// The printer, told by the child in one line: a word, a tab, and what goes with it.
void Tell(int fd, const std::string& line) {
    const std::string text = line + "\n";
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n <= 0) {
            return;
        }
        written += static_cast<std::size_t>(n);
    }
}

template <typename Function> Function Symbol(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

// In the child: asks the server and tells the parent.
void AskServer(int fd, int connectMilliseconds, const PrintServerPlaces& places) {
    void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (cups == nullptr) {
        Tell(fd, "nolibrary\tlibcups.so.2 cannot be loaded (package libcups2)");
        return;
    }
    const auto server = Symbol<ServerFn>(cups, "cupsServer");
    const auto port = Symbol<PortFn>(cups, "ippPort");
    const auto encryption = Symbol<EncryptionFn>(cups, "cupsEncryption");
    const auto connect = Symbol<ConnectFn>(cups, "httpConnect2");
    const auto closeConnection = Symbol<CloseFn>(cups, "httpClose");
    const auto getNamedDest = Symbol<GetNamedDestFn>(cups, "cupsGetNamedDest");
    const auto getOption = Symbol<GetOptionFn>(cups, "cupsGetOption");
    const auto freeDests = Symbol<FreeDestsFn>(cups, "cupsFreeDests");
    const auto lastError = Symbol<LastErrorFn>(cups, "cupsLastError");
    const auto lastErrorString = Symbol<LastErrorStringFn>(cups, "cupsLastErrorString");
    const auto newRequest = Symbol<NewRequestFn>(cups, "ippNewRequest");
    const auto doRequest = Symbol<DoRequestFn>(cups, "cupsDoRequest");
    const auto statusCode = Symbol<StatusCodeFn>(cups, "ippGetStatusCode");
    const auto deleteMessage = Symbol<DeleteFn>(cups, "ippDelete");
    if (!server || !port || !encryption || !connect || !closeConnection || !getNamedDest ||
        !getOption || !freeDests || !lastError || !lastErrorString || !newRequest || !doRequest ||
        !statusCode || !deleteMessage) {
        Tell(fd, "nolibrary\tlibcups.so.2 lacks a call the check needs");
        return;
    }
    // A server named in the settings is the one libcups uses, and Print with it. With none
    // named, libcups takes this machine's own, on its socket where that exists and on
    // localhost otherwise; where neither answers the machine has no print server.
    const std::optional<std::string> named = NamedPrintServer(places);
    std::vector<std::string> hosts;
    if (named) {
        hosts.emplace_back(server());
    } else {
        if (access(places.localSocket.c_str(), F_OK) == 0) {
            hosts.push_back(places.localSocket);
        }
        hosts.emplace_back("localhost");
    }
    void* http = nullptr;
    std::string host;
    for (const std::string& tried : hosts) {
        http = connect(tried.c_str(), port(), nullptr, AF_UNSPEC, encryption(), 1,
                       connectMilliseconds, nullptr);
        if (http != nullptr) {
            host = tried;
            break;
        }
    }
    if (http == nullptr) {
        Tell(fd, named ? "unreachable\t" + *named
                       : "noserver\t" + places.localSocket + "\t" + std::to_string(port()));
        return;
    }
    CupsDest* dest = getNamedDest(http, nullptr, nullptr);
    if (dest == nullptr) {
        // cupsGetNamedDest says "not found" whatever went wrong: the server itself is asked
        // for its default, so that an answer that cannot be read is not taken for "none".
        void* answer = doRequest(http, newRequest(kIppOpCupsGetDefault), "/");
        const int status = answer != nullptr ? statusCode(answer) : lastError();
        if (answer != nullptr) {
            deleteMessage(answer);
        }
        if (answer == nullptr) {
            Tell(fd, "unreadable\t" + host);
        } else if (status == kIppStatusNotFound || status < kIppStatusRedirection) {
            Tell(fd, "nodefault\t" + host);
        } else {
            Tell(fd, "error\t" + host + "\t" + lastErrorString());
        }
        closeConnection(http);
        return;
    }
    const auto option = [&](const char* name) {
        const char* value = getOption(name, dest->num_options, dest->options);
        return std::string(value != nullptr ? value : "");
    };
    Tell(fd, "printer\t" + host + "\t" + dest->name + "\t" + option("printer-state") + "\t" +
                 option("printer-is-accepting-jobs") + "\t" + option("printer-state-message"));
    freeDests(1, dest);
    closeConnection(http);
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

CheckLine Judge(const std::string& told) {
    const std::string subject = "printer";
    const std::vector<std::string> f = Fields(told);
    const auto field = [&](std::size_t i) { return i < f.size() ? f[i] : std::string(); };
    if (f[0] == "noserver") {
        return {Verdict::Warn, subject,
                "no default printer: no print server is set up for this machine, and none "
                "answers at " +
                    field(1) + " or on localhost port " + field(2)};
    }
    if (f[0] == "unreachable") {
        return {Verdict::Fail, subject,
                "the print server " + field(1) + " cannot be reached: Print would fail"};
    }
    if (f[0] == "unreadable") {
        return {Verdict::Fail, subject,
                "the print server " + field(1) +
                    " gave an answer that cannot be read: Print would fail"};
    }
    if (f[0] == "nodefault") {
        return {Verdict::Warn, subject,
                "no default printer is set (print server " + field(1) + ")"};
    }
    if (f[0] == "printer") {
        const std::string name = "default printer \"" + field(2) + "\" on " + field(1);
        const std::string state = field(3) == "3"   ? "idle"
                                  : field(3) == "4" ? "printing"
                                  : field(3) == "5" ? "stopped"
                                                    : "in state " + field(3);
        const bool accepting = field(4) == "true" || field(4) == "1";
        const std::string message = field(5).empty() ? "" : " (" + field(5) + ")";
        if (!accepting) {
            return {Verdict::Fail, subject,
                    name + ": " + state + ", does not accept jobs" + message +
                        ": Print would fail"};
        }
        if (field(3) == "5") {
            return {Verdict::Fail, subject,
                    name + ": stopped" + message + ": a job would wait and Print would fail"};
        }
        return {Verdict::Pass, subject, name + ": " + state + ", accepts jobs"};
    }
    if (f[0] == "nolibrary") {
        return {Verdict::Fail, subject, field(1) + ": Print cannot work"};
    }
    return {Verdict::Fail, subject, "the print server " + field(1) + " answers: " + field(2)};
}

} // namespace

CheckLine CheckPrinter(std::chrono::milliseconds wait, const PrintServerPlaces& places) {
    const std::string subject = "printer";
    std::array<int, 2> channel{};
    if (pipe2(channel.data(), O_CLOEXEC) != 0) {
        return {Verdict::Fail, subject, std::string("cannot be checked: ") + std::strerror(errno)};
    }
    // Whatever the standard streams hold is written once, by this process.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(channel[0]);
        close(channel[1]);
        return {Verdict::Fail, subject, std::string("cannot be checked: ") + std::strerror(error)};
    }
    if (child == 0) {
        close(channel[0]);
        AskServer(channel[1], static_cast<int>(wait.count()), places);
        _exit(0);
    }
    close(channel[1]);

    std::string told;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool ended = false;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd ready{channel[0], POLLIN, 0};
        const int got = poll(&ready, 1, static_cast<int>(left.count()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        std::array<char, 512> buffer{};
        const ssize_t n = read(channel[0], buffer.data(), buffer.size());
        if (n <= 0) {
            ended = true;
        } else {
            told.append(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    close(channel[0]);
    if (!ended) {
        kill(child, SIGKILL);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const std::size_t end = told.find('\n');
    if (!ended || end == std::string::npos) {
        if (!ended) {
            const std::string waited = wait.count() % 1000 == 0
                                           ? std::to_string(wait.count() / 1000) + " s"
                                           : std::to_string(wait.count()) + " ms";
            return {Verdict::Fail, subject,
                    "the print server did not answer within " + waited + ": Print would fail"};
        }
        return {Verdict::Fail, subject, "the check of the print server ended without an answer"};
    }
    return Judge(told.substr(0, end));
}

} // namespace kelvorin
