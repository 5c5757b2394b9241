/*
 * Keeps the text of a masked entry field at a fixed width, one character for each mask cell.
 * EditMask parses the mask into cells and answers which characters fit where; MaskModel holds the
 * text, an anchor and a caret, and applies keystrokes, clipboard and focus events to them. Editing
 * overwrites cells or sets them to the blank, so the other characters do not shift and literals
 * keep their places. Selected() yields the range an edit works on. SetEditMask, SetText, FocusIn
 * and Paste also set the text that Escape brings back.
 */
#include "maskfield/mask_model.h"

#include <algorithm>
#include <stdexcept>

namespace kelvorin {

namespace {

using Kind = MaskCell::Kind;

// Returned before anything is touched: text, caret and selection are then as they were before the
// keystroke.
constexpr EditOutcome Refused{false, true};

// Mask characters with a meaning that no field needs: required positions, letters, any
// character, case conversion, the locale's time and date separators, a literal blank.
constexpr std::string_view UnsupportedMaskCharacters = "0LlAaCc<>:/_";

bool IsDigit(char32_t character) {
    return character >= U'0' && character <= U'9';
}

// Through unsigned char, since a plain char may be signed: a byte above 0x7F would otherwise
// become a huge code point.
char32_t Wide(char character) {
    return static_cast<unsigned char>(character);
}

[[noreturn]] void Unsupported(std::string_view mask, std::string_view what) {
    throw std::invalid_argument("edit mask \"" + std::string(mask) + "\": " + std::string(what));
}

// The second part says whether literals belong to the text, the third is the blank.
char ParseBlank(std::string_view mask, std::string_view parts) {
    const std::size_t separator = parts.find(';');
    const std::string_view saveLiterals = parts.substr(0, separator);
    if (saveLiterals != "1") {
        Unsupported(mask, "only literals kept in the text (\"1\") are supported");
    }
    // "1" alone, without a second semicolon, gives the underscore; "1;" with nothing after it is
    // refused below.
    if (separator == std::string_view::npos) {
        return '_';
    }
    const std::string_view blank = parts.substr(separator + 1);
    if (blank.size() != 1) {
        Unsupported(mask, "the blank must be one character");
    }
    return blank[0];
}

} // namespace

// For "!99,99;1; " this gives five cells (digit, digit, literal comma, digit, digit), right
// justification and a space as the blank. An unsupported mask throws, so no half-parsed mask comes
// into use.
EditMask::EditMask(std::string_view mask) {
    if (std::any_of(mask.begin(), mask.end(), [](char c) { return Wide(c) > 0x7F; })) {
        Unsupported(mask, "only ASCII characters are supported");
    }
    std::size_t i = 0;
    for (; i < mask.size() && mask[i] != ';'; ++i) {
        const char c = mask[i];
        if (c == '!') {
            rightJustified_ = true;
        } else if (c == '9') {
            cells_.push_back({Kind::Digit});
        } else if (c == '#') {
            cells_.push_back({Kind::SignOrDigit});
        } else if (c == '\\') {
            // Stepping over the backslash here also keeps an escaped semicolon from ending the
            // loop: it becomes a literal cell.
            if (++i == mask.size()) {
                Unsupported(mask, "\"\\\" at the end escapes nothing");
            }
            cells_.push_back({Kind::Literal, mask[i]});
        } else if (UnsupportedMaskCharacters.find(c) != std::string_view::npos) {
            Unsupported(mask, std::string("mask character \"") + c + "\" is not supported");
        } else {
            cells_.push_back({Kind::Literal, c});
        }
    }
    if (i < mask.size()) {
        blank_ = ParseBlank(mask, mask.substr(i + 1));
    }
}

bool EditMask::IsLiteral(std::size_t index) const {
    return index < Width() && cells_[index].Type == Kind::Literal;
}

bool EditMask::Accepts(std::size_t index, char32_t character) const {
    if (index >= Width()) {
        return false;
    }
    switch (cells_[index].Type) {
    case Kind::Digit:
        return IsDigit(character);
    case Kind::SignOrDigit:
        // A space is accepted here but not in a digit cell; Stored() turns it into the mask's
        // blank.
        return IsDigit(character) || character == U'+' || character == U'-' || character == U' ';
    case Kind::Literal:
        break;
    }
    return false;
}

char EditMask::Stored(char32_t accepted) const {
    // The narrowing loses nothing for a character that Accepts() let through, as those are all
    // ASCII.
    return accepted == U' ' ? blank_ : static_cast<char>(accepted);
}

std::string EditMask::EmptyText() const {
    std::string text;
    for (const MaskCell& cell : cells_) {
        text += cell.Type == Kind::Literal ? cell.Literal : blank_;
    }
    return text;
}

// Lays text out over the cells, from the right end when right justified. With "!99,99;1; ", "4350"
// becomes "43,50", the comma being supplied by the mask, and "5,3" becomes " 5, 3": the 3 takes
// the last cell, the comma waits while the cell before it stays blank, and the 5 lands left of the
// comma.
std::string EditMask::Format(std::string_view text) const {
    const auto isBlank = [this](char c) { return c == ' ' || c == blank_; };
    // The empty positions gather on the justified side's far end, so blanks there carry
    // nothing and a shorter text moves up to the justified side.
    if (rightJustified_) {
        while (!text.empty() && isBlank(text.front())) {
            text.remove_prefix(1);
        }
    } else {
        while (!text.empty() && isBlank(text.back())) {
            text.remove_suffix(1);
        }
    }
    const std::size_t width = Width();
    const auto cellAt = [&](std::size_t step) { return rightJustified_ ? width - 1 - step : step; };
    const auto characterAt = [&](std::size_t step) {
        return rightJustified_ ? text[text.size() - 1 - step] : text[step];
    };
    // A literal of the text that a cell further on holds waits for its place.
    const auto literalFurtherOn = [&](std::size_t fromStep, char c) {
        for (std::size_t step = fromStep + 1; step < width; ++step) {
            const MaskCell& cell = cells_[cellAt(step)];
            if (cell.Type == Kind::Literal && cell.Literal == c) {
                return true;
            }
        }
        return false;
    };

    std::string laidOut = EmptyText();
    std::size_t taken = 0;
    for (std::size_t step = 0; step < width && taken < text.size(); ++step) {
        const std::size_t index = cellAt(step);
        const char c = characterAt(taken);
        if (IsLiteral(index)) {
            // A literal missing from the text uses up its cell but no character, so the same
            // character is tried on the next cell.
            taken += c == cells_[index].Literal ? 1 : 0;
        } else if (!literalFurtherOn(step, c)) {
            // Taken even when the cell does not accept it: an unfit character leaves a blank and
            // does not hold up the rest.
            ++taken;
            if (!isBlank(c) && Accepts(index, Wide(c))) {
                laidOut[index] = c;
            }
        }
    }
    return laidOut;
}

std::size_t EditMask::NextPosition(std::size_t index) const {
    return PositionFrom(index + 1);
}

// The first non-literal cell at or after index, or Width() when there is none, which is the
// caret's place behind the text.
std::size_t EditMask::PositionFrom(std::size_t index) const {
    while (index < Width() && IsLiteral(index)) {
        ++index;
    }
    return std::min(index, Width());
}

std::optional<std::size_t> EditMask::PreviousPosition(std::size_t index) const {
    // Looks strictly before index: in "99,99", index 3 gives 1, past the comma at 2. Index 0 gives
    // nothing.
    for (std::size_t i = std::min(index, Width()); i-- > 0;) {
        if (!IsLiteral(i)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> EditMask::LiteralAfter(std::size_t index, char32_t character) const {
    for (std::size_t i = index + 1; i < Width(); ++i) {
        if (IsLiteral(i) && Wide(cells_[i].Literal) == character) {
            return i;
        }
    }
    return std::nullopt;
}

void MaskModel::SetEditMask(std::string_view mask) {
    // Parsed before the assignment, so a mask that throws leaves the model with its former mask
    // and text.
    mask_ = EditMask(mask);
    text_ = mask_.EmptyText();
    restoreText_ = text_;
    Collapse(mask_.PositionFrom(0));
}

void MaskModel::SetText(std::string_view text) {
    text_ = mask_.Format(text);
    restoreText_ = text_;
    Collapse(mask_.PositionFrom(0));
}

// A bare caret counts as selecting the one character under it, and behind the last cell as
// selecting nothing. Delete, Paste and the caret moves rely on this to need no case of their own
// for a bare caret.
Selection MaskModel::Selected() const {
    if (anchor_ != caret_) {
        const std::size_t start = std::min(anchor_, caret_);
        return {start, std::max(anchor_, caret_) - start};
    }
    return {caret_, caret_ < mask_.Width() ? std::size_t{1} : std::size_t{0}};
}

std::string MaskModel::SelectedText() const {
    const Selection selected = Selected();
    return text_.substr(selected.Start, selected.Length);
}

void MaskModel::FocusIn(bool selectAll) {
    restoreText_ = text_;
    if (selectAll) {
        SelectAll();
    }
}

void MaskModel::PlaceCaret(std::size_t index) {
    Collapse(std::min(index, mask_.Width()));
}

void MaskModel::Select(std::size_t anchor, std::size_t caret) {
    anchor_ = std::min(anchor, mask_.Width());
    caret_ = std::min(caret, mask_.Width());
}

void MaskModel::SelectAll() {
    Select(0, mask_.Width());
}

void MaskModel::MoveLeft(bool extend) {
    if (extend) {
        StartExtending(true);
        caret_ -= caret_ > 0 ? 1 : 0;
        return;
    }
    const std::size_t start = Selected().Start;
    // With no editable cell further left, a selection still collapses to its start.
    Collapse(mask_.PreviousPosition(start).value_or(start));
}

void MaskModel::MoveRight(bool extend) {
    if (extend) {
        StartExtending(false);
        caret_ += caret_ < mask_.Width() ? 1 : 0;
        return;
    }
    const Selection selected = Selected();
    if (selected.Length > 0) {
        // Counts from the last selected character: a bare caret at 1 in "99,99" goes to 3, and so
        // does a selection of the first two cells.
        Collapse(mask_.NextPosition(selected.Start + selected.Length - 1));
    }
}

void MaskModel::MoveHome(bool extend) {
    if (extend) {
        StartExtending(true);
        caret_ = 0;
        return;
    }
    Collapse(mask_.PositionFrom(0));
}

void MaskModel::MoveEnd(bool extend) {
    if (extend) {
        StartExtending(false);
    }
    // Behind the last cell typing is refused, while Backspace still reaches the last editable
    // cell.
    caret_ = mask_.Width();
    if (!extend) {
        anchor_ = caret_;
    }
}

EditOutcome MaskModel::Type(char32_t character) {
    if (HasRangeSelected()) {
        return TypeOverRange(character);
    }
    const std::size_t index = Selected().Start;
    if (index >= mask_.Width()) {
        return Refused; // nothing is added behind the last position
    }
    if (mask_.IsLiteral(index)) {
        // Typing on a literal writes the literal again and steps past it.
        Collapse(mask_.NextPosition(index));
        return {};
    }
    if (!CanEnter(index, character)) {
        return Refused;
    }
    const std::string before = text_;
    Enter(index, character);
    return Outcome(before);
}

// Blanks the selection in place: in "43,50" with the middle three characters selected, "4 , 0"
// remains, the comma untouched.
EditOutcome MaskModel::Delete() {
    const Selection selected = Selected();
    const std::string before = text_;
    BlankRange(selected.Start, selected.Start + selected.Length);
    Collapse(selected.Start);
    return Outcome(before);
}

EditOutcome MaskModel::Backspace() {
    if (HasRangeSelected()) {
        return Delete();
    }
    const std::optional<std::size_t> previous = mask_.PreviousPosition(Selected().Start);
    if (!previous) {
        // Nothing editable lies before the caret; unlike a keystroke that does not fit, this is
        // not reported as refused.
        return {};
    }
    const std::string before = text_;
    BlankRange(*previous, *previous + 1);
    Collapse(*previous);
    return Outcome(before);
}

CutOutcome MaskModel::Cut() {
    CutOutcome cut;
    // Read before Delete(), which blanks these characters and collapses the selection. Literals in
    // the range are copied too.
    cut.ClipboardText = SelectedText();
    cut.Outcome = Delete();
    return cut;
}

// Fills cell by cell from the selection's start. Unlike typing, a pasted comma does not jump
// ahead: "4,5" pasted over a whole "99,99" field gives "4 ,5 ", the comma blanking the second cell
// and the 5 passing over the literal. An empty text still blanks the selection.
EditOutcome MaskModel::Paste(std::u32string_view text) {
    const Selection selected = Selected();
    const std::string before = text_;
    BlankRange(selected.Start, selected.Start + selected.Length);
    std::size_t index = selected.Start;
    for (const char32_t character : text) {
        // A literal keeps its place; the pasted character, unless it is that literal,
        // goes on to the next cell.
        while (mask_.IsLiteral(index) && Wide(mask_.Cell(index).Literal) != character) {
            ++index;
        }
        if (index >= mask_.Width()) {
            break; // what goes past the last position is dropped
        }
        if (!mask_.IsLiteral(index)) {
            text_[index] =
                mask_.Accepts(index, character) ? mask_.Stored(character) : mask_.Blank();
        }
        ++index;
    }
    // Escape after a paste therefore goes back to the pasted text, not to the one before it.
    restoreText_ = text_;
    Collapse(mask_.PositionFrom(index));
    return Outcome(before);
}

EditOutcome MaskModel::Escape() {
    // With nothing to restore, caret and selection stay where they are.
    if (text_ == restoreText_) {
        return {};
    }
    const std::string before = text_;
    text_ = restoreText_;
    Collapse(mask_.PositionFrom(0));
    return Outcome(before);
}

bool MaskModel::HasRangeSelected() const {
    // One selected character is treated like a bare caret, so Type() and Backspace() take their
    // single-cell path for it.
    return Selected().Length > 1;
}

void MaskModel::Collapse(std::size_t index) {
    anchor_ = index;
    caret_ = index;
}

void MaskModel::BlankRange(std::size_t start, std::size_t end) {
    for (std::size_t i = start; i < end && i < mask_.Width(); ++i) {
        if (!mask_.IsLiteral(i)) {
            text_[i] = mask_.Blank();
        }
    }
}

// A character fits if the cell takes it or if it names a literal further on. A comma is thus
// welcome before the comma of "99,99" and refused after it.
bool MaskModel::CanEnter(std::size_t position, char32_t character) const {
    return mask_.Accepts(position, character) || mask_.LiteralAfter(position, character);
}

// Requires CanEnter() for the same arguments; otherwise LiteralAfter() may be empty when it is
// dereferenced. A comma typed at cell 0 of "99,99" stores nothing and moves the caret to 3, behind
// the literal.
void MaskModel::Enter(std::size_t position, char32_t character) {
    if (mask_.Accepts(position, character)) {
        text_[position] = mask_.Stored(character);
        Collapse(mask_.NextPosition(position));
    } else {
        Collapse(mask_.NextPosition(*mask_.LiteralAfter(position, character)));
    }
}

EditOutcome MaskModel::TypeOverRange(char32_t character) {
    const Selection selected = Selected();
    // Entered at the selection's first position, or the next one if that is a literal.
    const std::size_t position = mask_.PositionFrom(selected.Start);
    if (position >= mask_.Width() || !CanEnter(position, character)) {
        return Refused; // a refused keystroke leaves the selection as it was
    }
    const std::string before = text_;
    // Must follow the check above and precede Enter(), whose character it would otherwise wipe
    // out. Typing 7 over a fully selected "43,50" leaves "7 ,  " with the caret at 1.
    BlankRange(selected.Start, selected.Start + selected.Length);
    Enter(position, character);
    return Outcome(before);
}

// Called before the caret moves. From a bare caret at 2, extending left puts the anchor at 3 and
// the caret then goes to 1, selecting cells 1 and 2. Once anchor and caret differ it does nothing,
// so further steps move the caret alone.
void MaskModel::StartExtending(bool towardsStart) {
    // The character under a bare caret is shown selected; keep it in the selection.
    if (anchor_ == caret_ && caret_ < mask_.Width()) {
        if (towardsStart) {
            anchor_ = caret_ + 1;
        } else {
            caret_ = caret_ + 1;
        }
    }
}

} // namespace kelvorin
