/*
 * Searches or exports the results log in one pass over its lines, collecting the answer in a
 * buffer that goes out in pieces. Find and Export follow the same path: a local OpenLog holds the
 * log until they return, the output is checked against the log before anything is written, and
 * ForEach hands each line to a lambda that fills the buffer. Read and write failures are kept
 * apart during the pass and become the exit status after it.
 */
#include "app/records_command.h"

#include "base/output_file.h"
#include "base/read_deadline.h"
#include "base/running_program.h"
#include "base/write_all.h"
#include "log/date_pattern.h"
#include "log/date_setting.h"
#include "log/log_lines.h"
#include "log/open_for_reading.h"
#include "log/record_fields.h"
#include "log/results_file.h"
#include "records/csv_export.h"
#include "records/plain_line.h"
#include "records/record_search.h"
#include "services/locale_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace kelvorin {

namespace {

using namespace std::chrono_literals;

// Set by the build: the administrator's configuration file.
constexpr std::string_view kConfigFile = KELVORIN_CONFIG_FILE;

// Find also returns this status when its output cannot be written, because 1 there means that no
// record matched.
constexpr int kLogUnreadable = 2;
// How long one read of the log may take before the command gives up on its file server.
constexpr auto kLongestRead = 30s;
// Output goes out in pieces of about this size.
constexpr std::size_t kOutputPiece = 1 << 20;

void SayCannotRead(const std::filesystem::path& log, const std::string& problem) {
    std::fprintf(stderr, "kelvorin: cannot read the results log %s: %s\n", log.c_str(),
                 problem.c_str());
}

// Whether descriptor is the open log itself: the answer must never go into the log.
bool IsTheLog(int descriptor, int logDescriptor) {
    // Device and inode together identify a file whatever name it was opened by, so output
    // redirected with ">>" into the log is caught too. A descriptor that cannot be examined counts
    // as not the log.
    struct stat output = {};
    struct stat log = {};
    return ::fstat(descriptor, &output) == 0 && ::fstat(logDescriptor, &log) == 0 &&
           output.st_dev == log.st_dev && output.st_ino == log.st_ino;
}

// Checks a name without opening it. A second hard link to the log gives true, as it shares the
// inode; a missing name gives false. lstat describes a symbolic link itself, so a link to the log
// gives false here and is left to OpenOutputFile, which refuses it.
bool NamesTheLog(const std::string& path, int logDescriptor) {
    struct stat output = {};
    struct stat log = {};
    return ::lstat(path.c_str(), &output) == 0 && ::fstat(logDescriptor, &log) == 0 &&
           output.st_dev == log.st_dev && output.st_ino == log.st_ino;
}

// The log open for reading, closed at the end of the command.
class OpenLog {
public:
    OpenLog()
        : log_(OpenLogForReading(ResultsFile(RunningProgram()))) {}
    ~OpenLog() {
        if (log_.Descriptor >= 0) {
            ::close(log_.Descriptor);
        }
    }
    // A copy would close the same descriptor a second time.
    OpenLog(const OpenLog&) = delete;
    OpenLog& operator=(const OpenLog&) = delete;

    bool Open() const {
        if (log_.Descriptor < 0) {
            SayCannotRead(log_.Log, log_.Problem);
        }
        return log_.Descriptor >= 0;
    }
    int Descriptor() const { return log_.Descriptor; }
    const std::filesystem::path& Path() const { return log_.Log; }

    // Every line in turn, each read under the deadline. False, said on standard error,
    // when a read fails.
    bool ForEach(const LineVisitor& visit) const {
        // Lives for the whole pass and is told through the lambda when ForEachLine changes its
        // reading state.
        ReadDeadline deadline(log_.Log.string(), kLongestRead, kLogUnreadable);
        const int error =
            ForEachLine(log_.Descriptor, visit, [&](bool reading) { deadline.Reading(reading); });
        if (error != 0) {
            SayCannotRead(log_.Log, std::strerror(error));
        }
        return error == 0;
    }

private:
    LogForReading log_;
};

// The year in local time; tm_year counts from 1900, so 125 gives 2025.
std::chrono::year ThisYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::year{local.tm_year + 1900};
}

