#include "widgets/accessible_controls.h"

#include "widgets/controls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace kelvorin {

namespace {

// "Target IOL 22,63" while the label shows a value, "Target IOL" while it is blank.
QString ValueLabelName(const TLabel& label) {
    const QString value = label.text().trimmed();
    return value.isEmpty() ? label.accessibleName() : label.accessibleName() + u' ' + value;
}

// Text that screen readers read but cannot edit, without a caret or a selection: a result
// on a label, the chosen entry of the eye box. AT-SPI passes the text of a label or a
// closed list on only through a text interface.
class ReadOnlyText : public QAccessibleTextInterface {
public:
    QString text(int startOffset, int endOffset) const override {
        return ShownText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(ShownText().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    int selectionCount() const override { return 0; }
    void selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    QString attributes(int /*offset*/, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Where a character stands on the screen, and which one stands at a point.
    QRect characterRect(int offset) const override {
        const QString shown = ShownText();
        if (offset < 0 || offset >= shown.size()) {
            return {};
        }
        const QWidget* widget = TextWidget();
        const QFontMetrics metrics(widget->font());
        const QPoint topLeft =
            TextOrigin() + QPoint(metrics.horizontalAdvance(shown.left(offset)), 0);
        return {widget->mapToGlobal(topLeft),
                QSize(metrics.horizontalAdvance(shown.at(offset)), metrics.height())};
    }
    int offsetAtPoint(const QPoint& point) const override {
        for (int offset = 0; offset < characterCount(); ++offset) {
            if (characterRect(offset).contains(point)) {
                return offset;
            }
        }
        return -1;
    }

protected:
    ReadOnlyText() = default;
    ~ReadOnlyText() = default;
    ReadOnlyText(const ReadOnlyText&) = default;
    ReadOnlyText& operator=(const ReadOnlyText&) = default;

private:
    virtual QString ShownText() const = 0;
    virtual const QWidget* TextWidget() const = 0;
    // Where the text's first character begins, in the widget.
    virtual QPoint TextOrigin() const = 0;
};

// A caption reads as the text it shows. A label that shows a value has a name of its own
// (TLabel::SetValueName); it then reads as that name followed by the value it shows, such
// as "Target IOL 22,63", and its text is the value alone. Blanks that fill an empty result
// are not read.
class AccessibleLabel : public QAccessibleWidget, public ReadOnlyText {
public:
    explicit AccessibleLabel(TLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface && ShowsValue()) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            return ShowsValue() ? ValueLabelName(*Label()) : Label()->text();
        }
        if (kind == QAccessible::Value) {
            return ShowsValue() ? ShownText() : QString();
        }
        return QAccessibleWidget::text(kind);
    }
    using ReadOnlyText::text;

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

private:
    const TLabel* Label() const { return static_cast<const TLabel*>(widget()); }
    bool ShowsValue() const { return !Label()->accessibleName().isEmpty(); }
    QString ShownText() const override { return Label()->text().trimmed(); }
    const QWidget* TextWidget() const override { return Label(); }
    // After the blanks in front of the value.
    QPoint TextOrigin() const override {
        const QString caption = Label()->text();
        const qsizetype blanks = caption.indexOf(ShownText());
        return {QFontMetrics(Label()->font())
                    .horizontalAdvance(caption.left(std::max<qsizetype>(blanks, 0))),
                0};
    }
};

// The link: named by the address it shows, followed by its press action as by a click.
class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(TLinkLabel* link)
        : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return static_cast<const TLinkLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << pressAction();
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            Q_EMIT static_cast<TLinkLabel*>(widget())->Clicked();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// Qt 6.4's list does not keep its selection with the box's choice; Qt 6.8's does.
void MarkChoiceForQt64([[maybe_unused]] TComboBox& box) {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    box.MarkChoiceInList();
#endif
}

// The closed list of entries. On Linux Qt names a combo box by its chosen entry and leaves
// the caption to a label relation; here the name is the caption and the entry the value,
// as for every other field. Qt's AT-SPI bridge (6.4 and 6.8 alike) passes no value of a
// combo box on, so the chosen entry is also the box's text, which screen readers read as
// the box's value ("EYE, combo box, OD"). The open list is its child, as in Qt's own
// interface; Qt 6.4 also needs the chosen entry marked in it (TComboBox::TellChoice).
class AccessibleComboBox : public QAccessibleWidget, public ReadOnlyText {
public:
    explicit AccessibleComboBox(TComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return Box()->currentText();
        }
        return QAccessibleWidget::text(kind);
    }
    using ReadOnlyText::text;

    int childCount() const override { return 1; }

    // The list, its chosen entry marked as selected as it is when the list is open.
    QAccessibleInterface* child(int index) const override {
        if (index != 0) {
            return nullptr;
        }
        MarkChoiceForQt64(*Box());
        return QAccessible::queryAccessibleInterface(Box()->view());
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == Box()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) {
            return;
        }
        if (Box()->view()->isVisible()) {
            Box()->hidePopup();
        } else {
            Box()->showPopup();
        }
    }

