#include "printing/printer.h"

#include "base/errors.h"
#include "base/outside_words.h"
#include "printing/printing_module_loader.h"
#include "services/application.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kelvorin {

namespace {

using Clock = std::chrono::steady_clock;

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

std::string Unreachable(const std::string& printer) {
    return printer.empty()
               ? "The print server cannot be reached"
               : "The print server for printer " + OutsideWords(printer) + " cannot be reached";
}

// What the user reads when the page did not reach the printer. The printer's name and the
// server's words come from the print server.
std::string FailureMessage(const JobOutcome& outcome, const std::string& printerName) {
    const std::string printer = OutsideWords(printerName);
    switch (outcome.end) {
    case JobEnd::Printed:
    case JobEnd::Queued:
        break;
    case JobEnd::NotStarted:
        return "The print job could not be started on printer " + printer;
    case JobEnd::ServerUnreachable:
        return Unreachable(printer);
    case JobEnd::ServerLost:
        return "The print server stopped answering while printing on printer " + printer;
    case JobEnd::PrinterGone:
        return "Printer " + printer + " is no longer installed";
    case JobEnd::NotAccepting:
        return "Printer " + printer + " is not accepting print jobs";
    case JobEnd::PrinterPaused:
        return "Printer " + printer + " is paused";
    case JobEnd::PrinterStopped:
        return "Printer " + printer + " has stopped";
    case JobEnd::JobHeld:
        return "Printer " + printer + " is holding the print job back";
    case JobEnd::JobFailed:
        return "Printer " + printer + " could not print the page";
    case JobEnd::JobCancelled:
        return "The print job on printer " + printer + " was cancelled";
    case JobEnd::JobLost:
        return "The print job on printer " + printer + " can no longer be found";
    case JobEnd::Refused:
        // Only here is the server's own text the best explanation there is.
        return "Printer " + printer + " refused the print job" +
               (outcome.serverText.empty() ? std::string()
                                           : ": " + OutsideWords(outcome.serverText));
    }
    return {};
}

// A job that waits for someone to act on the server would print long after the user was
// told it had not: it is cancelled.
bool WouldPrintLater(JobEnd end) {
    return end == JobEnd::PrinterPaused || end == JobEnd::PrinterStopped ||
           end == JobEnd::JobHeld || end == JobEnd::JobFailed;
}

// One call to the printing support, from the caller's wait to the worker's answer.
struct Call {
    std::mutex mutex;
    bool done = false;
    std::exception_ptr failure;
    // Set by the caller once it has stopped waiting: what the call made is then undone.
    std::atomic<bool> abandoned{false};
    // The caller's wait, on the caller's thread only.
    QEventLoop* wait = nullptr;
};

struct FollowedJob {
    int job;
    Clock::time_point handedOver;
    bool toldNotPrinted = false;
    // Told as failed but not yet cancelled, for want of an answer from the server.
    bool toCancel = false;
    // Looks at which the cancel did not go through yet.
    int cancelTries = 0;
};

// A job that the server does not know at this many looks after it answered again is gone.
constexpr int kMostCancelTries = 30;

} // namespace

class TPrinter::Worker {
public:
    Worker(std::unique_ptr<PrinterBackend> backend, Report report, PrintTimes times)
        : backend_(std::move(backend))
        , report_(std::move(report))
        , times_(times)
        , thread_([this] { Run(); }) {}

