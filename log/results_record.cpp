#include "log/results_record.h"

#include "base/control_characters.h"
#include "log/date_text.h"
#include "log/name_field.h"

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
    // After the name field is cut and padded: a control character counts as one character of
    // the name there and becomes one blank here, so the field keeps its width.
    return BlankControlCharacters(record);
}

} // namespace kelvorin
