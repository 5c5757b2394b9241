#include "log/results_record.h"

#include "log/date_text.h"
#include "log/name_field.h"

#include <algorithm>

namespace kelvorin {

std::string ResultsRecord(const SavedCaseTexts& texts, std::chrono::year_month_day date,
                          const RegionalSettings& settings) {
    std::string record = DateText(date, settings);
    record += "  " + NameField25(texts.Name);
    record += "  " + texts.Eye;
    record += "  K1=" + texts.K1;
    record += "  K2=" + texts.K2;
    record += "  L=" + texts.L;
    record += "  A=" + texts.A;
    record += "  IOL: " + texts.LensTableRow;
    std::replace_if(
        record.begin(), record.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return record;
}

} // namespace kelvorin