    QStringList keyBindingsForAction(const QString& /*action*/) const override { return {}; }

private:
    TComboBox* Box() const { return static_cast<TComboBox*>(widget()); }
    QString ShownText() const override { return Box()->currentText(); }
    const QWidget* TextWidget() const override { return Box(); }
    QPoint TextOrigin() const override { return Box()->ChoiceRect().topLeft(); }
};

// A message that appears for screen readers alone: a notification named by the message,
// showing while it has one. It is no part of the window's tree of controls, so reviewing
// the window does not meet it twice: the results it tells of are on their labels.
class AccessibleAnnouncement : public QAccessibleObject {
public:
    explicit AccessibleAnnouncement(TAnnouncement* announcement)
        : QAccessibleObject(announcement) {}

    QAccessible::Role role() const override { return QAccessible::Notification; }

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? Announcement()->Message() : QString();
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = Announcement()->Message().isEmpty();
        state.readOnly = true;
        return state;
    }

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }

private:
    const TAnnouncement* Announcement() const {
        return static_cast<const TAnnouncement*>(object());
    }
};

// One row of the memo, read as one item. It is the memo's row at its index for as long as
// the memo lives: a row that has gone comes back as the same item when the memo has that
// many rows again.
class AccessibleMemoRow : public QAccessibleInterface {
public:
    AccessibleMemoRow(TMemo* memo, int row)
        : memo_(memo)
        , row_(row) {}

    bool isValid() const override { return !memo_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return memo_ ? memo_->window()->windowHandle() : nullptr; }

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(memo_.data());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name || !memo_) {
            return {};
        }
        const QStringList rows = memo_->RowNames();
        return row_ < rows.size() ? rows.at(row_) : QString();
    }
    // A row reads as its line shows; it changes by editing the memo.
    void setText(QAccessible::Text /*kind*/, const QString& /*text*/) override {}

    QRect rect() const override {
        if (!memo_) {
            return {};
        }
        const QRect line = memo_->RowRect(row_);
        return line.isEmpty() ? QRect() : QRect(memo_->mapToGlobal(line.topLeft()), line.size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!memo_ || !memo_->isVisible() || row_ >= memo_->RowNames().size()) {
            state.invisible = true;
            return state;
        }
        const QRect line = memo_->RowRect(row_);
        state.offscreen = !memo_->viewport()->geometry().intersects(line);
        state.readOnly = memo_->isReadOnly();
        return state;
    }

private:
    QPointer<TMemo> memo_;
    qsizetype row_;
};

// The memo as a list of its rows (TMemo says which lines are rows and how they read). It is
// a text too, which screen readers read line by line and a user edits at the caret, with
// the offsets of the memo's own cursor: a line break counts as one character.
class AccessibleMemo : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    explicit AccessibleMemo(TMemo* memo)
        : QAccessibleWidget(memo, QAccessible::List) {}

    ~AccessibleMemo() override {
        for (const QAccessible::Id row : rows_) {
            if (QAccessible::accessibleInterface(row) != nullptr) {
                QAccessible::deleteAccessibleInterface(row);
            }
        }
    }

    AccessibleMemo(const AccessibleMemo&) = delete;
    AccessibleMemo& operator=(const AccessibleMemo&) = delete;

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (type == QAccessible::EditableTextInterface && !Memo()->isReadOnly()) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return Memo()->toPlainText();
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !Memo()->isReadOnly();
        state.readOnly = Memo()->isReadOnly();
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    int childCount() const override { return static_cast<int>(Memo()->RowNames().size()); }

    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < childCount() ? Row(index) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int index = 0; index < childCount(); ++index) {
            if (QAccessible::accessibleInterface(RowId(index)) == child) {
                return index;
            }
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        for (int index = 0; index < childCount(); ++index) {
            if (Row(index)->rect().contains(x, y)) {
                return Row(index);
            }
        }
        return nullptr;
    }

    // The row at `index`, whether the memo has it now or not; made at its first use.
    QAccessibleInterface* Row(int index) const {
        return QAccessible::accessibleInterface(RowId(index));
    }

    // The text.
    QString text(int startOffset, int endOffset) const override {
        const QString all = Memo()->toPlainText();
        startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
        return all.mid(startOffset, std::max(endOffset - startOffset, 0));
    }
    int characterCount() const override { return Memo()->document()->characterCount() - 1; }

    int cursorPosition() const override { return Memo()->textCursor().position(); }
    void setCursorPosition(int position) override {
        QTextCursor cursor = Memo()->textCursor();
        cursor.setPosition(Clamped(position));
        Memo()->setTextCursor(cursor);
    }

    int selectionCount() const override { return Memo()->textCursor().hasSelection() ? 1 : 0; }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        const QTextCursor cursor = Memo()->textCursor();
        const bool selected = selectionIndex == 0 && cursor.hasSelection();
        *startOffset = selected ? cursor.selectionStart() : 0;
        *endOffset = selected ? cursor.selectionEnd() : 0;
    }
    // The memo has one selection at most: adding one replaces it.
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex != 0) {
            return;
        }
        QTextCursor cursor = Memo()->textCursor();
        cursor.clearSelection();
        Memo()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0) {
            return;
        }
        Memo()->setTextCursor(Range(startOffset, endOffset));
    }

    QRect characterRect(int offset) const override {
        if (offset < 0 || offset >= characterCount()) {
            return {};
        }
        QTextCursor cursor(Memo()->document());
        cursor.setPosition(offset);
        const QRect caret = Memo()->cursorRect(cursor);
        const QChar shown = Memo()->document()->characterAt(offset);
        const int width = shown == QChar::ParagraphSeparator
                              ? 0
                              : QFontMetrics(Memo()->font()).horizontalAdvance(shown);
        return {Memo()->viewport()->mapToGlobal(caret.topLeft()), QSize(width, caret.height())};
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint inView = Memo()->viewport()->mapFromGlobal(point);
        if (!Memo()->viewport()->rect().contains(inView)) {
            return -1;
        }
        return Memo()->cursorForPosition(inView).position();
    }

    void scrollToSubstring(int startIndex, int endIndex) override {
        Memo()->ShowPosition(endIndex);
        Memo()->ShowPosition(startIndex);
    }

    // One font and colour throughout.
    QString attributes(int /*offset*/, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Editing, as a screen reader asks for it.
    void deleteText(int startOffset, int endOffset) override {
        Range(startOffset, endOffset).removeSelectedText();
    }
    void insertText(int offset, const QString& text) override {
        Range(offset, offset).insertText(text);
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        Range(startOffset, endOffset).insertText(text);
    }

private:
    TMemo* Memo() const { return static_cast<TMemo*>(widget()); }

    int Clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

    QTextCursor Range(int startOffset, int endOffset) const {
        QTextCursor cursor(Memo()->document());
        cursor.setPosition(Clamped(startOffset));
        cursor.setPosition(Clamped(endOffset), QTextCursor::KeepAnchor);
        return cursor;
    }

    QAccessible::Id RowId(int index) const {
        while (static_cast<int>(rows_.size()) <= index) {
            rows_.push_back(QAccessible::registerAccessibleInterface(
                new AccessibleMemoRow(Memo(), static_cast<int>(rows_.size()))));
        }
        return rows_[static_cast<std::size_t>(index)];
    }

    // Every row made so far, by index; the memo's interface owns them.
    mutable std::vector<QAccessible::Id> rows_;
};

