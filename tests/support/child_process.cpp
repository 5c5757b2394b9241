/*
 * Forks a child that runs the given work and sends its text back through a pipe, which the parent
 * reads to the end before it collects the exit status. Report() does so once, and a further call
 * returns an empty text; the destructor calls it if nobody has, so that no child is left unwaited.
 * SaveOutcome puts the result of a save into such a text.
 */
#include "tests/support/child_process.h"

#include "base/errors.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvorin {

namespace {

constexpr uid_t kNobody = 65534;

bool DropPrivileges() {
    if (::geteuid() != 0) {
        return true;
    }
    // The user id goes last, since without root the process may no longer change its groups. The
    // saved ids are set too, so root cannot be taken back.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
           ::setresuid(kNobody, kNobody, kNobody) == 0;
}

void WriteAll(int descriptor, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
        if (written <= 0) {
            return;
        }
        done += static_cast<std::size_t>(written);
    }
}

} // namespace

ChildProcess::ChildProcess(const std::function<std::string()>& work, User user) {
    int ends[2];
    if (::pipe(ends) != 0) {
        ADD_FAILURE() << "cannot make a pipe";
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(ends[0]);
        if (user == User::Unprivileged && !DropPrivileges()) {
            WriteAll(ends[1], "cannot become an unprivileged user");
            ::_exit(2);
        }
        WriteAll(ends[1], work());
        // No exit handlers: the parent's test framework and leak check are not the child's.
        ::_exit(0);
    }
    ::close(ends[1]);
    if (pid_ < 0) {
        // Report() reads nothing without a child, so the pipe goes now.
        ::close(ends[0]);
        ADD_FAILURE() << "cannot fork";
        return;
    }
    reportPipe_ = ends[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        Report();
    }
}

std::string ChildProcess::Report() {
    if (pid_ <= 0) {
        return {};
    }
    std::string report;
    char buffer[4096];
    ssize_t got = 0;
    // Reading to the end comes before waitpid: a child whose report overfills the pipe blocks in
    // write, and waiting for it first would never return.
    while ((got = ::read(reportPipe_, buffer, sizeof buffer)) > 0) {
        report.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(reportPipe_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "child ended with status " << status << ": " << report;
    return report;
}

std::string SaveOutcome(const std::function<void()>& save) {
    try {
        save();
        return "saved";
    } catch (const EInOutError& error) {
        return std::to_string(error.ErrorCode()) + " " + error.what();
    }
}

} // namespace kelvorin
