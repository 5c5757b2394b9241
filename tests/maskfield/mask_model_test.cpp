// The editing rules of the masked number fields, driven by key sequences.
//
// A field's state is written as its text with the selection in brackets: "4[3],00" is the
// caret on the "3" (the character it selects), "[43,00]" the whole text selected, and
// "43,00|" the caret behind the last character. Keys are typed characters or braced
// commands: {Del} {BS} {Esc} {Left} {Right} {Home} {End}, {S-Left} and the like with Shift,
// {Cut}, {Paste} (what was cut), {Paste:text}, {Focus} (by keyboard), {Click:n} (focus by
// a mouse click on character n).

#include "maskfield/field_masks.h"
#include "maskfield/mask_model.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace kelvorin {
namespace {

// The window's masks: K1, K2 and the axial length share one.
constexpr const char* K = kKeratometryMask;
// The widest of the three masks: six characters, three of them before the comma, so the comma sits
// at index 3 and not at 2 as under K. Cases with this mask show that the rules follow the mask and
// not one fixed comma position.
constexpr const char* A = kAConstantMask;
// As wide as K, but its first position also takes a sign or a blank. That is why the cases that
// accept a sign use R, while the same keys under K are refused with a beep.
constexpr const char* R = kRefractionMask;

// Splits a bracketed state into plain text and offsets, then puts the model into it. The model
// must already have its mask, because SetText fits the text to it. The state needs either a "|" or
// a pair of brackets; with neither, start and end stay at npos and go to Select as they are. A
// failed assertion in here leaves only this function, and the calling test goes on.
void Arrange(MaskModel& model, std::string_view state) {
    std::string text;
    std::size_t start = std::string::npos;
    std::size_t end = std::string::npos;
    std::size_t caret = std::string::npos;
    for (const char c : state) {
        if (c == '[') {
            // The markers are not copied into the text, so its size so far is the index of the
            // next real character. For "4[3],00" the text is "4" at the opening bracket and "43"
            // at the closing one, which gives start 1 and end 2.
            start = text.size();
        } else if (c == ']') {
            end = text.size();
        } else if (c == '|') {
            caret = text.size();
        } else {
            text += c;
        }
    }
    // SetText also renews the text that Esc brings back, so in every key case the arranged text is
    // the first restore point.
    model.SetText(text);
    // SetText pads or cuts whatever does not fill the mask: "4,5" under K becomes " 4, 5". The
    // offsets collected above would then point at the wrong characters, so a state has to be
    // written at full width, blanks included.
    ASSERT_EQ(model.Text(), text) << "not a complete template: " << state;
    if (caret != std::string::npos) {
        model.PlaceCaret(caret);
    } else if (end - start == 1) {
        // One bracketed character means the caret, not a range selected by hand. Both show the
        // same afterwards, but this branch sets the caret the way a click does.
        model.PlaceCaret(start);
    } else {
        model.Select(start, end);
    }
}

// The reverse of Arrange: it turns the model's text and selection back into the bracket notation,
// so that one string comparison checks both. The model reports a caret on a character as a
// selection of length 1, and a length of 0 becomes the "|".
std::string Render(const MaskModel& model) {
    std::string state = model.Text();
    const Selection selected = model.Selected();
    if (selected.Length == 0) {
        state.insert(selected.Start, "|");
    } else {
        // The closing bracket goes in first, since inserting the opening one would move every
        // index behind it. With start 1 and length 1, "43,00" becomes "43],00" and then "4[3],00".
        state.insert(selected.Start + selected.Length, "]");
        state.insert(selected.Start, "[");
    }
    return state;
}

// Cuts each code point down to one char, which keeps the value only for ASCII. It is used for
// command names and click positions; typed and pasted text reaches the model at its full width.
std::string Narrow(std::u32string_view text) {
    return {text.begin(), text.end()};
}

// Totals over a whole key sequence, counted once per editing call and not per character:
// {Paste:12,34} over other text is one change, while typing the same four digits one by one can be
// four.
struct Tally {
    int Changes = 0;
    int Beeps = 0;
};

// Runs the keys against the model and counts change notices and beeps.
Tally Press(MaskModel& model, std::u32string_view keys) {
    Tally tally;
    // Lives for one Press call and starts empty, so {Paste} gives back only what a {Cut} earlier
    // in the same sequence took.
    std::u32string clipboard;
    // Only calls that return an EditOutcome pass through here. Arrows, Home, End, focus and clicks
    // add to neither total, which is why the cases made only of moves expect 0 and 0.
    const auto count = [&tally](EditOutcome outcome) {
        tally.Changes += outcome.Changed ? 1 : 0;
        tally.Beeps += outcome.Beep ? 1 : 0;
    };
    // Keyed by the exact text between the braces. The lambdas hold references to the model, the
    // tally and the clipboard, which is sound because the map does not outlive this call.
    const std::map<std::string, std::function<void()>> commands = {
        {"Del", [&] { count(model.Delete()); }},
        {"BS", [&] { count(model.Backspace()); }},
        {"Esc", [&] { count(model.Escape()); }},
        {"Left", [&] { model.MoveLeft(false); }},
        {"Right", [&] { model.MoveRight(false); }},
        {"Home", [&] { model.MoveHome(false); }},
        {"End", [&] { model.MoveEnd(false); }},
        {"S-Left", [&] { model.MoveLeft(true); }},
        {"S-Right", [&] { model.MoveRight(true); }},
        {"S-Home", [&] { model.MoveHome(true); }},
        {"S-End", [&] { model.MoveEnd(true); }},
        {"Focus", [&] { model.FocusIn(true); }},
        {"Cut",
         [&] {
             const CutOutcome cut = model.Cut();
             // Widens the cut text char by char, which suits the ASCII text of these masks. A cut
             // that takes nothing also replaces the earlier clipboard with an empty one.
             clipboard.assign(cut.ClipboardText.begin(), cut.ClipboardText.end());
             count(cut.Outcome);
         }},
        {"Paste", [&] { count(model.Paste(clipboard)); }},
    };
    while (!keys.empty()) {
        if (keys.front() != U'{') {
            // Everything outside braces is typed, so an opening brace itself cannot be sent as a
            // key.
            count(model.Type(keys.front()));
            keys.remove_prefix(1);
            continue;
        }
        // Each opening brace needs its closing one. For "{Del}4,5" close is 4, the command is the
        // 3 characters from index 1, and dropping close + 1 = 5 characters leaves "4,5".
        const std::size_t close = keys.find(U'}');
        const std::u32string_view command = keys.substr(1, close - 1);
        keys.remove_prefix(close + 1);
        // The colon tells the two paste forms apart: "Paste:" carries its own text, while a bare
        // "Paste" falls through to the map and uses the clipboard. Both prefixes are 6 characters
        // long, hence the 6 in each substr.
        if (command.starts_with(U"Paste:")) {
            count(model.Paste(command.substr(6)));
        } else if (command.starts_with(U"Click:")) {
            // Focus comes before the caret, as with a real click, so the clicked character has the
            // last word on the selection.
            model.FocusIn(false);
            model.PlaceCaret(std::stoul(Narrow(command.substr(6))));
        } else {
            // A misspelt command makes at() throw, so the case fails instead of passing with a key
            // that did nothing.
            commands.at(Narrow(command))();
        }
    }
    return tally;
}

// One row of the key tables. Changes and Beeps cover the whole sequence: {Del}0450 on a filled
// field gives 5 changes, one for the delete and one for each digit, while stepping over the comma
// adds none.
struct KeyCase {
    const char* name;
    const char* Mask;
    const char* Start;
    std::u32string_view Keys;
    const char* Expected;
    int Changes;
    int Beeps;
};

// Has no body because each row carries all its input. The suites from Typing to Moving all run the
// one test below, so a new editing rule usually needs just another row.
class MaskKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(MaskKeys, GiveTextSelectionChangesAndBeeps) {
    const KeyCase& row = GetParam();
    MaskModel model;
    // Must come before Arrange, whose SetText lays the text out by the mask.
    model.SetEditMask(row.Mask);
    Arrange(model, row.Start);