// Qt asks for each class of the object in turn, from the most derived one; controls of
// other classes keep Qt's own interfaces.
QAccessibleInterface* ControlInterface(const QString& className, QObject* object) {
    if (className == QLatin1String(TLinkLabel::staticMetaObject.className())) {
        return new AccessibleLink(static_cast<TLinkLabel*>(object));
    }
    if (className == QLatin1String(TLabel::staticMetaObject.className())) {
        return new AccessibleLabel(static_cast<TLabel*>(object));
    }
    if (className == QLatin1String(TComboBox::staticMetaObject.className())) {
        return new AccessibleComboBox(static_cast<TComboBox*>(object));
    }
    if (className == QLatin1String(TMemo::staticMetaObject.className())) {
        return new AccessibleMemo(static_cast<TMemo*>(object));
    }
    if (className == QLatin1String(TAnnouncement::staticMetaObject.className())) {
        return new AccessibleAnnouncement(static_cast<TAnnouncement*>(object));
    }
    // Qt's own interface gives a framed widget the role of a frame, which AT-SPI clients
    // take for a window: Orca then ignores the focus of every button on the panel, as
    // belonging to a window that is not active.
    if (className == QLatin1String(TPanel::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<TPanel*>(object), QAccessible::Pane);
    }
    return nullptr;
}

} // namespace

std::vector<RowChange> RowChanges(const QStringList& told, const QStringList& now) {
    std::vector<RowChange> changes;
    const int kept = static_cast<int>(std::min(told.size(), now.size()));
    for (int row = 0; row < kept; ++row) {
        if (told.at(row) != now.at(row)) {
            changes.push_back({QAccessible::NameChanged, row});
        }
    }
    for (int row = static_cast<int>(told.size()); row-- > kept;) {
        changes.push_back({QAccessible::ObjectDestroyed, row});
    }
    for (int row = kept; row < static_cast<int>(now.size()); ++row) {
        changes.push_back({QAccessible::ObjectCreated, row});
    }
    return changes;
}

void TellMemoRows(TMemo& memo, const QStringList& told, const QStringList& now) {
    auto* const list = dynamic_cast<AccessibleMemo*>(QAccessible::queryAccessibleInterface(&memo));
    if (list == nullptr) {
        return;
    }
    for (const RowChange& change : RowChanges(told, now)) {
        QAccessibleEvent event(list->Row(change.Row), change.Kind);
        QAccessible::updateAccessibility(&event);
    }
}

void InstallAccessibleControls() {
    static const bool installed = [] {
        QAccessible::installFactory(ControlInterface);
        return true;
    }();
    static_cast<void>(installed);
}

} // namespace kelvorin
