// The masked number field as the user meets it: real key and mouse events on the offscreen
// platform, the system clipboard, focus by Tab or by a click, and a dialog around it whose
// default button and Esc handling the field must not set off.

#include "widgets/mask_edit.h"

#include "maskfield/field_masks.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace kelvorin {
namespace {

// The window's masks: K1, K2 and the axial length share one.
constexpr const char* K = kKeratometryMask;
constexpr const char* A = kAConstantMask;
constexpr const char* R = kRefractionMask;

} // namespace

class MaskEditTest : public QObject {
    Q_OBJECT

private:
    // Owns the three widgets below: they are its children and are deleted with it, so the plain
    // pointers must not be used after it is reset.
    std::unique_ptr<QDialog> dialog_;
    QLineEdit* before_ = nullptr;
    TMaskEdit* field_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
    // Counts the field's Changed signals. init() makes a new spy for each run, and Arrange()
    // empties it.
    std::unique_ptr<QSignalSpy> changes_;
    // Counted by the callback that init() hands to SetBeep(). Only init() sets it back to zero;
    // Arrange() does not.
    int beeps_ = 0;

    // Sets the scene before the field has focus. The spy is emptied last, so the counts given to
    // Expect() cover only what the test does afterwards. Call it before FocusByTab(), because Esc
    // goes back to the text the field held at focus-in.
    void Arrange(const char* mask, const char* text) {
        field_->SetEditMask(mask);
        field_->SetText(text);
        changes_->clear();
    }

    // Needs the focus on before_, where init() leaves it. Arriving by Tab selects the whole text,
    // unlike a click, so the first key typed afterwards replaces everything.
    void FocusByTab() {
        QTest::keyClick(before_, Qt::Key_Tab);
        QVERIFY(field_->hasFocus());
    }

    // The middle of character index: where the nearest boundary turns from index to the next.
    QPoint MiddleOf(int index) const {
        const int y = field_->height() / 2;
        // Scans from the left until the reported position passes index. For index 0 the left half
        // of the first character gives 0 and the right half 1, so the first x that gives 1 is its
        // middle.
        for (int x = 0; x < field_->width(); ++x) {
            if (field_->cursorPositionAt(QPoint(x, y)) > index) {
                return {x, y};
            }
        }
        // No boundary passes index when it lies at or behind the end of the text; the right edge
        // stands in for it then.
        return {field_->width() - 1, y};
    }

    // Goes through the base class so that the text held by QLineEdit is read, separately from the
    // field's own Text().
    QString Shown() const { return static_cast<const QLineEdit*>(field_)->text(); }

