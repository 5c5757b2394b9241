#include "tests/support/child_process.h"

#include "base/errors.h"
#include "base/write_all.h"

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

// Sends the child's report to the parent, and ends the child with its status, or with 3 when
// the report did not get through whole: the parent then fails the test rather than reading
// a report cut short as the child's word.
[[noreturn]] void ReportAndEnd(int descriptor, const std::string& report, int status) {
    const bool sent = WriteAll(descriptor, report).Error == 0;
    // No exit handlers: the parent's test framework and leak check are not the child's.
    ::_exit(sent ? status : 3);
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
            ReportAndEnd(ends[1], "cannot become an unprivileged user", 2);
        }
        ReportAndEnd(ends[1], work(), 0);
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
