#include "widgets/accessible_controls.h"

#include "widgets/controls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>

namespace kelvorin {

namespace {

// A caption reads as the text it shows. A label that shows a value has a name of its own
// (TLabel::SetValueName), and its caption, without the blanks that fill an empty result,
// is the value.
class AccessibleLabel : public QAccessibleWidget {
public:
    explicit AccessibleLabel(TLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        const auto* label = static_cast<const TLabel*>(widget());
        const bool showsValue = !label->accessibleName().isEmpty();
        if (kind == QAccessible::Name && !showsValue) {
            return label->text();
        }
        if (kind == QAccessible::Value) {
            return showsValue ? label->text().trimmed() : QString();
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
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
