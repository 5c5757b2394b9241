/*
 * Asks fontconfig for each required face and reports whether it is really installed. CheckFonts()
 * loads one configuration, passes it to FaceLine() for each face and releases it at the end.
 * Fontconfig answers a request with the nearest font it has, so FaceLine() compares family, weight
 * and slant of the answer with what was wanted. A failure names the substitute and the package to
 * install.
 */
#include "verify/font_check.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

namespace kelvorin {

namespace {

// Lets unique_ptr release a pattern on each of the early returns in FaceLine().
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

std::string FaceName(const FontFace& face) {
    std::string name = face.Family;
    if (face.Bold) {
        name += " Bold";
    }
    if (face.Italic) {
        name += " Italic";
    }
    if (!face.Bold && !face.Italic) {
        name += " Regular";
    }
    return name;
}

// The string belongs to the pattern, so it is copied before the pattern goes. A missing property
// gives "?", which keeps the report line readable.
std::string StringOf(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value != nullptr) {
        return reinterpret_cast<const char*>(value);
    }
    return "?";
}

// A font can carry several family names, for instance in different languages, so each is tried
// until fontconfig has no more. Case is ignored.
bool HasFamily(FcPattern* pattern, const char* family) {
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(family)) == 0) {
            return true;
        }
    }
    return false;
}

// The result of the call is not needed: without a match, value keeps the fallback.
int IntegerOf(FcPattern* pattern, const char* object, int fallback) {
    int value = fallback;
    FcPatternGetInteger(pattern, object, 0, &value);
    return value;
}

CheckLine FaceLine(FcConfig* config, const FontFace& face, const char* package) {
    const std::string subject = "font " + FaceName(face);
    if (config == nullptr) {
        return {Verdict::Fail, subject, "fontconfig cannot load its configuration"};
    }
    Pattern wanted(FcPatternCreate());
    FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(face.Family));
    FcPatternAddInteger(wanted.get(), FC_WEIGHT, face.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(wanted.get(), FC_SLANT, face.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // FcFontMatch() expects both substitutions first: the configuration's rules, then defaults for
    // whatever the pattern leaves open.
    FcConfigSubstitute(config, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    const Pattern found(FcFontMatch(config, wanted.get(), &result));
    const std::string install = ": install the package " + std::string(package);
    if (!found) {
        return {Verdict::Fail, subject, "fontconfig finds no font at all" + install};
    }
    const std::string file = StringOf(found.get(), FC_FILE);
    if (!HasFamily(found.get(), face.Family)) {
        return {Verdict::Fail, subject,
                std::string(face.Family) + " is missing; fontconfig gives " +
                    StringOf(found.get(), FC_FAMILY) + " (" + file + ") instead" + install};
    }
    // Heavier weights than bold count as bold, semibold does not. In the next line any slant other
    // than roman, oblique included, counts as italic.
    const bool bold = IntegerOf(found.get(), FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_BOLD;
    const bool italic = IntegerOf(found.get(), FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    // Works both ways: a bold font in answer to a regular request fails just like a regular one in
    // answer to bold.
    if (bold != face.Bold || italic != face.Italic) {
        return {Verdict::Fail, subject,
                "this style is missing; fontconfig gives " + StringOf(found.get(), FC_STYLE) +
                    " (" + file + ") instead" + install};
    }
    return {Verdict::Pass, subject, file};
}

} // namespace

std::vector<CheckLine> CheckFonts(std::span<const FontFace> faces, const char* package) {
    // A configuration of its own, read as the window's would be (FONTCONFIG_FILE included),
    // and let go afterwards.
    FcConfig* config = FcInitLoadConfigAndFonts();
    std::vector<CheckLine> lines;
    // Without a configuration the loop still runs, and each face gets its own failing line.
    for (const FontFace& face : faces) {
        lines.push_back(FaceLine(config, face, package));
    }
    if (config != nullptr) {
        FcConfigDestroy(config);
    }
    return lines;
}

} // namespace kelvorin
