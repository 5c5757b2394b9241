/*
 * Asks the print server for the default printer in a forked child and turns the answer into one
 * report line. In the child, AskServer loads the module, calls it and writes Told's tab-separated
 * line to a pipe. The parent, in CheckPrinter, collects bytes until the pipe closes or the wait
 * runs out, reaps the child and gives the first line to Judge. Told and Judge share only the words
 * and the order of the fields, so a change to one needs the same change in the other.
 */
#include "verify/printer_check.h"

#include "base/write_all.h"
#include "printing/checked_module.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvorin {

namespace {

// The printer, told by the child in one line: a word, a tab, and what goes with it.
void Tell(int fd, const std::string& line) {
    // The parent reads until the child ends, and finds nothing it can use in a line cut short.
    static_cast<void>(WriteAll(fd, line + "\n"));
}

// Field 0 is the word Judge looks for, and the rest are read by position: field 1 is the server,
// except for noserver, which has the socket there and the port in field 2.
std::string Told(const DefaultPrinterAnswer& answer) {
    using Finding = DefaultPrinterAnswer::Finding;
    switch (answer.finding) {
    case Finding::NoServer:
        return "noserver\t" + answer.localSocket + "\t" + std::to_string(answer.port);
    case Finding::Unreachable:
        return "unreachable\t" + answer.server;
    case Finding::Unreadable:
        return "unreadable\t" + answer.server;
    case Finding::Silent:
        return "silent\t" + answer.server;
    case Finding::NoDefault:
        return "nodefault\t" + answer.server;
    case Finding::Refused:
        return "error\t" + answer.server + "\t" + answer.serverText;
    case Finding::Printer:
        return "printer\t" + answer.server + "\t" + answer.printer + "\t" +
               std::to_string(answer.state) + "\t" + (answer.accepting ? "true" : "false") + "\t" +
               answer.serverText;
    }
    // Reached only when finding is none of the enumerators above; the word error takes it to
    // Judge's last return, a Fail.
    return "error\t" + answer.server + "\tan answer the check does not know";
}

// In the child: loads the printing module as the printer object does, asks the server
// through it and tells the parent.
void AskServer(int fd, const PrintingModulePlace& module, const PrintServerPlaces& places) {
    const ModuleEntry entry =
        LoadModuleEntry(module.folder, kAskDefaultPrinterEntry, module.expected);
    if (entry.function == nullptr) {
        Tell(fd, "nomodule\t" + entry.failure);
        return;
    }
    // POSIX lets a function's address make the trip through void*.
    const auto ask = reinterpret_cast<AskDefaultPrinterFunction>(entry.function);
    DefaultPrinterAnswer answer;
    ask(places, answer);
    Tell(fd, Told(answer));
}

// Splits at each tab and keeps empty fields: "silent", a tab and "srv" give two fields, and an
// empty line gives one empty field, so Judge may read f[0] without a check.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        // For the last field tab is npos, and npos - start is a count past the end of the line,
        // which substr cuts to what remains.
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
        // Tested before the stopped state, so a printer that is both gets this line with its state
        // still named: state 5, "false" and the text jam give "stopped, does not accept jobs
        // (jam): Print would fail".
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
    if (f[0] == "silent") {
        return {Verdict::Fail, subject,
                "the print server " + field(1) + " does not answer: Print would fail"};
    }
    if (f[0] == "nomodule") {
        return {Verdict::Fail, subject,
                "the printing support could not be loaded: " + field(1) + ": Print cannot work"};
    }
    return {Verdict::Fail, subject, "the print server " + field(1) + " answers: " + field(2)};
}

} // namespace

CheckLine CheckPrinter(const PrintingModulePlace& module, std::chrono::milliseconds wait,
                       const PrintServerPlaces& places) {
    const std::string subject = "printer";
    std::array<int, 2> channel{};
    if (pipe2(channel.data(), O_CLOEXEC) != 0) {
        return {Verdict::Fail, subject, std::string("cannot be checked: ") + std::strerror(errno)};
    }
    // Whatever the standard streams hold is written once, by this process.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        // close may change errno, so the reason fork failed is kept first.
        const int error = errno;
        close(channel[0]);
        close(channel[1]);
        return {Verdict::Fail, subject, std::string("cannot be checked: ") + std::strerror(error)};
    }
    if (child == 0) {
        close(channel[0]);
        AskServer(channel[1], module, places);
        // _exit leaves without running the exit handlers or flushing the stdio buffers the child
        // copied from the parent.
        _exit(0);
    }
    // The read end reports end of file only once every write end is closed; with this one open the
    // loop would run to the deadline even after the child had finished.
    close(channel[1]);

    std::string told;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool ended = false;
    while (!ended) {
        // Worked out afresh on each pass, so neither a signal nor an answer arriving in pieces
        // stretches the total wait. Less than a millisecond truncates to 0 and ends the loop; a
        // negative timeout would make poll wait without limit.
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
    // The child may still be held in a library call, so it is killed before waitpid, which would
    // otherwise block for as long as the child does.
    if (!ended) {
        kill(child, SIGKILL);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const std::size_t end = told.find('\n');
    // A full line counts only if the child also ended in time; one without its newline was cut
    // short and is not judged.
    if (!ended || end == std::string::npos) {
        if (!ended) {
            // A wait of 5000 reads "5 s", one of 1500 reads "1500 ms".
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