    // Checks the text first, then the totals: changes since Arrange(), beeps since init(). A
    // failed comparison ends the helper, so a wrong text is reported before a wrong count.
    void Expect(const char* text, int changes, int beeps) {
        QCOMPARE(field_->Text(), std::string(text));
        // What the line edit paints is the model's text.
        QCOMPARE(Shown(), QString::fromLatin1(text));
        QCOMPARE(changes_->count(), changes);
        QCOMPARE(beeps_, beeps);
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so no text,
    // focus or count carries over from one row to the next.
    void init() {
        dialog_ = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(dialog_.get());
        // The order of creation is the Tab order: before_, field_, defaultButton_. FocusByTab()
        // relies on the field coming directly after before_.
        before_ = new QLineEdit(dialog_.get());
        field_ = new TMaskEdit(dialog_.get());
        defaultButton_ = new QPushButton(QStringLiteral("OK"), dialog_.get());
        // Return in a dialog would normally press this button, which gives
        // enterAndEscapeStayInField() something to detect.
        defaultButton_->setDefault(true);
        layout->addWidget(before_);
        layout->addWidget(field_);
        layout->addWidget(defaultButton_);
        beeps_ = 0;
        field_->SetBeep([this] { ++beeps_; });
        changes_ = std::make_unique<QSignalSpy>(field_, &TMaskEdit::Changed);
        dialog_->show();
        // Key events and focus changes need an active window, so the focus is set only after this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
        before_->setFocus();
    }

    void cleanup() {
        // The spy goes before the dialog, while the field it listens to still exists.
        changes_.reset();
        dialog_.reset();
    }

    // Each row is a mask, a starting text and keys to play after Tab, then the text, the number of
    // Changed signals and the number of beeps they must leave.
    void keysAfterTabFocus_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTestEventList>("events");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("beeps");

        QTestEventList del;
        del.addKeyClick(Qt::Key_Delete);
        // Everything is selected, so one Delete blanks all four digits in a single change. The
        // comma belongs to the mask and stays.
        QTest::newRow("Tab selects all, Delete empties")
            << K << "43,00" << del << "  ,  " << 1 << 0;
        QTest::newRow("Delete empties the wide field")
            << A << "118,20" << del << "   ,  " << 1 << 0;

        QTestEventList fourCommaFive;
        fourCommaFive.addKeyClick(Qt::Key_A, Qt::ControlModifier);
        fourCommaFive.addKeyClick(Qt::Key_Delete);
        fourCommaFive.addKeyClicks(QStringLiteral("4,5"));
        // Delete, 4 and 5 make the three changes. The comma key changes nothing and does not beep,
        // but it moves the caret on: the 5 lands behind the comma instead of in the second place.
        QTest::newRow("Ctrl+A, Delete, 4 comma 5")
            << K << "43,00" << fourCommaFive << "4 ,5 " << 3 << 0;

        QTestEventList fourDigits;
        fourDigits.addKeyClick(Qt::Key_Delete);
        fourDigits.addKeyClicks(QStringLiteral("0450"));
        // One change for Delete and one for each digit make 5. After 04 the caret crosses the
        // comma by itself, so the next 5 becomes the first decimal.
        QTest::newRow("Delete, 0450") << K << "43,00" << fourDigits << "04,50" << 5 << 0;

        QTestEventList refused;
        refused.addKeyClick(Qt::Key_Home);
        refused.addKeyClicks(QStringLiteral("a.-"));
        // Home drops the selection made by Tab, so a key that was wrongly accepted would alter
        // just the first digit. The full stop is refused like the letter; it does not stand for
        // the comma.
        QTest::newRow("refused keys beep, change nothing")
            << K << "43,00" << refused << "43,00" << 0 << 3;

        QTestEventList sign;
        sign.addKeyClick(Qt::Key_Home);
        sign.addKeyClick(Qt::Key_Plus);
        sign.addKeyClick(Qt::Key_Minus);
        // The plus replaces the minus in the sign place and the caret moves on to a digit place,
        // where the minus is refused with a beep.
        QTest::newRow("sign taken first, refused second")
            << R << "-0,5 " << sign << "+0,5 " << 1 << 1;

        QTestEventList sixth;
        sixth.addKeyClick(Qt::Key_End);
        sixth.addKeyClick(Qt::Key_7);
        QTest::newRow("no digit behind the last") << K << "43,00" << sixth << "43,00" << 0 << 1;

        QTestEventList backspaces;
        backspaces.addKeyClick(Qt::Key_End);
        for (int i = 0; i < 3; ++i) {
            backspaces.addKeyClick(Qt::Key_Backspace);
        }
        // The text goes from 43,00 to "43,0 ", then "43,  ", then "4 ,  ". The third key passes
        // the comma and blanks the 3 in one step, so three keys make three changes.
        QTest::newRow("Backspace steps over the comma")
            << K << "43,00" << backspaces << "4 ,  " << 3 << 0;

        QTestEventList escape;
        escape.addKeyClick(Qt::Key_Delete);
        escape.addKeyClick(Qt::Key_7);
        escape.addKeyClick(Qt::Key_Escape);
        // Delete and 7 are two changes, and putting the old text back is announced as the third.
        QTest::newRow("Esc restores the text at focus-in")
            << K << "43,00" << escape << "43,00" << 3 << 0;

        QTestEventList undo;
        undo.addKeyClick(Qt::Key_Delete);
        undo.addKeyClick(Qt::Key_Z, Qt::ControlModifier);
        undo.addKeyClick(Qt::Key_Y, Qt::ControlModifier);
        // The single change is the Delete. Neither shortcut brings the digits back, and neither
        // beeps.
        QTest::newRow("Undo and Redo do nothing") << K << "43,00" << undo << "  ,  " << 1 << 0;

        QTestEventList shiftSelect;
        shiftSelect.addKeyClick(Qt::Key_Home);
        shiftSelect.addKeyClick(Qt::Key_Right, Qt::ShiftModifier);
        shiftSelect.addKeyClick(Qt::Key_Right, Qt::ShiftModifier);
        shiftSelect.addKeyClick(Qt::Key_5);
        // The selection covers 43. The 5 takes its first place and the second is blanked, both
        // within one change.
        QTest::newRow("Shift+Right selection typed over")
            << K << "43,00" << shiftSelect << "5 ,00" << 1 << 0;

        QTestEventList keypad;
        keypad.addKeyClick(Qt::Key_1, Qt::KeypadModifier);
        QTest::newRow("keypad digit") << K << "43,00" << keypad << "1 ,  " << 1 << 0;
    }

