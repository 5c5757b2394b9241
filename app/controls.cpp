/*
 * Adapts Qt's label, button and text editor for a layout of fixed positions. Labels take their
 * width from their caption, a button cuts its icon from a glyph bitmap, and the memo is read and
 * written by line number. Texts cross as UTF-8 std::string and are held as QString.
 */
#include "app/controls.h"

#include <QBitmap>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>

namespace kelvorin {

TLabel::TLabel(QWidget* parent, const std::string& caption)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    SetCaption(caption);
}

void TLabel::SetCaption(const std::string& caption) {
    const QString text = QString::fromStdString(caption);
    setText(text);
    // Measured in the font set at this moment, so the font has to be set before the caption. An
    // empty caption keeps the width of one blank.
    const int width = fontMetrics().horizontalAdvance(text.isEmpty() ? QStringLiteral(" ") : text);
    resize(width, height());
}

std::string TLabel::Caption() const {
    return text().toStdString();
}

TLinkLabel::TLinkLabel(QWidget* parent, const std::string& caption)
    : TLabel(parent, caption) {
    setCursor(Qt::PointingHandCursor);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    TLabel::mouseReleaseEvent(event);
    // Dragging off the label before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT Clicked();
    }
}

namespace {

QIcon GlyphIcon(const QString& glyphFile) {
    const QImage glyphs(glyphFile);
    if (glyphs.isNull()) {
        return {};
    }
    // The lower-left pixel gives the transparent colour. Only the left half is used: 32 x 16 gives
    // a 16 x 16 icon.
    const QRgb transparent = glyphs.pixel(0, glyphs.height() - 1);
    QPixmap enabled = QPixmap::fromImage(glyphs.copy(0, 0, glyphs.width() / 2, glyphs.height()));
    enabled.setMask(enabled.createMaskFromColor(transparent, Qt::MaskInColor));
    return QIcon(enabled);
}

} // namespace

TBitBtn::TBitBtn(QWidget* parent, const QString& caption, const QString& glyphFile)
    : QPushButton(caption, parent) {
    setIcon(GlyphIcon(glyphFile));
    setIconSize(QSize(16, 16));
    // Outside a dialog a push button takes Enter only when it is an auto-default button;
    // the window has no default button, so Enter presses just the focused one.
    setAutoDefault(true);
    setFocusPolicy(Qt::StrongFocus);
}

TMemo::TMemo(QWidget* parent)
    : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setUndoRedoEnabled(false);
}

int TMemo::LineCount() const {
    return document()->blockCount();
}

std::string TMemo::Line(int index) const {
    const QTextBlock block = document()->findBlockByNumber(index);
    return block.isValid() ? block.text().toStdString() : std::string();
}

// A line is a text block, however often it wraps on screen. Only an existing line can be replaced;
// an index out of range changes nothing. The selection stops short of the block's end mark, so the
// lines after it keep their numbers unless the new text holds a line break.
void TMemo::SetLine(int index, const std::string& text) {
    const QTextBlock block = document()->findBlockByNumber(index);
    if (!block.isValid()) {
        return;
    }
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromStdString(text));
}

} // namespace kelvorin
