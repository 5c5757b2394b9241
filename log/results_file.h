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

// Appends record (one line, without its line end) and CR LF to the file, creating the file
// when it is missing, with the read and write bits of the folder it is created in (see
// OpenOrCreateForAppend). The bytes already in the file stay as they are, whatever they are;
// a last line without a line end is continued by the record.
//
// The file is locked while the record goes in, and the record reaches the file whole or not
// at all: when writing or flushing fails, the file is cut back to its length before the
// save, and the cut-back is flushed to the disk before the failure is reported. The file is
// closed again before this returns or throws.
//
// Throws EInOutError with the code of the failure: 2 no such folder, 4 too many open files,
// 5 no permission or a read-only file system, 32 another running copy holds the file,
// 29 a failing device, 59 a network share out of reach, 101 the disk or the quota is full,
// 223 the file would grow beyond the largest size allowed (a file size limit of the process
// included: the save fails, the program lives on), otherwise the system's error number. A
// save never waits: a pipe in place of the file that nobody reads fails with 6, one whose
// buffer is full with 11. A signal that interrupts a call is no failure.
void AppendToResultsFile(const std::filesystem::path& file, std::string_view record);

// The same through the given calls, which tests replace to make one of them fail.
void AppendToResultsFile(const std::filesystem::path& file, std::string_view record,
                         FileCalls& calls);

} // namespace kelvorin