    // Plays one row. Arrange() comes before the Tab so that the row's text is the one the field
    // holds at focus-in.
    void keysAfterTabFocus() {
        QFETCH(QString, mask);
        QFETCH(QString, text);
        QFETCH(QTestEventList, events);
        // The temporary byte arrays live until the end of this statement, so both pointers hold
        // for the whole call.
        Arrange(mask.toLatin1().constData(), text.toLatin1().constData());
        FocusByTab();

        events.simulate(field_);

        QFETCH(QString, expected);
        QFETCH(int, changes);
        QFETCH(int, beeps);
        Expect(expected.toLatin1().constData(), changes, beeps);
    }

    // A character of -1 asks for a click behind the text; other values are indexes into 43,00,
    // where 2 is the comma.
    void clickPlacesCaretOnCharacter_data() {
        QTest::addColumn<int>("character");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("beeps");
        // Only the clicked digit is replaced, which shows that a click, unlike Tab, leaves nothing
        // selected.
        QTest::newRow("first digit") << 0 << "9"
                                     << "93,00" << 1 << 0;
        QTest::newRow("second digit") << 1 << "9"
                                      << "49,00" << 1 << 0;
        // The 9 falls on the comma and is swallowed without change or beep, but the caret moves
        // on, so the 8 replaces the first decimal.
        QTest::newRow("comma: first key lost") << 2 << "98"
                                               << "43,80" << 1 << 0;
        QTest::newRow("last digit") << 4 << "9"
                                    << "43,09" << 1 << 0;
        // The caret lands at the end, where a further digit is refused with a beep.
        QTest::newRow("behind the text") << -1 << "9"
                                         << "43,00" << 0 << 1;
    }

    void clickPlacesCaretOnCharacter() {
        QFETCH(int, character);
        QFETCH(QString, typed);
        Arrange(K, "43,00");
        const QPoint point =
            character < 0 ? QPoint(field_->width() - 3, field_->height() / 2) : MiddleOf(character);

        QTest::mouseClick(field_, Qt::LeftButton, {}, point);
        QVERIFY(field_->hasFocus());
        QTest::keyClicks(field_, typed);

        QFETCH(QString, expected);
        QFETCH(int, changes);
        QFETCH(int, beeps);
        Expect(expected.toLatin1().constData(), changes, beeps);
    }

