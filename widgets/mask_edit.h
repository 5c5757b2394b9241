#pragma once

// A masked number field: a line edit whose text always stands at the mask's full width and
// is edited only by the rules of MaskModel. QLineEdit paints the text, the selection and
// the caret; every key, click, clipboard action and focus change goes through the model,
// and the line edit only shows the result. Its own editing (undo and redo, drag and drop,
// input methods, middle-click paste) is switched off.

#include "maskfield/mask_model.h"

#include <QLineEdit>

#include <functional>
#include <string>

class QMenu;

namespace kelvorin {

class TMaskEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TMaskEdit(QWidget* parent = nullptr);

    // E.g. "!99,99;1; ". Set it before the text. Throws std::invalid_argument for a mask
    // that MaskModel does not implement.
    void SetEditMask(const std::string& mask);
    // The stored text; raises no change notice and becomes what Esc restores.
    void SetText(const std::string& text);
    // Exactly the text shown, at the mask's full width.
    std::string Text() const;

    // What a refused keystroke sounds; QApplication::beep() unless replaced (tests count).
    void SetBeep(std::function<void()> beep);

Q_SIGNALS:
    // Every change of the shown text by the user: typing, deleting, cutting, pasting, Esc.
    void Changed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // QLineEdit's own text calls would pass the model by: the field's text is Text() and
    // SetText() alone.
    using QLineEdit::setText;
    using QLineEdit::text;

    bool HandleClipboardKey(QKeyEvent* event);
    bool HandleEditingKey(QKeyEvent* event);
    bool HandleMovementKey(QKeyEvent* event);
    bool HandleTypedText(QKeyEvent* event);
    void TypeText(const QString& text);

    void CopySelection();
    void CutSelection();
    void PasteClipboard();
    QMenu* CreateContextMenu();

    // The character under a point of the widget, or the text's end right of the last one.
    std::size_t CharacterAt(QPoint point);
    // Shows the model's text and selection; QLineEdit's own signals stay quiet meanwhile.
    void Refresh();
    // Shows the model and raises the change notice or the beep that the operation asks for.
    void Apply(EditOutcome outcome);

    MaskModel model_;
    std::function<void()> beep_;
    // Where the mouse went down, for dragging out a selection: the nearest character
    // boundary and the character under the pointer.
    int pressBoundary_ = -1;
    std::size_t pressCharacter_ = 0;
};

} // namespace kelvorin
