#pragma once

// The window's own control classes: thin Qt widgets with the behaviour the window needs.

#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <string>
#include <vector>

namespace kelvorin {

// A caption on the window's background. Its width follows the caption, the left edge
// staying put; an empty caption is measured as one blank.
class TLabel : public QLabel {
    Q_OBJECT
public:
    TLabel(QWidget* parent, const std::string& caption);
    void SetCaption(const std::string& caption);
    std::string Caption() const;

    // Makes the label one that shows a value, such as a result: screen readers name it by
    // `name` and read its caption as the value. A label without one reads as its caption.
    void SetValueName(const QString& name);

    // Widens (or narrows) every blank of the caption until the caption is this wide, in
    // pixels; the caption's text stays as it is.
    void FitBlanksToWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal CaptionWidth() const;
    // The width of the caption's words, without its blanks.
    qreal WordsWidth() const;

    qreal blankWidth_ = -1; // below zero: the face's own blank
};

// A caption that asks for an action when clicked, shown with the hand pointer.
class TLinkLabel : public TLabel {
    Q_OBJECT
public:
    TLinkLabel(QWidget* parent, const std::string& caption);

Q_SIGNALS:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A button with a glyph left of its caption. The glyph bitmap holds two 16 x 16 images side
// by side, the enabled one on the left; its lower-left pixel's colour is transparent.
// Space presses it, and so does Enter while it has the focus.
class TBitBtn : public QPushButton {
public:
    TBitBtn(QWidget* parent, const QString& caption, const QImage& glyphs);
};

// A one-line text field. A key pressed with Ctrl, Alt or Meta types nothing; the field's
// editing shortcuts work as in any line edit.
class TEdit : public QLineEdit {
public:
    explicit TEdit(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A closed list to pick one entry from. Typing the beginning of an entry picks it, but not
// with Ctrl, Alt or Meta held. The wheel steps through the entries only while the list has
// the focus, and never gives it the focus: a wheel turned to scroll past it, or over it by
// chance while another field is being edited, must not change the choice.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent);

    // Marks the chosen entry as the selected one of the drop-down list, which screen
    // readers look at; the list is made first if it does not exist yet. As the current
    // entry too, screen readers hear of it as of an entry chosen in the list. Qt 6.4's list
    // does not keep its selection with the choice; Qt 6.8's does.
    void MarkChoiceInList(bool asCurrent = false);
    // Where the chosen entry is shown, in the box's coordinates.
    QRect ChoiceRect() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Tells screen readers that the chosen entry, the box's text for them, has changed.
    void TellChoice();

    QString toldChoice_;
};

// A raised panel that holds controls, such as the window's buttons. Screen readers meet it
// as a panel inside the window, not as a window of its own.
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent);
};

// A message for screen readers alone, spoken at once wherever the keyboard focus is, such
// as the results of a calculation. It shows nothing on the window.
class TAnnouncement : public QObject {
    Q_OBJECT
public:
    explicit TAnnouncement(QWidget* parent);
    // Makes `message` the one to speak now; the same message again is spoken again.
    void Announce(const QString& message);
    // Takes the message back, as when what it told of is no longer shown.
    void Withdraw();
    QString Message() const { return message_; }

private:
    QString message_;
};

// A multi-line text whose lines are the logical lines of the text: a line that wraps on
// screen still counts as one.
//
// Screen readers meet it as a list of rows: its first line captions the columns, and every
// later line that holds more than blanks is a row, read as one item. With columns named
// (SetColumns), a row whose words match them is read word by word under the columns' names
// and units, "IOL 21,50 D, refraction +0,40 D"; any other row is read as it shows. The
// text stays readable and editable line by line, as in any text field.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    // How screen readers call one column, and the unit of its numbers ("" for none).
    struct Column {
        QString Name;
        QString Unit;
    };

    explicit TMemo(QWidget* parent);
    // The line's text, or "" for a line the memo does not have.
    std::string Line(int index) const;
    // Replaces the line's text; a line the memo does not have is not written.
    void SetLine(int index, const std::string& text);

    void SetColumns(std::vector<Column> columns);
    // The rows as screen readers read them, top to bottom.
    QStringList RowNames() const;
    // Where a row's line stands, in the memo's coordinates; empty for a row it does not have.
    QRect RowRect(int row) const;
    // Scrolls, where needed, until the character at `position` is in view.
    void ShowPosition(int position);

Q_SIGNALS:
    // The rows read as `told` before the edits of one turn of the event loop and as `now`
    // after them; screen readers are told of it. Calc writes six lines one by one, and
    // this comes once.
    void RowsChanged(const QStringList& told, const QStringList& now);

protected:
    // A key pressed with Ctrl, Alt or Meta types nothing.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The line of each row.
    std::vector<int> RowLines() const;
    QString RowName(const QString& line) const;
    void ScheduleTellingRows();
    void TellRows();

    std::vector<Column> columns_;
    QStringList toldRows_;
    bool tellingRows_ = false;
};

} // namespace kelvorin