    ~Worker() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Makes the call under way give up and stops following jobs, and waits for the thread
    // at most times_.endWithin. False when it has not ended by then: it is left to itself,
    // with this object, which must then never be destroyed, and tells the caller nothing
    // more. The program is ending and does not wait on a print server.
    bool Stop() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        backend_->Interrupt();
        wake_.notify_all();
        std::unique_lock lock(mutex_);
        if (!wake_.wait_for(lock, times_.endWithin, [this] { return ended_; })) {
            left_ = true;
            thread_.detach();
            return false;
        }
        lock.unlock();
        thread_.join();
        return true;
    }

    // Runs work on the worker thread and waits for it, letting the caller's events through,
    // at most times_.answerWithin; rethrows what work throws.
    void RunAnswering(const std::function<void(const std::atomic<bool>& abandoned)>& work) {
        auto call = std::make_shared<Call>();
        QEventLoop wait;
        call->wait = &wait;
        ++waiting_;
        Post([this, call, work] {
            try {
                work(call->abandoned);
            } catch (...) {
                call->failure = std::current_exception();
            }
            {
                const std::lock_guard lock(call->mutex);
                call->done = true;
            }
            ToCaller([call] {
                if (call->wait != nullptr) {
                    call->wait->exit(0);
                }
            });
        });

        const auto deadline = Clock::now() + times_.answerWithin;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &wait, [&wait] { wait.exit(1); });
        bound.start(times_.answerWithin);
        const auto finished = [&] {
            const std::lock_guard lock(call->mutex);
            return call->done;
        };
        if (!finished()) {
            wait.exec();
        }
        call->wait = nullptr;
        // The event loop was ended from outside: the program is ending. A page on its way to
        // a server that answers is taken within that time and not cut off; a server that
        // does not answer holds up the end no longer.
        const auto endBy = std::min(deadline, Clock::now() + times_.endWithin);
        while (!finished() && Clock::now() < endBy) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        --waiting_;
        FlushReports();
        if (!finished()) {
            call->abandoned = true;
            throw EPrinter(Unreachable(PrinterName()));
        }
        if (call->failure) {
            std::rethrow_exception(call->failure);
        }
    }

    // On the worker thread.
    PrinterDevice& Device() {
        if (PrinterName().empty()) {
            ChooseDefaultPrinter();
        }
        if (!device_) {
            MadeDevice made = backend_->MakeDevice(PrinterName());
            if (!made.serverAnswered) {
                throw EPrinter(Unreachable(PrinterName()));
            }
            if (!made.device) {
                throw EPrinter("Printer selected is not valid");
            }
            device_ = std::move(made.device);
        }
        return *device_;
    }

    // On the worker thread: sends the page and follows its job.
    void Print(const std::string& documentName, const QImage& picture, QSize printedSize,
               const std::atomic<bool>& abandoned) {
        PrinterDevice& device = Device();
        if (abandoned) {
            // The user has been told already that the page did not go.
            return;
        }
        const JobOutcome outcome = device.PrintPage(documentName, picture, printedSize);
        if (outcome.end == JobEnd::Queued) {
            // Given up on while it was sent: the user was told the page did not go, and it
            // must not print unasked.
            Follow({outcome.job, Clock::now(), abandoned.load(), abandoned.load()});
            return;
        }
        if (outcome.job > 0) {
            // Made but neither sent nor cancelled: cancelled once the server answers.
            Follow({outcome.job, Clock::now(), true, true});
        }
        throw EPrinter(FailureMessage(outcome, PrinterName()));
    }

    // Whether a device was made, as seen once a wait has ended.
    PrinterDevice* PreparedDevice() const { return device_.get(); }

    std::string PrinterName() const {
        const std::lock_guard lock(mutex_);
        return printerName_;
    }

    int FollowedJobs() const { return followedCount_.load(); }

private:
    void Post(std::function<void()> task) {
        {
            const std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        wake_.notify_all();
    }

    void Run() {
        auto nextLook = Clock::now() + times_.lookEvery;
        std::unique_lock lock(mutex_);
        RunUntilStopped(lock, nextLook);
        ended_ = true;
        wake_.notify_all();
    }

    void RunUntilStopped(std::unique_lock<std::mutex>& lock, Clock::time_point nextLook) {
        while (!stopping_) {
            if (!tasks_.empty()) {
                std::function<void()> task = std::move(tasks_.front());
                tasks_.pop_front();
                lock.unlock();
                task();
                lock.lock();
                continue;
            }
            if (followed_.empty()) {
                wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                nextLook = Clock::now() + times_.lookEvery;
                continue;
            }
            if (Clock::now() < nextLook) {
                wake_.wait_until(lock, nextLook, [this] { return stopping_ || !tasks_.empty(); });
                continue;
            }
            lock.unlock();
            LookAtJobs();
            lock.lock();
            nextLook = Clock::now() + times_.lookEvery;
        }
    }

    void Follow(FollowedJob job) {
        followed_.push_back(job);
        followedCount_ = static_cast<int>(followed_.size());
    }

    // One look at every job followed; each is told at most once as not printed yet, and
    // once as failed. A server that does not answer is told once for all the jobs, which
    // are then cancelled as soon as it answers again: the user, told that the page may not
    // come, may well print again.
    void LookAtJobs() {
        const std::string printer = PrinterName();
        for (auto job = followed_.begin(); job != followed_.end();) {
            if (job->toCancel) {
                const CancelResult cancel = device_->Cancel(job->job);
                // Tries count only while the server answers; a job it will not cancel yet
                // keeps none of the others from being cancelled.
                if (cancel == CancelResult::ServerSilent) {
                    break;
                }
                if (cancel == CancelResult::Refused && ++job->cancelTries < kMostCancelTries) {
                    ++job;
                    continue;
                }
                job = followed_.erase(job);
                continue;
            }
            const JobLook look = device_->LookAt(job->job);
            if (!look.answered) {
                Tell(FailureMessage({JobEnd::ServerLost, {}, 0}, printer));
                for (FollowedJob& followed : followed_) {
                    followed.toCancel = true;
                }
                break;
            }
            if (look.end) {
                if (*look.end != JobEnd::Printed) {
                    Tell(FailureMessage({*look.end, {}, 0}, printer));
                }
                if (!WouldPrintLater(*look.end) ||
                    device_->Cancel(job->job) == CancelResult::Done) {
                    job = followed_.erase(job);
                } else {
                    job->toCancel = true;
                    ++job;
                }
                continue;
            }
            if (!job->toldNotPrinted && Clock::now() - job->handedOver >= times_.notPrintedAfter) {
                job->toldNotPrinted = true;
                Tell("Printer " + OutsideWords(printer) + " has not printed the page yet" +
                     (look.waitingReason.empty() ? std::string()
                                                 : ": " + OutsideWords(look.waitingReason)));
            }
            ++job;
        }
        followedCount_ = static_cast<int>(followed_.size());
    }

    // From the worker thread to the caller's: held while the caller waits inside a print,
    // so that the report comes after the window has its normal look back.
    void Tell(const std::string& message) {
        ToCaller([this, message] {
            held_.push_back(message);
            if (waiting_ == 0) {
                FlushReports();
            }
        });
    }

    // From the worker thread: runs what on the caller's thread, unless the caller has left
    // this thread to itself and may no longer have an event loop to run it.
    void ToCaller(std::function<void()> what) {
        const std::lock_guard lock(mutex_);
        if (!left_) {
            QMetaObject::invokeMethod(&context_, std::move(what), Qt::QueuedConnection);
        }
    }

    void FlushReports() {
        if (held_.empty()) {
            return;
        }
        // After the handler that waited has ended.
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                if (waiting_ > 0) {
                    return;
                }
                std::vector<std::string> messages;
                messages.swap(held_);
                for (const std::string& message : messages) {
                    report_(message);
                }
            },
            Qt::QueuedConnection);
    }

    void ChooseDefaultPrinter() {
        const std::optional<std::string> defaultName = backend_->DefaultPrinterName();
        if (!defaultName) {
            throw EPrinter(Unreachable({}));
        }
        if (!installedPrinters_) {
            installedPrinters_ = backend_->InstalledPrinterNames();
            if (!installedPrinters_) {
                throw EPrinter(Unreachable({}));
            }
        }
        const auto& installed = *installedPrinters_;
        const auto found = std::find_if(installed.begin(), installed.end(), [&](const auto& name) {
            return SameNameIgnoringCase(name, *defaultName);
        });
        if (defaultName->empty() || found == installed.end()) {
            throw EPrinter("There is no default printer currently selected");
        }
        const std::lock_guard lock(mutex_);
        printerName_ = *found;
    }

    std::unique_ptr<PrinterBackend> backend_;
    Report report_;
    const PrintTimes times_;

    // The caller's side: lives on the caller's thread.
    QObject context_;
    int waiting_ = 0;
    std::vector<std::string> held_;

    // The worker's side. Read at the first choice and kept for the run.
    std::optional<std::vector<std::string>> installedPrinters_;
    std::unique_ptr<PrinterDevice> device_;
    std::list<FollowedJob> followed_;
    std::atomic<int> followedCount_{0};

    mutable std::mutex mutex_;
    std::string printerName_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    // The thread has left its loop.
    bool ended_ = false;
    // The caller has stopped waiting for the thread to end.
    bool left_ = false;
    std::condition_variable wake_;
    std::thread thread_;
};

