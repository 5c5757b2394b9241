// Every text that the five number fields can hold, read by ParseFieldNumber and, independently,
// by std::from_chars on the same digits rewritten as "-12.34".

#include "calc/number_text.h"

#include "base/errors.h"
#include "maskfield/field_masks.h"
#include "maskfield/mask_model.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kelvorin {
namespace {

// These strings have to stay above kMasks: its initialiser copies them through PositionsOf, and
// objects of one file are initialised in the order of their definitions.
const std::string kDigitOrBlank = "0123456789 ";
const std::string kDigitSignOrBlank = "0123456789+- ";

// What each position of a field can hold, read off the field's own mask.
struct Mask {
    const char* name;
    std::vector<std::string> positions;
};

// Turns an edit mask into the characters allowed at each position. A literal becomes a string of
// one character, so it takes part in the enumeration with a single choice.
Mask PositionsOf(const char* name, const char* editMask) {
    const EditMask mask(editMask);
    Mask result{name, {}};
    for (std::size_t i = 0; i < mask.Width(); ++i) {
        const MaskCell& cell = mask.Cell(i);
        switch (cell.Type) {
        case MaskCell::Kind::Digit:
            result.positions.push_back(kDigitOrBlank);
            break;
        case MaskCell::Kind::SignOrDigit:
            result.positions.push_back(kDigitSignOrBlank);
            break;
        case MaskCell::Kind::Literal:
            result.positions.push_back(std::string(1, cell.Literal));
            break;
        }
    }
    return result;
}

const std::vector<Mask> kMasks = {
    PositionsOf("K1 and K2", kKeratometryMask),
    PositionsOf("axial length", kAxialLengthMask),
    PositionsOf("A-constant", kAConstantMask),
    PositionsOf("desired refraction", kRefractionMask),
};

// Counts through the combinations like an odometer whose first position turns fastest. Two digit
// cells and a literal give 11 x 11 x 1 = 121 texts. Each position needs at least one character, or
// its counter would never match the size and wrap.
template <typename Visit> void ForEachText(const Mask& mask, Visit visit) {
    std::vector<std::size_t> choice(mask.positions.size(), 0);
    std::string text(mask.positions.size(), ' ');
    while (true) {
        for (std::size_t i = 0; i < choice.size(); ++i) {
            text[i] = mask.positions[i][choice[i]];
        }
        visit(text);
        std::size_t i = 0;
        // A position that has used its last character goes back to the first and carries into the
        // next one. A carry out of the last position ends the loop.
        while (i < choice.size() && ++choice[i] == mask.positions[i].size()) {
            choice[i++] = 0;
        }
        if (i == choice.size()) {
            return;
        }
    }
}

// The accepted form, with the blanks at either end removed: an optional sign, digits, the
// comma, digits; nothing else, so a blank inside rejects. The value is read by from_chars,
// which rounds to the nearest double and knows no locale.
std::optional<double> ReadIndependently(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    if (first == std::string::npos) {
        return std::nullopt;
    }
    std::string core = text.substr(first, last - first + 1);
    std::string sign;
    if (core[0] == '+' || core[0] == '-') {
        // A plus is dropped because from_chars accepts only a minus.
        sign = core[0] == '-' ? "-" : "";
        core.erase(0, 1);
    }
    const auto comma = core.find(',');
    if (comma == std::string::npos) {
        return std::nullopt;
    }
    const std::string integer = core.substr(0, comma);
    const std::string fraction = core.substr(comma + 1);
    // The sign has been taken off, so a second sign or a blank between digits is rejected here.
    for (const std::string& digits : {integer, fraction}) {
        if (digits.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
    }
    // A missing side of the comma counts as zero: ",5" is read as "0.5" and "-," as "-0.0". The
    // result always has a form that from_chars accepts.
    const std::string normalised =
        sign + (integer.empty() ? "0" : integer) + "." + (fraction.empty() ? "0" : fraction);
    double value = 0.0;
    std::from_chars(normalised.data(), normalised.data() + normalised.size(), value);
    return value;
}

std::string Shown(double value) {
    char text[32];
    // Seventeen significant digits tell any two doubles apart, so a last-bit difference is visible
    // in the failure message.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

TEST(ParseFieldNumberMasks, EveryFieldTextReadsAsItsDigitsOrIsRejected) {
    for (const Mask& mask : kMasks) {
        SCOPED_TRACE(mask.name);
        std::size_t texts = 0;
        std::size_t failures = 0;
        ForEachText(mask, [&](const std::string& text) {
            ++texts;
            const std::optional<double> expected = ReadIndependently(text);
            std::optional<double> read;
            try {
                // A rejected text leaves read empty, to be matched with an empty expected value.
                // Only EConvertError counts as a rejection; another exception ends the test.
                read = ParseFieldNumber(text, ',');
            } catch (const EConvertError&) {
            }
            // Comparing the bits also separates -0.0 from 0.0, which == would treat as equal, so
            // the sign of a text such as "-0,00" must survive.
            const bool same = expected.has_value() == read.has_value() &&
                              (!expected || std::bit_cast<std::uint64_t>(*expected) ==
                                                std::bit_cast<std::uint64_t>(*read));
            // All failures are counted, but only the first ten of each mask are printed.
            if (!same && ++failures <= 10) {
                ADD_FAILURE() << "'" << text << "' read " << (read ? Shown(*read) : "as an error")
                              << ", expected " << (expected ? Shown(*expected) : "an error");
            }
        });
        EXPECT_EQ(failures, 0u) << "of " << texts << " texts";
    }
}

} // namespace
} // namespace kelvorin
