// How screen readers meet the memo: a list of the rows below its caption line, each read as
// one item, told of rows that come, go or change once per edit, and still a text to read
// and edit at the caret.

#include "widgets/accessible_controls.h"
#include "widgets/controls.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

using namespace kelvorin;

// Makes the vector known to Qt's meta-type system, which the test data columns and QFETCH work
// with.
Q_DECLARE_METATYPE(std::vector<RowChange>)

namespace {

const char* const kLensTable = "IOL    Refr\n21,50  +0,40\n22,00  +0,00\n22,50  -0,40\n"
                               "23,00  -0,80\n23,50  -1,20";

} // namespace

class MemoRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Gives each test and data row a fresh memo of six empty lines. It has to be on screen because
    // row rectangles are compared in screen coordinates. The last processEvents() lets a notice
    // still pending from this setup go out before a test attaches its spy.
    void init() {
        memo_ = std::make_unique<TMemo>(nullptr);
        memo_->setGeometry(0, 0, 145, 121);
        // Name and unit of each column, from which the names of the rows are built: 21,50 under
        // the first one reads "IOL 21,50 D".
        memo_->SetColumns({{QStringLiteral("IOL"), QStringLiteral("D")},
                           {QStringLiteral("refraction"), QStringLiteral("D")}});
        memo_->setPlainText(QStringLiteral("\n\n\n\n\n"));
        memo_->show();
        QVERIFY(QTest::qWaitForWindowExposed(memo_.get()));
        QCoreApplication::processEvents();
    }

    void cleanup() { memo_.reset(); }

    void rowsReadUnderTheirColumns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("six empty lines") << QStringLiteral("\n\n\n\n\n") << QStringList();
        // A line holding nothing but spaces counts as empty and gives no row.
        QTest::newRow("rows blanked, the caption line kept")
            << QStringLiteral("IOL    Refr\n  \n  \n  \n  \n  ") << QStringList();
        QTest::newRow("a lens table")
            << QString::fromLatin1(kLensTable)
            << QStringList{"IOL 21,50 D, refraction +0,40 D", "IOL 22,00 D, refraction +0,00 D",
                           "IOL 22,50 D, refraction -0,40 D", "IOL 23,00 D, refraction -0,80 D",
                           "IOL 23,50 D, refraction -1,20 D"};
        // Signs are read as written: 0,00 gains no plus, and -12,34 still counts as a column value
        // although it is a digit wider.
        QTest::newRow("unsigned zero, negative and wide powers")
            << QStringLiteral("IOL    Refr\n22,00  0,00\n-1,00  -12,34")
            << QStringList{"IOL 22,00 D, refraction 0,00 D", "IOL -1,00 D, refraction -12,34 D"};
        QTest::newRow("the first line is never a row")
            << QStringLiteral("21,50  +0,40\n\n22,00  +0,00")
            << QStringList{"IOL 22,00 D, refraction +0,00 D"};
        QTest::newRow("rows edited out of their columns read as they show")
            << QStringLiteral("IOL    Refr\n21,50\n\n22,50 x  -0,40\n\n\n23,00  -0,80")
            << QStringList{"21,50", "22,50 x -0,40", "IOL 23,00 D, refraction -0,80 D"};
    }

    // Asks for the list directly after setPlainText(), with no event processing between, so the
    // children must follow the text at once and not wait for the RowsChanged notice.
    void rowsReadUnderTheirColumns() {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        memo_->setPlainText(text);

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(memo_.get());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), rows.size());
        // Starts as a strip of no height along the memo's top edge in screen coordinates, so the
        // first row is checked by the same rule as the later ones.
        QRect above = memo_->rect().translated(memo_->mapToGlobal(QPoint(0, 0)));
        above.setHeight(0);
        for (int index = 0; index < rows.size(); ++index) {
            QAccessibleInterface* row = list->child(index);
            QVERIFY(row);
            QCOMPARE(row->role(), QAccessible::ListItem);
            QCOMPARE(row->text(QAccessible::Name), rows.at(index));
            QCOMPARE(row->parent(), list);
            QCOMPARE(list->indexOfChild(row), index);
            // Each row stands on its own line, below the one before.
            const QRect shown = row->rect();
            QVERIFY(!shown.isEmpty());
            // QRect::bottom() is the last pixel line inside the rectangle, so neighbouring rows
            // may share that one line but overlap no further.
            QVERIFY2(shown.top() >= above.bottom(), qPrintable(QString::number(index)));
            // A hit test at the centre of the row has to lead back to the same object, as a screen
            // reader needs when it follows the mouse.
            QCOMPARE(list->childAt(shown.center().x(), shown.center().y()), row);
            above = shown;
        }
        // An index just behind the last row gives null.
        QVERIFY(!list->child(static_cast<int>(rows.size())));
    }

    // Rows are compared by position, not searched for by content: a shared index whose text
    // differs is a name change, and indexes present on one side only are created or destroyed.
    void rowChangesTellWhatCameWentOrChanged_data() {
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QStringList>("now");
        QTest::addColumn<std::vector<RowChange>>("changes");
        const QStringList three{"a", "b", "c"};
        QTest::newRow("the same rows") << three << three << std::vector<RowChange>{};
        QTest::newRow("rows come") << QStringList() << three
                                   << std::vector<RowChange>{{QAccessible::ObjectCreated, 0},
                                                             {QAccessible::ObjectCreated, 1},
                                                             {QAccessible::ObjectCreated, 2}};
        // Going from the end, each index still fits the list as it stands when its removal is
        // told.
        QTest::newRow("rows go, the last first")
            << three << QStringList()
            << std::vector<RowChange>{{QAccessible::ObjectDestroyed, 2},
                                      {QAccessible::ObjectDestroyed, 1},
                                      {QAccessible::ObjectDestroyed, 0}};
        QTest::newRow("one row reads differently")
            << three << QStringList{"a", "x", "c"}
            << std::vector<RowChange>{{QAccessible::NameChanged, 1}};
        // From a, b, c to x, b: index 0 differs, index 1 is the same and not mentioned, index 2 is
        // gone. Name changes come before removals.
        QTest::newRow("fewer rows, one of them different")
            << three << QStringList{"x", "b"}
            << std::vector<RowChange>{{QAccessible::NameChanged, 0},
                                      {QAccessible::ObjectDestroyed, 2}};
        QTest::newRow("more rows, one of them different")
            << QStringList{"a"} << QStringList{"x", "b"}
            << std::vector<RowChange>{{QAccessible::NameChanged, 0},
                                      {QAccessible::ObjectCreated, 1}};
    }

    void rowChangesTellWhatCameWentOrChanged() {
        QFETCH(QStringList, told);
        QFETCH(QStringList, now);
        QFETCH(std::vector<RowChange>, changes);
        // Vectors compare element by element, so the order of the changes is checked as well as
        // their content.
        QVERIFY(RowChanges(told, now) == changes);
    }

    // Calc writes six lines one by one; the rows are told of once, when it is done, and not
    // at all when they read as before. A row that comes back is the same item.
    void rowsChangeOncePerEdit() {
        const QStringList lines = QString::fromLatin1(kLensTable).split(u'\n');
        const QStringList blanked{QStringLiteral("IOL    Refr"), "  ", "  ", "  ", "  ", "  "};
        // Writes line by line and handles events only at the end. The notice waits for the event
        // loop, so several SetLine() calls end in one RowsChanged at most.
        const auto write = [this](const QStringList& texts) {
            for (int line = 0; line < texts.size(); ++line) {
                memo_->SetLine(line, texts.at(line).toStdString());
            }
            QCoreApplication::processEvents();
        };
        QSignalSpy told(memo_.get(), &TMemo::RowsChanged);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(memo_.get());

        write(lines);
        QCOMPARE(told.size(), 1);
        // The signal carries the names told before and the names now. The memo began with empty
        // lines, so the first list is empty.
        QCOMPARE(told[0][0].toStringList(), QStringList());
        QCOMPARE(told[0][1].toStringList(), memo_->RowNames());
        QCOMPARE(memo_->RowNames().size(), 5);
        // Kept to the end of the test, to see whether the same objects survive the rows going and
        // coming back.
        QAccessibleInterface* first = list->child(0);
        QAccessibleInterface* last = list->child(4);

        write(lines);
        QCOMPARE(told.size(), 1);

        memo_->SetLine(3, "22,50  -0,41");
        QCoreApplication::processEvents();
        QCOMPARE(told.size(), 2);
        QCOMPARE(list->child(2)->text(QAccessible::Name),
                 QStringLiteral("IOL 22,50 D, refraction -0,41 D"));

        write(blanked);
        QCOMPARE(told.size(), 3);
        QCOMPARE(told[2][1].toStringList(), QStringList());
        QCOMPARE(list->childCount(), 0);
        // The object for a vanished row stays usable, since a screen reader may still hold it: it
        // reports itself invisible and has no name.
        QVERIFY(last->state().invisible);
        QCOMPARE(last->text(QAccessible::Name), QString());

        write(lines);
        QCOMPARE(told.size(), 4);
        // Pointer equality: a returning row gets its earlier object back, not a new one with the
        // same text.
        QCOMPARE(list->child(0), first);
        QCOMPARE(list->child(4), last);
        QVERIFY(!last->state().invisible);
    }

    // The memo stays a text: read in full, the caret and the selection at the memo's own
    // offsets, characters found where they show, and edits that reach the rows.
    void remainsATextToReadAndEdit() {
        memo_->setPlainText(QString::fromLatin1(kLensTable));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(memo_.get());
        QAccessibleTextInterface* text = list->textInterface();
        QAccessibleEditableTextInterface* editable = list->editableTextInterface();
        QVERIFY(text && editable);
        QVERIFY(list->state().editable && list->state().multiLine);
        QCOMPARE(text->text(0, text->characterCount()), QString::fromLatin1(kLensTable));
        QCOMPARE(list->text(QAccessible::Value), QString::fromLatin1(kLensTable));

        // The length of the caption with its line break, 12, which is the offset of the first
        // character of row 0.
        const int second = static_cast<int>(QStringLiteral("IOL    Refr\n").size());
        text->setCursorPosition(second);
        QCOMPARE(memo_->textCursor().position(), second);
        QCOMPARE(text->cursorPosition(), second);
        // Offsets 12 to 17, the end not included, cover exactly 21,50.
        text->setSelection(0, second, second + 5);
        QCOMPARE(memo_->textCursor().selectedText(), QStringLiteral("21,50"));
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(second, second + 5));
        // Takes away the selection, not the selected text; the edits below still find the
        // characters at their old offsets.
        text->removeSelection(0);
        QCOMPARE(text->selectionCount(), 0);

        const QRect digit = text->characterRect(second + 1);
        QVERIFY(list->child(0)->rect().contains(digit));
        // One pixel inside the left edge of the character, so that the point belongs to it and not
        // to the next one.
        QCOMPARE(text->offsetAtPoint(digit.topLeft() + QPoint(1, digit.height() / 2)), second + 1);

        // Replacing 12 to 17 keeps the length. Then the two spaces at 17 go and three come in,
        // giving "21,00   +0,40". The row still reads under its columns with the wider gap, and
        // its name follows without event processing.
        editable->replaceText(second, second + 5, QStringLiteral("21,00"));
        editable->deleteText(second + 5, second + 7);
        editable->insertText(second + 5, QStringLiteral("   "));
        QCOMPARE(memo_->Line(1), std::string("21,00   +0,40"));
        QCOMPARE(list->child(0)->text(QAccessible::Name),
                 QStringLiteral("IOL 21,00 D, refraction +0,40 D"));
        // The offset behind the last character is valid for the caret but has no character, so its
        // rectangle is empty.
        QCOMPARE(text->characterRect(text->characterCount()), QRect());
    }

private:
    std::unique_ptr<TMemo> memo_;
};

QTEST_MAIN(MemoRowsTest)
#include "memo_rows_test.moc"
