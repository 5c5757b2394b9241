#pragma once

// The results log: Save appends one line per case to "Results.txt" beside the program.
// This header is all that the window needs.

#include "log/date_text.h"
#include "log/name_field.h"
#include "log/results_file.h"
#include "log/results_record.h"

#include <chrono>
#include <filesystem>

namespace kelvorin {

// Builds the whole record of the case, dated date, and only then appends it to resultsFile.
// Throws EInOutError when the file cannot take it (see AppendToResultsFile).
void SaveResultsRecord(const SavedCaseTexts& texts, std::chrono::year_month_day date,
                       const RegionalSettings& settings, const std::filesystem::path& resultsFile);

} // namespace kelvorin
