/*
 * Gives the window's controls their look and key handling, and keeps screen readers in step with
 * what they show. Labels, the combo box and the memo keep or fetch the text last told and compare
 * it with the new one, so that an update carries both and an unchanged text raises no text update.
 * In the edit, combo box and memo a key press passes through HandleKeyTypingNoCommand before Qt's
 * own handler sees it. The memo gathers its changes: an edit schedules one queued pass, which
 * rebuilds the row names and emits RowsChanged if they differ.
 */
#include "widgets/controls.h"

#include "widgets/accessible_controls.h"
#include "widgets/command_keys.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QBitmap>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kelvorin {

TLabel::TLabel(QWidget* parent, const std::string& caption)
    : QLabel(parent) {
    // Plain text keeps Qt from guessing: a caption that looks like markup is shown as written.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    InstallAccessibleControls();
    SetCaption(caption);
}

// The width is rounded up, so a caption measuring 41.2 pixels gets 42 and its last letter is not
// cut. A blank width set earlier by FitBlanksToWidth stays in force for the new caption, which is
// then as wide as its own words and blanks make it, not as wide as the earlier fit.
void TLabel::SetCaption(const std::string& caption) {
    const QString previous = text();
    setText(QString::fromStdString(caption));
    resize(static_cast<int>(std::ceil(CaptionWidth())), height());
    // Qt announces a new caption as a new name, but not once the label has a name of its
    // own: the caption is then the label's text, and the name is that name and the text.
    if (!accessibleName().isEmpty() && text() != previous) {
        // Position 0 with the whole old and new caption: the text counts as replaced, not as
        // edited in part.
        QAccessibleTextUpdateEvent changed(this, 0, previous.trimmed(), text().trimmed());
        QAccessible::updateAccessibility(&changed);
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
}

void TLabel::SetValueName(const QString& name) {
    setAccessibleName(name);
}

std::string TLabel::Caption() const {
    return text().toStdString();
}

// Shares what the words leave over equally among the blanks. With width 100, words of 40 and 30
// pixels and two blanks, each blank gets (100 - 70) / 2 = 15. The result holds for the caption and
// font of this moment, so set both first.
void TLabel::FitBlanksToWidth(int width) {
    const auto blanks = text().count(u' ');
    // Without a blank there is nothing to stretch and the division below would be by zero; the
    // label keeps its size.
    if (blanks == 0) {
        return;
    }
    blankWidth_ = (width - WordsWidth()) / static_cast<qreal>(blanks);
    resize(width, height());
}

qreal TLabel::WordsWidth() const {
    const QFontMetricsF metrics(font());
    qreal width = 0;
    // Splitting keeps empty parts, so two blanks in a row give an empty word of no width, and the
    // number of gaps between parts equals the number of blanks counted elsewhere.
    for (const QString& word : text().split(u' ')) {
        width += metrics.horizontalAdvance(word);
    }
    return width;
}

qreal TLabel::CaptionWidth() const {
    if (blankWidth_ < 0 || text().isEmpty()) {
        return QFontMetricsF(font()).horizontalAdvance(text().isEmpty() ? QStringLiteral(" ")
                                                                        : text());
    }
    return WordsWidth() + static_cast<qreal>(text().count(u' ')) * blankWidth_;
}

// With fitted blanks the words are drawn one by one from the left edge, and QLabel's own painting,
// with its alignment and margins, is left out. The steps must match those of CaptionWidth, or the
// text would no longer end at the label's edge.
void TLabel::paintEvent(QPaintEvent* event) {
    if (blankWidth_ < 0) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetricsF metrics(font());
    qreal x = 0;
    for (const QString& word : text().split(u' ')) {
        // drawText takes the baseline, so the ascent puts the top of the text at the top of the
        // label.
        painter.drawText(QPointF(x, metrics.ascent()), word);
        x += metrics.horizontalAdvance(word) + blankWidth_;
    }
}

TLinkLabel::TLinkLabel(QWidget* parent, const std::string& caption)
    : TLabel(parent, caption) {
    setCursor(Qt::PointingHandCursor);
}

// The release reaches the label that was pressed even when the pointer has left it, so the
// position is checked: dragging off the link before letting go cancels the click.
void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    TLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT Clicked();
    }
}

namespace {

// Cuts the left half out of the bitmap, 16 x 16 from a 32 x 16 one, and makes each pixel of the
// key colour transparent, wherever it occurs in the glyph. A null image gives an empty icon,
// leaving the button with its caption alone.
QIcon GlyphIcon(const QImage& glyphs) {
    if (glyphs.isNull()) {
        return {};
    }
    const QRgb transparent = glyphs.pixel(0, glyphs.height() - 1);
    QPixmap enabled = QPixmap::fromImage(glyphs.copy(0, 0, glyphs.width() / 2, glyphs.height()));
    enabled.setMask(enabled.createMaskFromColor(transparent, Qt::MaskInColor));
    return QIcon(enabled);
}

} // namespace

