#include "widgets/accessible_controls.h"

#include "widgets/controls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>

#include <algorithm>

namespace kelvorin {

namespace {

// A caption reads as the text it shows. A label that shows a value has a name of its own
// (TLabel::SetValueName); its caption, without the blanks that fill an empty result, is
// then the value and the text that screen readers read, since AT-SPI passes a label's
// text on only through a text interface.
class AccessibleLabel : public QAccessibleWidget, public QAccessibleTextInterface {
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
        if (kind == QAccessible::Name && !ShowsValue()) {
            return Label()->text();
        }
        if (kind == QAccessible::Value) {
            return ShowsValue() ? Value() : QString();
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

    // The value as read-only text without a caret or a selection.
    QString text(int startOffset, int endOffset) const override {
        return Value().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Value().size()); }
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

    // Where a character of the value stands on the screen, and which one stands at a point.
    QRect characterRect(int offset) const override {
        const QString value = Value();
        if (offset < 0 || offset >= value.size()) {
            return {};
        }
        const QFontMetrics metrics(Label()->font());
        const QPoint topLeft(Leading() + metrics.horizontalAdvance(value.left(offset)), 0);
        return {Label()->mapToGlobal(topLeft),
                QSize(metrics.horizontalAdvance(value.at(offset)), metrics.height())};
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QString value = Value();
        for (int offset = 0; offset < value.size(); ++offset) {
            if (characterRect(offset).contains(point)) {
                return offset;
            }
        }
        return -1;
    }

private:
    const TLabel* Label() const { return static_cast<const TLabel*>(widget()); }
    bool ShowsValue() const { return !Label()->accessibleName().isEmpty(); }
    QString Value() const { return Label()->text().trimmed(); }
    // The width of the blanks in front of the value.
    int Leading() const {
        const QString caption = Label()->text();
        const qsizetype blanks = caption.indexOf(Value());
        return QFontMetrics(Label()->font())
            .horizontalAdvance(caption.left(std::max<qsizetype>(blanks, 0)));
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

// The closed list of entries. On Linux Qt names a combo box by its chosen entry and leaves
// the caption to a label relation; here the name is the caption and the entry the value,
// as for every other field. The open list is its child, as in Qt's own interface.
class AccessibleComboBox : public QAccessibleWidget {
public:
    explicit AccessibleComboBox(TComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return Box()->currentText();
        }
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return 1; }

    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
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
    return nullptr;
}

} // namespace

void InstallAccessibleControls() {
    static const bool installed = [] {
        QAccessible::installFactory(ControlInterface);
        return true;
    }();
    static_cast<void>(installed);
}

} // namespace kelvorin
