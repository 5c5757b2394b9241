#include "widgets/mask_edit.h"

#include "widgets/command_keys.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <algorithm>

namespace kelvorin {

namespace {

QString Shown(const std::string& text) {
    // Masks, accepted characters and the blank are ASCII.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

bool IsEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

template <typename Action>
void AddAction(QMenu* menu, const QString& text, QKeySequence::StandardKey keys, bool enabled,
               Action action) {
    QAction* item = menu->addAction(text);
    item->setShortcut(keys);
    item->setEnabled(enabled);
    QObject::connect(item, &QAction::triggered, menu->parentWidget(), action);
}

} // namespace

TMaskEdit::TMaskEdit(QWidget* parent)
    : QLineEdit(parent)
    , beep_([] { QApplication::beep(); }) {
    // Text enters only through the model: no dropped text, no input-method composition
    // drawn into the field.
    setAcceptDrops(false);
    setDragEnabled(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    Refresh();
}

void TMaskEdit::SetEditMask(const std::string& mask) {
    model_.SetEditMask(mask);
    Refresh();
}

void TMaskEdit::SetText(const std::string& text) {
    model_.SetText(text);
    Refresh();
}

std::string TMaskEdit::Text() const {
    return model_.Text();
}

void TMaskEdit::SetBeep(std::function<void()> beep) {
    beep_ = std::move(beep);
}

bool TMaskEdit::event(QEvent* event) {
    // Esc and Enter belong to the field while it has the focus, not to a window shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape || IsEnter(key)) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TMaskEdit::keyPressEvent(QKeyEvent* event) {
    if (HandleClipboardKey(event) || HandleEditingKey(event) || HandleMovementKey(event) ||
        HandleTypedText(event)) {
        event->accept();
        return;
    }
    event->ignore(); // Tab, Up, Down, function keys: the window's
}

bool TMaskEdit::HandleClipboardKey(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cut)) {
        CutSelection();
    } else if (event->matches(QKeySequence::Copy)) {
        CopySelection();
    } else if (event->matches(QKeySequence::Paste)) {
        PasteClipboard();
    } else {
        return false;
    }
    return true;
}

bool TMaskEdit::HandleEditingKey(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        Apply(model_.Delete());
    } else if (event->key() == Qt::Key_Backspace) {
        Apply(model_.Backspace());
    } else if (event->key() == Qt::Key_Escape) {
        Apply(model_.Escape());
    } else if (IsEnter(event) || event->matches(QKeySequence::Undo) ||
               event->matches(QKeySequence::Redo)) {
        // Enter does nothing in the field; there is no edit history, Esc restores instead.
    } else {
        return false;
    }
    return true;
}

bool TMaskEdit::HandleMovementKey(QKeyEvent* event) {
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    if (event->matches(QKeySequence::SelectAll)) {
        model_.SelectAll();
    } else if (event->key() == Qt::Key_Left) {
        model_.MoveLeft(extend);
    } else if (event->key() == Qt::Key_Right) {
        model_.MoveRight(extend);
    } else if (event->key() == Qt::Key_Home) {
        model_.MoveHome(extend);
    } else if (event->key() == Qt::Key_End) {
        model_.MoveEnd(extend);
    } else {
        return false;
    }
    Refresh();
    return true;
}

bool TMaskEdit::HandleTypedText(QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty() || !TypesText(*event) ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); })) {
        return false;
    }
    TypeText(text);
    return true;
}

void TMaskEdit::TypeText(const QString& text) {
    for (const char32_t character : text.toStdU32String()) {
        Apply(model_.Type(character));
    }
}

void TMaskEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text counts, as typed keys; a composition in progress is not shown.
    TypeText(event->commitString());
    event->accept();
}

void TMaskEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    switch (event->reason()) {
    case Qt::MouseFocusReason:
        model_.FocusIn(false); // the click places the caret
        break;
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
        break; // the focus it had comes back after a menu or another window
    default:
        model_.FocusIn(true);
        break;
    }
    Refresh();
}

void TMaskEdit::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        pressBoundary_ = -1;
        return; // no middle-button paste; the right button opens the menu
    }
    const QPoint point = event->position().toPoint();
    pressCharacter_ = CharacterAt(point);
    pressBoundary_ = cursorPositionAt(point);
    model_.PlaceCaret(pressCharacter_);
    Refresh();
}

