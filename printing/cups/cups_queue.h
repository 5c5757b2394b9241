#pragma once

// Reading a job's progress from what the CUPS print server says of the job and of its
// printer: whether it has ended, how, and why a job that waits has not printed yet.

#include "printing/printer_backend.h"

#include <cups/ipp.h>

#include <optional>
#include <string>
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

// Why a printer has not printed a waiting job yet, in words for the user, from the
// printer's state reasons (IPP keywords, with or without their -report, -warning or
// -error suffix) and the server's own message about it; empty when neither says anything.
std::string WaitingReason(const std::vector<std::string>& stateReasons,
                          const std::string& stateMessage);

} // namespace kelvorin