    void clipboardKeys_data() {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QString>("clipboardBefore");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("clipboardAfter");
        QTest::addColumn<int>("changes");
        // Place by place: 4 is taken, the full stop leaves a blank, 5 goes behind the mask's
        // comma, x leaves a blank, and no place remains for the 9. The whole paste is one change.
        QTest::newRow("Ctrl+V pastes, refused become blanks, overflow dropped")
            << QKeyCombination(Qt::ControlModifier, Qt::Key_V) << "4.5x9"
            << "4 ,5 "
            << "4.5x9" << 1;
        QTest::newRow("Shift+Insert pastes")
            << QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert) << "12,34"
            << "12,34"
            << "12,34" << 1;
        // The clipboard starts with other text, so finding 43,00 there proves that the key wrote
        // it, comma included.
        QTest::newRow("Ctrl+X cuts") << QKeyCombination(Qt::ControlModifier, Qt::Key_X) << "old"
                                     << "  ,  "
                                     << "43,00" << 1;
        QTest::newRow("Ctrl+C copies") << QKeyCombination(Qt::ControlModifier, Qt::Key_C) << "old"
                                       << "43,00"
                                       << "43,00" << 0;
    }

    void clipboardKeys() {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, clipboardBefore);
        Arrange(K, "43,00");
        QGuiApplication::clipboard()->setText(clipboardBefore);
        FocusByTab();

        QTest::keyClick(field_, key.key(), key.keyboardModifiers());

        QFETCH(QString, expected);
        QFETCH(QString, clipboardAfter);
        QFETCH(int, changes);
        Expect(expected.toLatin1().constData(), changes, 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
    }

    // A paste becomes the new text for Esc to return to: the result is 12,34 and not the 43,00 of
    // focus-in. Paste, Backspace and Esc make the three changes.
    void escAfterPasteRestoresPastedText() {
        Arrange(K, "43,00");
        QGuiApplication::clipboard()->setText(QStringLiteral("12,34"));
        FocusByTab();

        QTest::keyClick(field_, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(field_, Qt::Key_Backspace);
        QTest::keyClick(field_, Qt::Key_Escape);

        Expect("12,34", 3, 0);
    }

    void contextMenuHasNoUndoAndPastes() {
        Arrange(K, "43,00");
        QGuiApplication::clipboard()->setText(QStringLiteral("07,5"));
        FocusByTab();
        QContextMenuEvent event(QContextMenuEvent::Mouse, MiddleOf(0),
                                field_->mapToGlobal(MiddleOf(0)));

        QApplication::sendEvent(field_, &event);
        // The menu has to be a child of the field and still exist once sendEvent() has returned,
        // which means that opening it must not block.
        auto* menu = field_->findChild<QMenu*>();
        QVERIFY(menu);
        QStringList texts;
        QAction* paste = nullptr;
        for (QAction* action : menu->actions()) {
            texts << action->text();
            // The label must match exactly, so a shortcut appended to it would leave paste null
            // and fail the check below.
            if (action->text() == QStringLiteral("&Paste")) {
                paste = action;
            }
        }
        QVERIFY2(!texts.join(' ').contains(QStringLiteral("Undo")), qPrintable(texts.join(' ')));
        QVERIFY(paste && paste->isEnabled());
        paste->trigger();
        menu->close();

        Expect("07,5 ", 1, 0);
    }

    // Esc finds the text as it was at focus-in and so raises no change. Neither Enter key may
    // reach the default button, and Esc must not close the dialog.
    void enterAndEscapeStayInField() {
        Arrange(K, "43,00");
        QSignalSpy clicked(defaultButton_, &QPushButton::clicked);
        FocusByTab();

        QTest::keyClick(field_, Qt::Key_Return);
        QTest::keyClick(field_, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(field_, Qt::Key_Escape);

        QCOMPARE(clicked.count(), 0);
        QVERIFY(dialog_->isVisible());
        QVERIFY(field_->hasFocus());
        Expect("43,00", 0, 0);
    }

    // Does without Arrange(), which would empty the spy and hide a notice. Both spies are in place
    // before SetEditMask(), so neither call may emit a signal.
    void setTextRaisesNoChangeNotice() {
        QSignalSpy lineEditChanges(field_, &QLineEdit::textChanged);
        field_->SetEditMask(R);

        field_->SetText("-0,5 ");

        QCOMPARE(field_->Text(), std::string("-0,5 "));
        QCOMPARE(Shown(), QStringLiteral("-0,5 "));
        QCOMPARE(changes_->count(), 0);
        QCOMPARE(lineEditChanges.count(), 0);
    }

    // The preedit text must leave no trace. The commit is handled key by key: 7 replaces the
    // selection as one change, and the letter is refused with one beep.
    void inputMethodCommitIsTyped() {
        Arrange(K, "43,00");
        FocusByTab();
        QInputMethodEvent preedit(QStringLiteral("77"), {});
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("7a"));

        QApplication::sendEvent(field_, &preedit);
        QApplication::sendEvent(field_, &commit);

        Expect("7 ,  ", 1, 1);
    }
};

} // namespace kelvorin

QTEST_MAIN(kelvorin::MaskEditTest)
#include "mask_edit_test.moc"
