#include "services/cups_queue.h"

#include <cups/cups.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

namespace kelvorin {

std::optional<JobEnd> EndOf(const JobStatus& status) {
    // A job waiting on a stopped printer goes nowhere until someone starts the printer
    // again; whatever the job's own state says, the stopped printer is the cause.
    const bool waiting = status.job == IPP_JSTATE_PENDING || status.job == IPP_JSTATE_STOPPED;
    if (waiting && status.printer == IPP_PSTATE_STOPPED) {
        return status.printerPaused ? JobEnd::PrinterPaused : JobEnd::PrinterStopped;
    }
    switch (status.job) {
    case IPP_JSTATE_PENDING:
    case IPP_JSTATE_PROCESSING:
        return std::nullopt;
    case IPP_JSTATE_COMPLETED:
        return JobEnd::Printed;
    case IPP_JSTATE_HELD:
        return JobEnd::JobHeld;
    // Stopped on a printer that goes on: the server could not run the job (its output
    // could not be opened, say) and keeps it until someone restarts it.
    case IPP_JSTATE_STOPPED:
    case IPP_JSTATE_ABORTED:
        return JobEnd::JobFailed;
    case IPP_JSTATE_CANCELED:
        return JobEnd::JobCancelled;
    }
    // Not a job state that IPP knows: the job can no longer be followed.
    return JobEnd::JobLost;
}

namespace {

// As long as libcups itself waits for a server.
constexpr int kConnectTimeoutMs = 30000;
// How long a job is followed while it waits or prints on a printer that goes on. A
// printer busy with other users' jobs, or one still connecting, may take minutes, and
// the window, without its buttons, must not wait for it: such a job is in the server's
// hands, and every failure the server knows of shows well within this time.
constexpr std::chrono::seconds kFollowAtMost{15};

struct CloseConnection {
    void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, CloseConnection>;

struct DeleteMessage {
    void operator()(ipp_t* message) const { ippDelete(message); }
};
using Message = std::unique_ptr<ipp_t, DeleteMessage>;

std::string LastErrorText() {
    const char* text = cupsLastErrorString();
    return text != nullptr ? text : std::string();
}

bool Succeeded(ipp_status_t status) {
    return status < IPP_STATUS_REDIRECTION_OTHER_SITE;
}

// When a request got no IPP answer, libcups says why in its last error: a client error
// is an HTTP refusal (authentication, access) that came before any answer; anything else
// (no connection, a broken one, or a status left from an earlier request) means the
// server did not answer.
bool ServerDidNotAnswer() {
    const ipp_status_t status = cupsLastError();
    const bool refusal =
        (status >= IPP_STATUS_ERROR_BAD_REQUEST && status < IPP_STATUS_ERROR_INTERNAL) ||
        status >= IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED;
    return !refusal;
}

JobOutcome Unanswered() {
    return {ServerDidNotAnswer() ? JobEnd::ServerLost : JobEnd::Refused, LastErrorText()};
}

Message NewRequest(ipp_op_t operation, const std::string& printerUri) {
    Message request(ippNewRequest(operation));
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerUri.c_str());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

// The answer, or null when none came; libcups frees the request.
Message Ask(http_t* http, Message request, const std::string& resource) {
    return Message(cupsDoRequest(http, request.release(), resource.c_str()));
}

// The queue of a printer named with an instance: lpoptions instances are the queue's.
std::string QueueOf(const std::string& printerName) {
    return printerName.substr(0, printerName.find('/'));
}

// One job on the queue, from its creation to its end.
class Job {
public:
    Job(http_t* http, const std::string& queue)
        : http_(http)
        , queue_(queue)
        , resource_("/printers/" + queue) {
        char uri[HTTP_MAX_URI];
        if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                             ippPort(), "/printers/%s", queue.c_str()) >= HTTP_URI_STATUS_OK) {
            printerUri_ = uri;
        }
    }

    // Makes the job, with the attributes that cupsPrintFile gives one, so that the server
    // treats the page as it treated Qt's. The failure, if it fails.
    std::optional<JobOutcome> Create(const std::string& title, const CupsQueue::Options& options) {
        if (printerUri_.empty()) {
            return JobOutcome{JobEnd::NotStarted, "no printer address for " + queue_};
        }
        Message request = NewRequest(IPP_OP_CREATE_JOB, printerUri_);
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                     title.c_str());
        cups_option_t* cupsOptions = nullptr;
        int count = 0;
        for (const auto& [name, value] : options) {
            count = cupsAddOption(name.c_str(), value.c_str(), count, &cupsOptions);
        }
        cupsEncodeOptions2(request.get(), count, cupsOptions, IPP_TAG_OPERATION);
        cupsEncodeOptions2(request.get(), count, cupsOptions, IPP_TAG_JOB);
        cupsFreeOptions(count, cupsOptions);

