#pragma once

// The editing rules of a masked number field, without a toolkit: the field's text always
// stands at the mask's full width, literals at their places and a blank in every empty
// position; the caret selects the character it stands on, so typing overwrites. Every
// operation says whether the shown text changed (the field's change notice) and whether
// the keystroke was refused (the beep).
//
// Mask language, as far as the fields use it: "body;saveLiterals;blank".
//   "!"        directive: the text is right-justified (empty positions lead)
//   "9"        a digit position: "0" to "9"
//   "#"        a sign-or-digit position: "0" to "9", "+", "-" or a blank
//   "\c"       the character c as a literal
//   other      a literal, shown at its place and never typed over
// The second part must be "1" (literals are part of the text) and the third part is the
// character shown in an empty position. Mask characters for positions or directives that
// no field uses (letters, required digits, case conversion, date and time separators) are
// refused with std::invalid_argument rather than misread as literals.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvorin {

struct MaskCell {
    enum class Kind { Digit, SignOrDigit, Literal };
    Kind Type = Kind::Literal;
    // The character of a literal cell.
    char Literal = '\0';
};

// A parsed edit mask.
class EditMask {
public:
    EditMask() = default;
    // Throws std::invalid_argument for a mask that this model does not implement.
    explicit EditMask(std::string_view mask);

    std::size_t Width() const { return cells_.size(); }
    bool IsLiteral(std::size_t index) const;
    bool Accepts(std::size_t index, char32_t character) const;
    char Blank() const { return blank_; }
    const MaskCell& Cell(std::size_t index) const { return cells_[index]; }

    // Literals at their places, a blank in every position.
    std::string EmptyText() const;
    // A text laid out on the mask: see MaskModel::SetText.
    std::string Format(std::string_view text) const;
    // What a position holds once it accepted the character: a typed space is the blank.
    char Stored(char32_t accepted) const;

    // A position is a cell that is not a literal. Indexes run from 0 to Width(), the end.
    // The first position after index, or Width() when none follows.
    std::size_t NextPosition(std::size_t index) const;
    // The first position at or after index, or Width().
    std::size_t PositionFrom(std::size_t index) const;
    std::optional<std::size_t> PreviousPosition(std::size_t index) const;
    // The first literal cell after index that holds this character.
    std::optional<std::size_t> LiteralAfter(std::size_t index, char32_t character) const;

private:
    std::vector<MaskCell> cells_;
    char blank_ = '_';
    bool rightJustified_ = false;
};

// What one operation did to the field.
struct EditOutcome {
    bool Changed = false; // the shown text differs: raise the change notice
    bool Beep = false;    // a refused keystroke
};

struct CutOutcome {
    EditOutcome Outcome;
    std::string ClipboardText; // the selected text before it was blanked
};

struct Selection {
    std::size_t Start = 0;
    std::size_t Length = 0;
};

class MaskModel {
public:
    MaskModel() = default;

    // Sets a new mask and an empty text with the caret at the start.
    void SetEditMask(std::string_view mask);
    const EditMask& Mask() const { return mask_; }

    // Replaces the text as a whole, without a change notice. A text that is not a complete
    // template is laid out again: with "!" its leading blanks are dropped and the rest is
    // placed from the right, each literal matched at its place; without "!" from the left.
    // A character that its position refuses becomes a blank. The caret goes to the start
    // and Esc restores this text from now on.
    void SetText(std::string_view text);
    const std::string& Text() const { return text_; }

    // The selection as shown: a real selection, or the one character under the caret, or
    // nothing when the caret stands behind the last character.
    Selection Selected() const;
    std::string SelectedText() const;
    std::size_t Anchor() const { return anchor_; }
    std::size_t Caret() const { return caret_; }

    // The field receives the focus: Esc restores the text it has now. By keyboard the whole
    // text is selected; a mouse click places the caret itself.
    void FocusIn(bool selectAll);
    void PlaceCaret(std::size_t index);
    // An explicit range, as dragged with the mouse; equal ends mean a caret at that index.
    void Select(std::size_t anchor, std::size_t caret);
    void SelectAll();

    // The arrows step from position to position over the literals; with extend they move
    // one character and grow or shrink the selection, keeping the shown character in it.
    void MoveLeft(bool extend);
    void MoveRight(bool extend);
    void MoveHome(bool extend);
    void MoveEnd(bool extend);

    EditOutcome Type(char32_t character);
    EditOutcome Delete();
    EditOutcome Backspace();
    CutOutcome Cut();
    EditOutcome Paste(std::u32string_view text);
    EditOutcome Escape();

private:
    bool HasRangeSelected() const;
    void Collapse(std::size_t index);
    // Blanks every position in [start, end); literals stay.
    void BlankRange(std::size_t start, std::size_t end);
    // A character typed at a position is either taken or, if it is a later literal, moves
    // the caret behind that literal; otherwise the position refuses it.
    bool CanEnter(std::size_t position, char32_t character) const;
    void Enter(std::size_t position, char32_t character);
    EditOutcome TypeOverRange(char32_t character);
    void StartExtending(bool towardsStart);
    EditOutcome Outcome(const std::string& before) const { return {text_ != before, false}; }

    EditMask mask_;
    std::string text_;
    // The text that Esc brings back: the one at focus-in or at the last whole replacement.
    std::string restoreText_;
    // anchor_ == caret_ is a caret that selects the one character it stands on.
    std::size_t anchor_ = 0;
    std::size_t caret_ = 0;
};

} // namespace kelvorin