void TMaskEdit::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (pressBoundary_ < 0 || !event->buttons().testFlag(Qt::LeftButton)) {
        return;
    }
    const int boundary = cursorPositionAt(event->position().toPoint());
    if (boundary == pressBoundary_) {
        model_.PlaceCaret(pressCharacter_);
    } else {
        model_.Select(static_cast<std::size_t>(pressBoundary_), static_cast<std::size_t>(boundary));
    }
    Refresh();
}

void TMaskEdit::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    pressBoundary_ = -1;
}

void TMaskEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void TMaskEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

QMenu* TMaskEdit::CreateContextMenu() {
    // The usual edit menu without Undo and Redo: the field keeps no history.
    auto* menu = new QMenu(this);
    const bool selected = model_.Selected().Length > 0;
    const bool pastable = !QGuiApplication::clipboard()->text().isEmpty();
    AddAction(menu, tr("Cu&t"), QKeySequence::Cut, selected, [this] { CutSelection(); });
    AddAction(menu, tr("&Copy"), QKeySequence::Copy, selected, [this] { CopySelection(); });
    AddAction(menu, tr("&Paste"), QKeySequence::Paste, pastable, [this] { PasteClipboard(); });
    AddAction(menu, tr("Delete"), QKeySequence::UnknownKey, selected,
              [this] { Apply(model_.Delete()); });
    menu->addSeparator();
    AddAction(menu, tr("Select All"), QKeySequence::SelectAll, true, [this] {
        model_.SelectAll();
        Refresh();
    });
    return menu;
}

void TMaskEdit::CopySelection() {
    const std::string selected = model_.SelectedText();
    if (!selected.empty()) {
        QGuiApplication::clipboard()->setText(Shown(selected));
    }
}

void TMaskEdit::CutSelection() {
    const CutOutcome cut = model_.Cut();
    if (!cut.ClipboardText.empty()) {
        QGuiApplication::clipboard()->setText(Shown(cut.ClipboardText));
    }
    Apply(cut.Outcome);
}

void TMaskEdit::PasteClipboard() {
    Apply(model_.Paste(QGuiApplication::clipboard()->text().toStdU32String()));
}

std::size_t TMaskEdit::CharacterAt(QPoint point) {
    // cursorPositionAt gives the character boundary nearest to the point. The point lies on
    // the character right of that boundary if moving half that character's width further
    // right reaches the next boundary's half.
    const QString shown = text();
    const int width = static_cast<int>(shown.size());
    const QFontMetrics metrics(font());
    const int boundary = cursorPositionAt(point);
    if (boundary == 0) {
        return 0;
    }
    if (boundary < width) {
        const int half = metrics.horizontalAdvance(shown.at(boundary)) / 2;
        const bool onRight = cursorPositionAt(point + QPoint(half, 0)) > boundary;
        return static_cast<std::size_t>(onRight ? boundary : boundary - 1);
    }
    // Right of the last character's middle: on it, or behind the text.
    const int half = metrics.horizontalAdvance(shown.at(width - 1)) / 2;
    const bool onLast = cursorPositionAt(point - QPoint(half, 0)) < width;
    return static_cast<std::size_t>(onLast ? width - 1 : width);
}

void TMaskEdit::Refresh() {
    const QSignalBlocker quiet(this);
    const QString shown = Shown(model_.Text());
    if (!shown.isEmpty()) {
        setMaxLength(static_cast<int>(shown.size()));
    }
    if (text() != shown) {
        QLineEdit::setText(shown);
    }
    const Selection selected = model_.Selected();
    const int anchor = static_cast<int>(model_.Anchor());
    const int caret = static_cast<int>(model_.Caret());
    if (selected.Length == 0 || !hasFocus()) {
        // A field without the focus shows no selection; the model keeps it for when the
        // focus comes back from a menu or another window.
        setCursorPosition(caret);
    } else if (anchor == caret) {
        setSelection(caret, 1); // the character under the caret, overwritten by typing
    } else {
        setSelection(anchor, caret - anchor);
    }
}

void TMaskEdit::Apply(EditOutcome outcome) {
    Refresh();
    if (outcome.Changed) {
        Q_EMIT Changed();
    }
    if (outcome.Beep && beep_) {
        beep_();
    }
}

} // namespace kelvorin
