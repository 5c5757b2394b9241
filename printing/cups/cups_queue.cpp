#include "printing/cups/cups_queue.h"

#include <string_view>
#include <utility>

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

std::string_view WithoutSeverity(std::string_view keyword) {
    for (const std::string_view suffix : {"-report", "-warning", "-error"}) {
        if (keyword.ends_with(suffix)) {
            return keyword.substr(0, keyword.size() - suffix.size());
        }
    }
    return keyword;
}

// The reasons a user can act on, most telling first: a printer that cannot be reached
// explains every other reason it gives.
constexpr std::pair<std::string_view, std::string_view> kReasonTexts[] = {
    {"offline", "the printer is not responding"},
    {"timed-out", "the printer is not responding"},
    {"connecting-to-device", "the printer is not responding"},
    {"shutdown", "the printer is switched off"},
    {"door-open", "a door of the printer is open"},
    {"cover-open", "a cover of the printer is open"},
    {"media-jam", "the paper is jammed"},
    {"media-empty", "the printer is out of paper"},
    {"media-needed", "the printer needs paper"},
    {"toner-empty", "the printer is out of toner"},
    {"marker-supply-empty", "the printer is out of ink or toner"},
    {"output-area-full", "the printer's output tray is full"},
    {"spool-area-full", "the print server's disk is full"},
    {"cups-missing-filter", "the print server cannot convert the page for this printer"},
};

} // namespace

std::string WaitingReason(const std::vector<std::string>& stateReasons,
                          const std::string& stateMessage) {
    for (const auto& [keyword, text] : kReasonTexts) {
        for (const std::string& reason : stateReasons) {
            if (WithoutSeverity(reason) == keyword) {
                return std::string(text);
            }
        }
    }
    // The server's message, where it has one, says more than a keyword the user would not
    // understand.
    return stateMessage;
}

} // namespace kelvorin