TPrinter::TPrinter(std::unique_ptr<PrinterBackend> backend, Report report, PrintTimes times)
    : worker_(std::make_unique<Worker>(std::move(backend), std::move(report), times)) {}

TPrinter::~TPrinter() {
    if (!worker_->Stop()) {
        // Still inside the printing support, which may use it for as long as it is there:
        // the worker is never destroyed, and the process ends without it.
        static_cast<void>(worker_.release());
    }
}

void TPrinter::Prepare() {
    worker_->RunAnswering([this](const std::atomic<bool>&) { worker_->Device(); });
}

int TPrinter::DpiX() {
    Prepare();
    return worker_->PreparedDevice()->DpiX();
}

int TPrinter::DpiY() {
    Prepare();
    return worker_->PreparedDevice()->DpiY();
}

void TPrinter::PrintPage(const std::string& documentName, const QImage& picture,
                         QSize printedSize) {
    // Copies: the worker may still be at it after the caller has given up waiting.
    worker_->RunAnswering(
        [this, documentName, picture, printedSize](const std::atomic<bool>& abandoned) {
            worker_->Print(documentName, picture, printedSize, abandoned);
        });
}

std::string TPrinter::PrinterName() const {
    return worker_->PrinterName();
}

int TPrinter::FollowedJobs() const {
    return worker_->FollowedJobs();
}

namespace {

TPrinter* runPrinter = nullptr;

// Runs from the application object's destructor: the printer object's thread must end
// before the application object does.
void DestroyRunPrinter() {
    delete runPrinter;
    runPrinter = nullptr;
}

} // namespace

TPrinter& Printer() {
    if (!runPrinter) {
        // Every print makes and drops a few large buffers (the window's picture, its copy
        // in the page): mapped and given back whole, they leave no holes in the heap for
        // the resident size to grow by from one print to the next. Left to itself, glibc
        // raises this threshold past such a buffer the first time one is freed.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);

        const QString folder = QCoreApplication::applicationDirPath();
        runPrinter = new TPrinter(LoadPrintingModule(QFile::encodeName(folder).toStdString()),
                                  [](const std::string& message) {
                                      TApplication::RunHandler([&] { throw EPrinter(message); });
                                  });
        qAddPostRoutine(DestroyRunPrinter);
    }
    return *runPrinter;
}

} // namespace kelvorin