TBitBtn::TBitBtn(QWidget* parent, const QString& caption, const QImage& glyphs)
    : QPushButton(caption, parent) {
    setIcon(GlyphIcon(glyphs));
    setIconSize(QSize(16, 16));
    // Outside a dialog a push button takes Enter only when it is an auto-default button;
    // the window has no default button, so Enter presses just the focused one.
    setAutoDefault(true);
    setFocusPolicy(Qt::StrongFocus);
}

TEdit::TEdit(QWidget* parent)
    : QLineEdit(parent) {}

void TEdit::keyPressEvent(QKeyEvent* event) {
    // The base class is named in the call because a plain keyPressEvent would be dispatched back
    // to this override without end.
    HandleKeyTypingNoCommand(event, [this](QKeyEvent* key) { QLineEdit::keyPressEvent(key); });
}

TComboBox::TComboBox(QWidget* parent)
    : QComboBox(parent) {
    // Qt's combo box takes the focus from the wheel too (Qt::WheelFocus).
    setFocusPolicy(Qt::StrongFocus);
    InstallAccessibleControls();
    connect(this, &QComboBox::currentIndexChanged, this, &TComboBox::TellChoice);
}

// Selecting alone leaves the list's current entry where it was; setCurrentIndex moves it as well.
// With no entry chosen the index is invalid, and ClearAndSelect then just empties the selection.
void TComboBox::MarkChoiceInList(bool asCurrent) {
    QItemSelectionModel* selection = view()->selectionModel();
    if (selection == nullptr) {
        return;
    }
    const QModelIndex chosen = model()->index(currentIndex(), modelColumn(), rootModelIndex());
    if (asCurrent) {
        selection->setCurrentIndex(chosen, QItemSelectionModel::ClearAndSelect);
    } else {
        selection->select(chosen, QItemSelectionModel::ClearAndSelect);
    }
}

// The style is asked with the box's present state, so the frame and the arrow are left out as that
// style draws them.
QRect TComboBox::ChoiceRect() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                   this);
}

void TComboBox::TellChoice() {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // For Qt 6.4, whose list leaves its selection behind a choice made with the box
    // closed: such a choice reaches Orca only as the list's new current entry, as Qt 6.8's
    // list reports it by itself. A choice made otherwise needs no list: it is made when it
    // first opens or a screen reader first asks for it, and marks the choice then.
    if (hasFocus()) {
        MarkChoiceInList(true);
    } else if (findChild<QAbstractItemView*>() != nullptr) {
        // findChild only looks for a list, whereas view() would create one; so the list is marked
        // here only if it already exists.
        MarkChoiceInList();
    }
#endif
    const QString choice = currentText();
    // Texts are compared, not indexes: moving between two entries that read the same tells
    // nothing.
    if (choice != toldChoice_) {
        QAccessibleTextUpdateEvent changed(this, 0, toldChoice_, choice);
        QAccessible::updateAccessibility(&changed);
        toldChoice_ = choice;
    }
}

void TComboBox::keyPressEvent(QKeyEvent* event) {
    HandleKeyTypingNoCommand(event, [this](QKeyEvent* key) { QComboBox::keyPressEvent(key); });
}

void TComboBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore(); // Qt hands it on to the parent, which may scroll
        return;
    }
    QComboBox::wheelEvent(event);
}

TPanel::TPanel(QWidget* parent)
    : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);
    InstallAccessibleControls();
}

TAnnouncement::TAnnouncement(QWidget* parent)
    : QObject(parent) {
    InstallAccessibleControls();
}

// The old message is withdrawn first, so that even an equal one appears as something new. The name
// is announced before the object is shown, with message_ already set for whoever asks.
void TAnnouncement::Announce(const QString& message) {
    Withdraw();
    message_ = message;
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void TAnnouncement::Withdraw() {
    if (message_.isEmpty()) {
        return;
    }
    // Sent while message_ still holds the text, since the event is handled before the call
    // returns; clearing comes last.
    QAccessibleEvent hidden(this, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hidden);
    message_.clear();
}

TMemo::TMemo(QWidget* parent)
    : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hiding the bar does not disable it: its value still sets the scroll position, which
    // ShowPosition relies on.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setUndoRedoEnabled(false);
    InstallAccessibleControls();
    connect(document(), &QTextDocument::contentsChanged, this, &TMemo::ScheduleTellingRows);
    connect(this, &TMemo::RowsChanged, this,
            [this](const QStringList& told, const QStringList& now) {
                TellMemoRows(*this, told, now);
            });
}