// How the export reads the date texts: by the pattern given for an older log; else as a save
// here and now would write them.
ExportDates DatesOfTheExport(const CommandLineRequest& request) {
    const RegionalSettings user = ReadRegionalSettings();
    ExportDates dates;
    dates.LatestYear = ThisYear();
    // A given pattern replaces only the short date pattern and its separator; the user's other
    // settings stay.
    if (request.DateFormat) {
        dates.Settings = user;
        dates.Settings.ShortDatePattern = *request.DateFormat;
        dates.Settings.DateSeparator = SeparatorOfPattern(*request.DateFormat);
    } else {
        dates.Settings =
            SettingsForSaving(user, ReadDateFormSetting(std::filesystem::path(kConfigFile)));
    }
    return dates;
}

int Find(const std::string& text) {
    const OpenLog log;
    if (!log.Open()) {
        return kLogUnreadable;
    }
    if (IsTheLog(STDOUT_FILENO, log.Descriptor())) {
        SayCannotRead(log.Path(), "standard output goes into it");
        return kLogUnreadable;
    }
    const NameSearch search(text);
    std::string out;
    std::size_t found = 0;
    bool written = true;
    const bool read = log.ForEach([&](std::string_view line, std::size_t) {
        // The match is made on the record's parsed fields, but the whole line is printed.
        if (!search.Matches(ReadLogLine(line))) {
            return;
        }
        ++found;
        out += PlainLine(line);
        out += '\n';
        // A piece goes out with the line that brings it to 1048576 bytes or more, so lines are
        // never split between pieces. After a failed write no other is tried.
        if (out.size() >= kOutputPiece && written) {
            written = WriteOutput(stdout, out, "to standard output");
            out.clear();
        }
    });
    out += std::to_string(found) + (found == 1 ? " record found\n" : " records found\n");
    if (written) {
        written = WriteOutput(stdout, out, "to standard output");
    }
    if (!read) {
        return kLogUnreadable;
    }
    if (!written) {
        return kLogUnreadable;
    }
    return found > 0 ? 0 : 1;
}

int Export(const CommandLineRequest& request) {
    const OpenLog log;
    if (!log.Open()) {
        return kLogUnreadable;
    }
    const ExportDates dates = DatesOfTheExport(request);
    const std::string where = request.OutputFile ? *request.OutputFile : "standard output";
    const auto cannotWrite = [&](const std::string& problem) {
        std::fprintf(stderr, "kelvorin: cannot write the export to %s: %s\n", where.c_str(),
                     problem.c_str());
        return 1;
    };
    int output = STDOUT_FILENO;
    if (request.OutputFile) {
        // Has to come before OpenOutputFile, which empties an existing file: afterwards the log's
        // records would already be gone.
        if (NamesTheLog(*request.OutputFile, log.Descriptor())) {
            return cannotWrite("it is the results log, which is never written to");
        }
        const OutputFile file = OpenOutputFile(*request.OutputFile);
        if (file.Descriptor < 0) {
            return cannotWrite(file.Problem);
        }
        output = file.Descriptor;
    }
    // Standard output is already open and has no name to look up, so this is the check that covers
    // it.
    if (IsTheLog(output, log.Descriptor())) {
        return cannotWrite("it is the results log, which is never written to");
    }
    // The header is in the buffer before the first line, so an empty log still gives a header.
    std::string out = CsvHeader();
    int error = 0;
    const bool read = log.ForEach([&](std::string_view line, std::size_t number) {
        out += CsvRow(number, line, dates);
        if (out.size() >= kOutputPiece && error == 0) {
            // Once error is set, later pieces are skipped and the first cause is the one reported.
            error = WriteAll(output, out).Error;
            out.clear();
        }
    });
    if (error == 0) {
        error = WriteAll(output, out).Error;
    }
    // The file is closed even after a failed write, since close stands before the test of error.
    // Its own failure counts because some file systems report a failed write only then.
    if (output != STDOUT_FILENO && ::close(output) != 0 && error == 0) {
        error = errno;
    }
    // A failed read outranks a failed write; ForEach has already reported it, so only one line
    // reaches standard error.
    if (!read) {
        return kLogUnreadable;
    }
    return error != 0 ? cannotWrite(std::strerror(error)) : 0;
}

} // namespace

int RunRecordsCommand(const CommandLineRequest& request) {
    // Anything but Find with a text runs as an export, so the caller settles the action
    // beforehand.
    if (request.Action == CommandLineAction::Find && request.FindText) {
        return Find(*request.FindText);
    }
    return Export(request);
}

} // namespace kelvorin
