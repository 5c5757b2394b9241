// The window's faces through fontconfig: found on this machine, which has the package, and
// missing under a configuration that knows only other fonts.

#include "verify/font_check.h"

#include "tests/support/environment_setting.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace kelvorin {
namespace {

// The two flags are bold, then italic: the first face is looked up as Bold Italic, the second as
// Bold.
constexpr std::array<FontFace, 2> kFaces = {
    {{"Liberation Sans", true, true}, {"Liberation Mono", true, false}}};

// The folder differs between systems, so just the end of the path is compared. The file name shows
// that the exact style was found, not merely the family.
TEST(CheckFonts, FindsEachFaceInItsOwnFile) {
    const std::vector<CheckLine> lines = CheckFonts(kFaces, "fonts-liberation2");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Result, Verdict::Pass) << lines[0].Finding;
    EXPECT_EQ(lines[0].Subject, "font Liberation Sans Bold Italic");
    EXPECT_TRUE(lines[0].Finding.ends_with("/LiberationSans-BoldItalic.ttf")) << lines[0].Finding;
    EXPECT_EQ(lines[1].Result, Verdict::Pass) << lines[1].Finding;
    EXPECT_TRUE(lines[1].Finding.ends_with("/LiberationMono-Bold.ttf")) << lines[1].Finding;
}

// A machine without the package: fontconfig would hand the window DejaVu in their place.
TEST(CheckFonts, NamesAMissingFamilyItsSubstituteAndThePackage) {
    TemporaryFolder folder;
    // The DejaVu folder is the one font folder listed, so the Liberation families cannot be found
    // even where they are installed. The cache goes into the test's folder, away from the user's
    // own.
    folder.Write("fonts.conf", "<?xml version=\"1.0\"?>\n"
                               "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                               "<fontconfig>\n"
                               "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                               "  <cachedir>" +
                                   (folder / "cache").string() +
                                   "</cachedir>\n"
                                   "</fontconfig>\n");
    // Declared after the folder and so destroyed before it: the variable does not outlast the file
    // it names.
    const test::EnvironmentSetting configuration("FONTCONFIG_FILE",
                                                 (folder / "fonts.conf").string());
    const std::vector<CheckLine> lines = CheckFonts(kFaces, "fonts-liberation2");
    ASSERT_EQ(lines.size(), 2u);
    // Both faces must fail with the same remedy, since one package holds the two families.
    for (const CheckLine& line : lines) {
        EXPECT_EQ(line.Result, Verdict::Fail) << line.Finding;
        EXPECT_TRUE(line.Finding.ends_with(": install the package fonts-liberation2"))
            << line.Finding;
    }
    // The comparison stops at DejaVu because fontconfig picks which of its faces stands in.
    EXPECT_TRUE(lines[0].Finding.starts_with("Liberation Sans is missing; fontconfig gives DejaVu"))
        << lines[0].Finding;
    EXPECT_TRUE(lines[1].Finding.starts_with("Liberation Mono is missing; fontconfig gives DejaVu"))
        << lines[1].Finding;
}

TEST(CheckFonts, SaysSoWhenNoFontIsThereAtAll) {
    TemporaryFolder folder;
    // With no dir element fontconfig has nowhere to look, so there is not even a substitute to
    // name.
    folder.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" +
                                   (folder / "cache").string() + "</cachedir></fontconfig>\n");
    const test::EnvironmentSetting configuration("FONTCONFIG_FILE",
                                                 (folder / "fonts.conf").string());
    const std::vector<CheckLine> lines = CheckFonts(kFaces, "fonts-liberation2");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Result, Verdict::Fail);
    // No family is named here, unlike the finding for a face that has a substitute.
    EXPECT_EQ(lines[0].Finding, "fontconfig finds no font at all: install the package "
                                "fonts-liberation2");
}

} // namespace
} // namespace kelvorin