        const Message answer = Ask(http_, std::move(request), resource_);
        if (!answer) {
            return Unanswered();
        }
        switch (ippGetStatusCode(answer.get())) {
        case IPP_STATUS_ERROR_NOT_FOUND:
            return JobOutcome{JobEnd::PrinterGone, LastErrorText()};
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
            return JobOutcome{JobEnd::NotAccepting, LastErrorText()};
        default:
            break;
        }
        ipp_attribute_t* id = ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER);
        if (!Succeeded(ippGetStatusCode(answer.get())) || id == nullptr) {
            return JobOutcome{JobEnd::Refused, LastErrorText()};
        }
        id_ = ippGetInteger(id, 0);
        return std::nullopt;
    }

    // Sends the whole PDF as the job's one and last document. The failure, if it fails.
    std::optional<JobOutcome> Send(const std::string& documentName, std::string_view pdf) {
        http_status_t status = cupsStartDocument(
            http_, queue_.c_str(), id_, documentName.empty() ? nullptr : documentName.c_str(),
            CUPS_FORMAT_PDF, 1);
        if (status == HTTP_STATUS_CONTINUE) {
            status = cupsWriteRequestData(http_, pdf.data(), pdf.size());
        }
        // As cupsDoIORequest: the server may answer early, or the write may have failed;
        // either way its answer, if any, is read now. cupsFinishDocument would hide a
        // missing answer behind the status of the request before.
        if (status > HTTP_STATUS_CONTINUE && status != HTTP_STATUS_OK) {
            return Unanswered();
        }
        const Message answer(cupsGetResponse(http_, resource_.c_str()));
        if (!answer) {
            return Unanswered();
        }
        if (!Succeeded(ippGetStatusCode(answer.get()))) {
            return JobOutcome{JobEnd::Refused, LastErrorText()};
        }
        return std::nullopt;
    }

    // Looks at the job until it has ended; pause runs between two looks.
    JobOutcome Follow(const CupsQueue::Pause& pause) {
        const auto handOver = std::chrono::steady_clock::now() + kFollowAtMost;
        for (;;) {
            JobStatus status{};
            if (std::optional<JobOutcome> failure = Look(status)) {
                return *failure;
            }
            if (const std::optional<JobEnd> end = EndOf(status)) {
                return {*end, {}};
            }
            if (std::chrono::steady_clock::now() >= handOver) {
                return {JobEnd::Queued, {}};
            }
            if (!pause()) {
                // The program is ending: the job goes on without it.
                return {};
            }
        }
    }

    // Cancels the job; false when the server did not answer, so that the job may still
    // print. A job that has ended already stays as it is.
    bool Cancel() { return CancelJob(http_, queue_, id_); }

    bool Made() const { return id_ > 0; }
    int Id() const { return id_; }

    static bool CancelJob(http_t* http, const std::string& queue, int id) {
        const ipp_status_t status = cupsCancelJob2(http, queue.c_str(), id, 0);
        return Succeeded(status) || !ServerDidNotAnswer();
    }

private:
    // Reads the job's state and its printer's into status. The failure, if it fails.
    std::optional<JobOutcome> Look(JobStatus& status) {
        Message request = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, printerUri_);
        ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id_);
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                     nullptr, "job-state");
        const Message job = Ask(http_, std::move(request), "/");
        if (!job) {
            return Unanswered();
        }
        ipp_attribute_t* jobState = ippFindAttribute(job.get(), "job-state", IPP_TAG_ENUM);
        if (!Succeeded(ippGetStatusCode(job.get())) || jobState == nullptr) {
            return JobOutcome{JobEnd::JobLost, LastErrorText()};
        }
        status.job = static_cast<ipp_jstate_t>(ippGetInteger(jobState, 0));

        request = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, printerUri_);
        static const char* const wanted[] = {"printer-state", "printer-state-reasons"};
        ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2,
                      nullptr, wanted);
        const Message printer = Ask(http_, std::move(request), resource_);
        if (!printer) {
            return Unanswered();
        }
        if (ippGetStatusCode(printer.get()) == IPP_STATUS_ERROR_NOT_FOUND) {
            return JobOutcome{JobEnd::PrinterGone, LastErrorText()};
        }
        if (!Succeeded(ippGetStatusCode(printer.get()))) {
            return JobOutcome{JobEnd::Refused, LastErrorText()};
        }
        ipp_attribute_t* printerState =
            ippFindAttribute(printer.get(), "printer-state", IPP_TAG_ENUM);
        status.printer = printerState != nullptr
                             ? static_cast<ipp_pstate_t>(ippGetInteger(printerState, 0))
                             : IPP_PSTATE_IDLE;
        ipp_attribute_t* reasons =
            ippFindAttribute(printer.get(), "printer-state-reasons", IPP_TAG_KEYWORD);
        status.printerPaused = reasons != nullptr && ippContainsString(reasons, "paused") != 0;
        return std::nullopt;
    }

    http_t* http_;
    std::string queue_;
    std::string resource_;
    std::string printerUri_;
    int id_ = 0;
};

} // namespace

CupsQueue::CupsQueue(const std::string& printerName)
    : queue_(QueueOf(printerName)) {}

JobOutcome CupsQueue::PrintPdf(const std::string& title, std::string_view pdf,
                               const Options& options, const Pause& pause) {
    const Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                       cupsEncryption(), 1, kConnectTimeoutMs, nullptr));
    if (!http) {
        return {JobEnd::ServerUnreachable, std::strerror(errno)};
    }

    std::erase_if(uncancelled_, [&](int id) { return Job::CancelJob(http.get(), queue_, id); });

    Job job(http.get(), queue_);
    std::optional<JobOutcome> failure = job.Create(title, options);
    if (!failure) {
        failure = job.Send(title, pdf);
    }
    const JobOutcome outcome = failure ? *failure : job.Follow(pause);
    // A job that has not reached the printer must not print later, unasked.
    const bool onItsWay = outcome.end == JobEnd::Printed || outcome.end == JobEnd::Queued;
    if (!onItsWay && job.Made() && !job.Cancel()) {
        uncancelled_.push_back(job.Id());
    }
    return outcome;
}

} // namespace kelvorin
