#pragma once

// The results log "Results.txt" beside the program: one line per saved case, oldest first,
// each ended by CR LF. The program only ever appends to it.

#include "log/file_calls.h"

#include <filesystem>
#include <string_view>

namespace kelvorin {

// The results log that belongs to the program at the executable's path: "Results.txt" in
// the same folder.
std::filesystem::path ResultsFile(const std::filesystem::path& executable);

// Appends record (one line, without its line end) and CR LF to the file. The file is opened
// as OpenLogForAppend says: a link in file's place is followed once, and the log it names
// must be a plain file with no other name; a missing file is created with the read and write
// bits of the folder it is created in. The bytes already in the file stay as they are,
// whatever they are; a file whose last line lacks its line end gets one before the record, so
// that the record starts a line of its own.
//
// The file is locked while the record goes in, and before the first byte is written the
// record is checked to fit under the process's file size limit and room for it is reserved,
// so that a size limit, a full disk or a quota leaves the file as it was. When writing or
// flushing fails all the same, the file is cut back to its length before the save and the
// cut-back is flushed to the disk before the failure is reported. The file is closed again
// before this returns or throws.
//
// On a network share the end of the file is read from the server before the record goes
// in, and the record is read back from the server after the flush: a save is reported done
// only when the server holds it where it belongs. Where the server does not, or cannot be
// asked, the save fails with the network error (59), taking out only a piece of its own
// record that it finds there.
//
// A save reported as failed leaves nothing in the log, except under 59, which says that the
// outcome is unknown: besides the share above, a file that cannot be cut back (one that may
// only be appended to, as the package makes the log) after bytes of the record reached it and
// a later step failed, and a close that fails after the whole record was flushed. 59 is
// therefore the one failure after which the log is worth a look before saving the case again.
//
// Throws EInOutError with the code of the failure (see io_error_code.h): 2 no such file
// behind a link or no such folder, 3 a path through something that is not a folder, 4 too
// many open files, 5 no permission, a read-only file system, anything in the log's place
// that is not a plain file with one name (a link, a hard-linked file, a folder, a pipe, a
// device), or a log that is not the folder's owner's in a folder that others may write into
// (nor made there by anyone but that owner), 29 a failing device, 32 another running copy
// holds the file, 59 a network share out of reach or an outcome unknown, 101 the disk or the
// quota is full, 109 a pipe whose reader has gone, 223 the file would grow beyond the largest
// size allowed (a file size limit of the process included). No signal ends the program during
// a save, and a save never waits. A signal that interrupts a call is no failure.
void AppendToResultsFile(const std::filesystem::path& file, std::string_view record);

// The same through the given calls, which tests replace to make one of them fail.
void AppendToResultsFile(const std::filesystem::path& file, std::string_view record,
                         FileCalls& calls);

} // namespace kelvorin
