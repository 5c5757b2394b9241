#pragma once

// One printer's queue on the CUPS print server, reached through libcups: a document sent
// as a job and followed until it has reached the printer or has failed. Qt's own CUPS
// printing sends the job and forgets it, so a server that is down, a printer that refuses
// jobs or one that is gone all look like a page printed.

#include "services/printer_backend.h"

#include <cups/ipp.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvorin {

// What the print server says of a job and of its printer at one moment.
struct JobStatus {
    ipp_jstate_t job;
    ipp_pstate_t printer;
    // "paused" among the printer's state reasons: stopped by hand, not by a fault.
    bool printerPaused;
};

// How the job has ended, once the server's states say so; nothing while it is still on
// its way to the printer. A job that waits on a stopped printer, or is held, has ended:
// it would print only after someone acts on the server.
std::optional<JobEnd> EndOf(const JobStatus& status);

class CupsQueue {
public:
    // Lets the program's waiting events through for a while between two looks at the
    // job; returns false once the program is ending.
    using Pause = std::function<bool()>;

    using Options = std::vector<std::pair<std::string, std::string>>;

    // printerName: the printer as the system names it; an instance ("Office/draft")
    // prints on its printer's queue.
    explicit CupsQueue(const std::string& printerName);

    // Sends the PDF document as one job titled title, with the given job options, and
    // follows it until the server has delivered it to the printer or the job has ended
    // otherwise; a job that has not reached the printer is cancelled. Should the program
    // end while the job is still on its way, the job is left to the server.
    JobOutcome PrintPdf(const std::string& title, std::string_view pdf, const Options& options,
                        const Pause& pause);

private:
    std::string queue_;
    // Jobs whose cancelling went unanswered, because the server was gone: cancelled at
    // the next print, before they print when the server comes back.
    std::vector<int> uncancelled_;
};

} // namespace kelvorin