    // Arrange's own calls are not in this tally; only the keys count. Typing 7 on "4[3],00"
    // overwrites index 1, and the caret passes the comma at index 2 to land on index 3: "47,[0]0",
    // one change, no beep.
    const Tally tally = Press(model, row.Keys);

    EXPECT_EQ(Render(model), row.Expected);
    EXPECT_EQ(tally.Changes, row.Changes);
    EXPECT_EQ(tally.Beeps, row.Beeps);
}

// Overwrite typing, refusal with a beep, the comma jump, the caret on the comma.
INSTANTIATE_TEST_SUITE_P(
    Typing, MaskKeys,
    testing::Values(
        KeyCase{"DigitOverwritesAndMovesOn", K, "[4]3,00", U"5", "5[3],00", 1, 0},
        KeyCase{"DigitBeforeCommaStepsOverIt", K, "4[3],00", U"7", "47,[0]0", 1, 0},
        KeyCase{"LastDigitLeavesCaretAtEnd", K, "43,0[0]", U"5", "43,05|", 1, 0},
        KeyCase{"NoDigitAddedBehindLastPosition", K, "43,00|", U"7", "43,00|", 0, 1},
        KeyCase{"SameDigitRaisesNoChange", K, "[4]3,00", U"4", "4[3],00", 0, 0},
        KeyCase{"EmptiedFieldFourCommaFive", K, "[43,00]", U"{Del}4,5", "4 ,5[ ]", 3, 0},
        KeyCase{"EmptiedFieldFourDigits", K, "[43,00]", U"{Del}0450", "04,50|", 5, 0},
        KeyCase{"LetterRefused", K, "4[3],00", U"a", "4[3],00", 0, 1},
        KeyCase{"PlusRefusedInDigitPosition", K, "[4]3,00", U"+", "[4]3,00", 0, 1},
        KeyCase{"MinusRefusedInDigitPosition", K, "[4]3,00", U"-", "[4]3,00", 0, 1},
        KeyCase{"PeriodInIntegerPartRefused", K, "4[3],00", U".", "4[3],00", 0, 1},
        KeyCase{"SpaceRefusedInDigitPosition", K, "4[3],00", U" ", "4[3],00", 0, 1},
        KeyCase{"NonAsciiDigitLookalikeRefused", K, "4[3],00", U"\u0663", "4[3],00", 0, 1},
        KeyCase{"EveryRefusalBeeps", K, "4[3],00", U"ab.", "4[3],00", 0, 3},
        KeyCase{"PlusInFirstSignPosition", R, "[-]0,5 ", U"+", "+[0],5 ", 1, 0},
        KeyCase{"MinusInFirstSignPosition", R, "[ ]1,00", U"-", "-[1],00", 1, 0},
        KeyCase{"BlankInFirstSignPosition", R, "[-]0,5 ", U" ", " [0],5 ", 1, 0},
        KeyCase{"DigitInFirstSignPosition", R, "[-]0,5 ", U"1", "1[0],5 ", 1, 0},
        KeyCase{"SignRefusedInSecondPosition", R, "-[0],5 ", U"+", "-[0],5 ", 0, 1},
        KeyCase{"SignRefusedInDecimals", R, "-0,[5] ", U"-", "-0,[5] ", 0, 1},
        KeyCase{"CommaFromFirstPositionJumps", K, "[4]3,00", U",", "43,[0]0", 0, 0},
        KeyCase{"CommaFromSecondPositionJumps", K, "4[3],00", U",", "43,[0]0", 0, 0},
        KeyCase{"CommaJumpsInWideField", A, "1[1]8,20", U",", "118,[2]0", 0, 0},
        KeyCase{"CommaFromSignPositionJumps", R, "[-]0,5 ", U",", "-0,[5] ", 0, 0},
        KeyCase{"CommaBehindCommaRefused", K, "43,[0]0", U",", "43,[0]0", 0, 1},
        KeyCase{"CommaAtEndRefused", K, "43,00|", U",", "43,00|", 0, 1},
        KeyCase{"DigitOnCommaIsLost", K, "43[,]00", U"7", "43,[0]0", 0, 0},
        KeyCase{"LetterOnCommaIsLostWithoutBeep", K, "43[,]00", U"x", "43,[0]0", 0, 0},
        KeyCase{"NextDigitAfterCommaGoesToDecimals", K, "43[,]00", U"77", "43,7[0]", 1, 0}),
    CaseName());

// Focus by keyboard selects all; typing over a selection of several characters.
INSTANTIATE_TEST_SUITE_P(
    Selection, MaskKeys,
    testing::Values(
        KeyCase{"KeyboardFocusSelectsAll", K, "4[3],00", U"{Focus}7", "7[ ],  ", 1, 0},
        KeyCase{"MouseFocusKeepsClickedCharacter", K, "[43,00]", U"{Click:1}7", "47,[0]0", 1, 0},
        KeyCase{"DigitOverWholeText", K, "[43,00]", U"7", "7[ ],  ", 1, 0},
        KeyCase{"SelectionFromCommaEntersBehindIt", K, "43[,0]0", U"7", "43,7[0]", 1, 0},
        KeyCase{"SelectionAcrossCommaBlanksPositions", K, "4[3,0]0", U"9", "49,[ ]0", 1, 0},
        KeyCase{"RefusedKeyKeepsSelection", K, "[43,00]", U"x", "[43,00]", 0, 1},
        KeyCase{"CommaOverSelectionBlanksAndJumps", K, "[43,00]", U",", "  ,[ ] ", 1, 0},
        KeyCase{"ShiftRightSelectsThenDigitReplaces", K, "[4]3,00", U"{S-Right}{S-Right}5",
                "5[ ],00", 1, 0},
        KeyCase{"ShiftLeftKeepsShownCharacter", K, "43,[0]0", U"{S-Left}", "43[,0]0", 0, 0},
        KeyCase{"ShiftHomeSelectsToStart", K, "43,[0]0", U"{S-Home}", "[43,0]0", 0, 0},
        KeyCase{"ShiftEndSelectsToEnd", K, "4[3],00", U"{S-End}", "4[3,00]", 0, 0}),
    CaseName());

// Delete and Backspace.
INSTANTIATE_TEST_SUITE_P(
    Deleting, MaskKeys,
    testing::Values(
        KeyCase{"DeleteBlanksCharacterUnderCaret", K, "4[3],00", U"{Del}", "4[ ],00", 1, 0},
        KeyCase{"DeleteOnCommaKeepsIt", K, "43[,]00", U"{Del}", "43[,]00", 0, 0},
        KeyCase{"DeleteOnBlankRaisesNoChange", K, "4[ ],00", U"{Del}", "4[ ],00", 0, 0},
        KeyCase{"DeleteAtEndDoesNothing", K, "43,00|", U"{Del}", "43,00|", 0, 0},
        KeyCase{"SelectAllDeleteEmptiesField", K, "[43,00]", U"{Del}", "[ ] ,  ", 1, 0},
        KeyCase{"SelectAllDeleteEmptiesWideField", A, "[118,20]", U"{Del}", "[ ]  ,  ", 1, 0},
        KeyCase{"SelectAllDeleteEmptiesSignField", R, "[-0,5 ]", U"{Del}", "[ ] ,  ", 1, 0},
        KeyCase{"BackspaceFromEnd", K, "43,00|", U"{BS}", "43,0[ ]", 1, 0},
        KeyCase{"BackspaceStepsOverComma", K, "43,[0]0", U"{BS}", "4[ ],00", 1, 0},
        KeyCase{"BackspaceFromComma", K, "43[,]00", U"{BS}", "4[ ],00", 1, 0},
        KeyCase{"BackspaceAtFirstPositionDoesNothing", K, "[4]3,00", U"{BS}", "[4]3,00", 0, 0},
        KeyCase{"BackspaceBlanksSelection", K, "4[3,0]0", U"{BS}", "4[ ], 0", 1, 0},
        KeyCase{"BackspaceEmptiesWholeField", K, "43,00|", U"{BS}{BS}{BS}{BS}{BS}", "[ ] ,  ", 4,
                0}),
    CaseName());

// Cut and Paste.
INSTANTIATE_TEST_SUITE_P(
    Clipboard, MaskKeys,
    testing::Values(
        KeyCase{"CutBlanksSelection", K, "[43,00]", U"{Cut}", "[ ] ,  ", 1, 0},
        KeyCase{"CutCharacterUnderCaret", K, "4[3],00", U"{Cut}", "4[ ],00", 1, 0},
        KeyCase{"CutThenPasteRestores", K, "[43,00]", U"{Cut}{Paste}", "43,00|", 2, 0},
        KeyCase{"PasteOverWholeText", K, "[43,00]", U"{Paste:12,34}", "12,34|", 1, 0},
        KeyCase{"PasteRefusedCharacterBecomesBlank", K, "[43,00]", U"{Paste:4.5}", "4 ,5[ ]", 1, 0},
        KeyCase{"PasteOverflowIsDropped", K, "[43,00]", U"{Paste:123456}", "12,34|", 1, 0},
        KeyCase{"PasteAtCaretOverwritesOnward", K, "43,[0]0", U"{Paste:99}", "43,99|", 1, 0},
        KeyCase{"PastedDigitMovesPastComma", K, "4[3],00", U"{Paste:123}", "41,23|", 1, 0},
        KeyCase{"PastedLettersBecomeBlanks", K, "[43,00]", U"{Paste:ab}", "  ,[ ] ", 1, 0},
        KeyCase{"PastedSignIntoSignField", R, "[-0,5 ]", U"{Paste:+1,25}", "+1,25|", 1, 0},
        KeyCase{"PastedSignIntoDigitFieldBecomesBlank", K, "[43,00]", U"{Paste:-1,5}", " 1,5[ ]", 1,
                0},
        KeyCase{"PasteAtEndDropsEverything", K, "43,00|", U"{Paste:1}", "43,00|", 0, 0}),
    CaseName());

// Esc brings back the text at focus-in or at the last whole replacement.
INSTANTIATE_TEST_SUITE_P(
    Escape, MaskKeys,
    testing::Values(
        KeyCase{"EscRestoresStoredText", K, "[43,00]", U"{Del}7{Esc}", "[4]3,00", 3, 0},
        KeyCase{"EscWithoutEditChangesNothing", K, "4[3],00", U"{Esc}", "4[3],00", 0, 0},
        KeyCase{"EscRestoresTextAtFocusIn", K, "[43,00]", U"{Del}{Focus}7{Esc}", "[ ] ,  ", 3, 0},
        KeyCase{"EscRestoresPastedText", K, "[43,00]", U"{Paste:12,34}{BS}{Esc}", "[1]2,34", 3, 0}),
    CaseName());

// The arrows step over the comma; without Shift they collapse a selection.
INSTANTIATE_TEST_SUITE_P(
    Moving, MaskKeys,
    testing::Values(
        KeyCase{"RightStepsOverComma", K, "4[3],00", U"{Right}", "43,[0]0", 0, 0},
        KeyCase{"LeftStepsOverComma", K, "43,[0]0", U"{Left}", "4[3],00", 0, 0},
        KeyCase{"LeftFromEnd", K, "43,00|", U"{Left}", "43,0[0]", 0, 0},
        KeyCase{"RightFromLastPositionToEnd", K, "43,0[0]", U"{Right}", "43,00|", 0, 0},
        KeyCase{"LeftStopsAtFirstPosition", K, "[4]3,00", U"{Left}", "[4]3,00", 0, 0},
        KeyCase{"HomeAndEnd", K, "43,[0]0", U"{Home}5{End}", "53,00|", 1, 0},
        KeyCase{"LeftCollapsesSelectionToStart", K, "[43,00]", U"{Left}", "[4]3,00", 0, 0},
        KeyCase{"RightCollapsesSelectionToEnd", K, "[43,00]", U"{Right}", "43,00|", 0, 0}),
    CaseName());

// Calls Cut directly, because the key tables see the clipboard only through a later {Paste}.
TEST(MaskModelCut, ReturnsSelectedTextForClipboard) {
    MaskModel model;
    model.SetEditMask(K);
    Arrange(model, "4[3,0]0");

    const CutOutcome cut = model.Cut();

    // The comma inside the selection is copied along, yet it stays in the field: of indexes 1 to 3
    // only 1 and 3 turn blank, giving "4 , 0".
    EXPECT_EQ(cut.ClipboardText, "3,0");
    EXPECT_EQ(model.Text(), "4 , 0");
    EXPECT_TRUE(cut.Outcome.Changed);
}

// Behind the last character there is none under the caret, so Cut has nothing to take and the text
// stays as it was.
TEST(MaskModelCut, NothingAtEnd) {
    MaskModel model;
    model.SetEditMask(K);
    Arrange(model, "43,00|");

    const CutOutcome cut = model.Cut();

    EXPECT_EQ(cut.ClipboardText, "");
    EXPECT_FALSE(cut.Outcome.Changed);
}

TEST(MaskModelSetText, PlacesCaretAtStartAndBecomesWhatEscRestores) {
    MaskModel model;
    model.SetEditMask(K);
    Arrange(model, "[43,00]");
    // Makes the text differ from the first restore point. Were SetText to leave that point alone,
    // Esc below would bring back "43,00" and report a change.
    Press(model, U"{Del}");

    model.SetText("12,34");

    EXPECT_EQ(Render(model), "[1]2,34");
    EXPECT_FALSE(model.Escape().Changed);
}

// Text is what SetText receives and Shown is the full width the field then displays. Under
// "!99,99;1;_" the text "4,5" fills each part from the right and shows "_4,_5"; without the
// leading "!" the digits stay left, as in "4 ,5 ".
struct LayoutCase {
    const char* name;
    const char* Mask;
    const char* Text;
    const char* Shown;
};

class MaskLayout : public testing::TestWithParam<LayoutCase> {};

// Checks the text alone; where SetText leaves the caret is covered by the MaskModelSetText test.
TEST_P(MaskLayout, SetTextShowsFullWidth) {
    const LayoutCase& row = GetParam();
    MaskModel model;
    model.SetEditMask(row.Mask);

    model.SetText(row.Text);

    EXPECT_EQ(model.Text(), row.Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, MaskLayout,
    testing::Values(LayoutCase{"StoredKeratometry", K, "43,00", "43,00"},
                    LayoutCase{"StoredAConstant", A, "118,20", "118,20"},
                    LayoutCase{"StoredRefractionKeepsTrailingBlank", R, "-0,5 ", "-0,5 "},
                    LayoutCase{"EmptyTemplate", K, "  ,  ", "  ,  "},
                    LayoutCase{"BlankInsideTemplate", K, "4 ,5 ", "4 ,5 "},
                    LayoutCase{"ShortTextFillsEachPartFromRight", K, "4,5", " 4, 5"},
                    LayoutCase{"DigitWithoutCommaFillsFromRight", K, "5", "  , 5"},
                    LayoutCase{"LeadingBlanksDropped", K, "   4,50", " 4,50"},
                    LayoutCase{"LongerTextLosesLeftmost", K, "143,00", "43,00"},
                    LayoutCase{"RefusedCharactersBecomeBlanks", K, "4a,b0", "4 , 0"},
                    LayoutCase{"SignKeptInSignField", R, "-4,25", "-4,25"},
                    LayoutCase{"EmptyText", K, "", "  ,  "},
                    LayoutCase{"LeftJustifiedWithoutDirective", "99,99;1; ", "4,5", "4 ,5 "},
                    LayoutCase{"MaskBlankCharacterShown", "!99,99;1;_", "4,5", "_4,_5"}),
    CaseName());

TEST(EditMaskParse, FieldMasksGiveWidthAndEmptyText) {
    // The width counts the comma as well: two positions, the comma and two more make 5.
    EXPECT_EQ(EditMask(K).Width(), 5u);
    EXPECT_EQ(EditMask(K).EmptyText(), "  ,  ");
    EXPECT_EQ(EditMask(A).Width(), 6u);
    EXPECT_EQ(EditMask(A).EmptyText(), "   ,  ");
    EXPECT_EQ(EditMask(R).EmptyText(), "  ,  ");
}

TEST(EditMaskParse, LiteralsEscapesAndDefaultBlank) {
    // The parentheses and the space between them and the last 9 are literals and stay in the empty
    // text; only the three 9s turn into blanks.
    EXPECT_EQ(EditMask("(99) 9;1; ").EmptyText(), "(  )  ");
    // A backslash makes the next character a literal, even a 9 or the semicolon that would
    // otherwise end the first part. The two unescaped 9s show the blank character "*", which gives
    // "9*#;*".
    EXPECT_EQ(EditMask("\\99\\#\\;9;1;*").EmptyText(), "9*#;*");
    // With no parts after the mask, the blank character is "_".
    EXPECT_EQ(EditMask("99").EmptyText(), "__");
}

TEST(EditMaskParse, RefusesWhatItDoesNotImplement) {
    // Each mask holds something the parser must reject instead of quietly reading it another way:
    // position characters other than 9, a ">" directive, "/" and ":" separators, a 0 in the second
    // part, a blank of two characters, a backslash with nothing behind it, and bytes outside
    // ASCII.
    for (const char* mask : {"!00,00;1; ", "LL;1; ", ">99;1; ", "99/99;1; ", "99:99;1; ",
                             "99,99;0; ", "99,99;1;  ", "99\\", "99\xC2\xB0;1; "}) {
        // The braces matter: with parentheses the statement would declare a variable named mask
        // instead of building an EditMask from the string.
        EXPECT_THROW(EditMask{mask}, std::invalid_argument) << mask;
    }
}

} // namespace
} // namespace kelvorin
