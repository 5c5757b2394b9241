/*
 * Turns a case into its log line and appends it; an exception while building leaves the file
 * untouched.
 */
#include "log/results_log.h"

namespace kelvorin {

void SaveResultsRecord(const SavedCaseTexts& texts, std::chrono::year_month_day date,
                       const RegionalSettings& settings, const std::filesystem::path& resultsFile) {
    const std::string record = ResultsRecord(texts, date, settings);
    AppendToResultsFile(resultsFile, record);
}

} // namespace kelvorin