std::string TMemo::Line(int index) const {
    const QTextBlock block = document()->findBlockByNumber(index);
    return block.isValid() ? block.text().toStdString() : std::string();
}

// Selects the line without its paragraph break and types over it, so the lines below keep their
// numbers as long as the text holds no line break itself. An empty text empties the line but does
// not remove it.
void TMemo::SetLine(int index, const std::string& text) {
    const QTextBlock block = document()->findBlockByNumber(index);
    if (!block.isValid()) {
        return;
    }
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromStdString(text));
}

void TMemo::SetColumns(std::vector<Column> columns) {
    columns_ = std::move(columns);
    // New columns change how rows read although the text is the same, so contentsChanged would not
    // report it.
    ScheduleTellingRows();
}

std::vector<int> TMemo::RowLines() const {
    std::vector<int> lines;
    for (QTextBlock block = document()->firstBlock().next(); block.isValid();
         block = block.next()) {
        if (!block.text().trimmed().isEmpty()) {
            lines.push_back(block.blockNumber());
        }
    }
    return lines;
}

// Runs of blanks count as one separator, so padding used to line up columns does not matter. If
// the number of words differs from the number of columns, the line is returned with its blanks
// collapsed and no names added.
QString TMemo::RowName(const QString& line) const {
    const QStringList words = line.simplified().split(u' ');
    if (columns_.empty() || words.size() != static_cast<qsizetype>(columns_.size())) {
        return line.simplified();
    }
    QStringList cells;
    for (std::size_t column = 0; column < columns_.size(); ++column) {
        QString cell = columns_[column].Name + u' ' + words[static_cast<qsizetype>(column)];
        if (!columns_[column].Unit.isEmpty()) {
            cell += u' ' + columns_[column].Unit;
        }
        cells.push_back(cell);
    }
    return cells.join(QStringLiteral(", "));
}

QStringList TMemo::RowNames() const {
    QStringList names;
    for (const int line : RowLines()) {
        names.push_back(RowName(document()->findBlockByNumber(line).text()));
    }
    return names;
}

QRect TMemo::RowRect(int row) const {
    const std::vector<int> lines = RowLines();
    if (row < 0 || row >= static_cast<int>(lines.size())) {
        return {};
    }
    const QTextBlock block = document()->findBlockByNumber(lines[static_cast<std::size_t>(row)]);
    // The block's geometry is in document coordinates; contentOffset brings in the scrolling, and
    // the viewport's position then leads to the memo's coordinates.
    const QRectF shown = blockBoundingGeometry(block).translated(contentOffset());
    return QRect(viewport()->pos() + QPoint(0, static_cast<int>(std::floor(shown.top()))),
                 QSize(viewport()->width(), static_cast<int>(std::ceil(shown.height()))));
}

void TMemo::ShowPosition(int position) {
    QTextCursor cursor(document());
    // The character count includes the final paragraph break, so the last valid position is one
    // less; in an empty memo that is 0.
    cursor.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
    if (viewport()->rect().contains(cursorRect(cursor))) {
        return;
    }
    // The vertical scroll bar of a plain text field counts the lines as displayed.
    const QTextBlock block = cursor.block();
    const QTextLine line = block.layout()->lineForTextPosition(cursor.positionInBlock());
    // Adds the wrapped line within the block to the block's first displayed line: a block starting
    // at 7 with the position in its third line gives 7 + 2 = 9.
    verticalScrollBar()->setValue(block.firstLineNumber() +
                                  (line.isValid() ? line.lineNumber() : 0));
}

// The flag lets one queued call stand for the edits that follow until it runs.
void TMemo::ScheduleTellingRows() {
    if (tellingRows_) {
        return;
    }
    tellingRows_ = true;
    QMetaObject::invokeMethod(this, &TMemo::TellRows, Qt::QueuedConnection);
}

void TMemo::TellRows() {
    // Cleared before the signal goes out, so an edit made by a receiver schedules another pass
    // instead of being lost.
    tellingRows_ = false;
    QStringList rows = RowNames();
    if (rows != toldRows_) {
        // toldRows_ is replaced before emitting, so the next comparison starts from the rows told
        // here. Edits that cancel each other out before this pass leave the lists equal and tell
        // nothing.
        const QStringList told = std::exchange(toldRows_, std::move(rows));
        Q_EMIT RowsChanged(told, toldRows_);
    }
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    HandleKeyTypingNoCommand(event, [this](QKeyEvent* key) { QPlainTextEdit::keyPressEvent(key); });
}

} // namespace kelvorin
