/*
 * Folds the search text once and each record's unpadded name per call, then looks for the one in
 * the other.
 */
#include "records/record_search.h"

#include "log/case_folding.h"

namespace kelvorin {

NameSearch::NameSearch(std::string_view text)
    : folded_(CaseFolded(text)) {}

bool NameSearch::Matches(const LogLineFields& line) const {
    if (line.Kind != LogLineKind::Record) {
        return false;
    }
    return CaseFolded(NameWithoutPadding(line.Name)).find(folded_) != std::string::npos;
}

} // namespace kelvorin
