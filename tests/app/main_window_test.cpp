// The window as a user meets it: start-up state, Calc, the blanking of results on every
// change, the error report, the keyboard, the link and Exit.

#include "app/main_unit.h"
#include "app/window_fonts.h"
#include "services/application.h"
#include "services/web_address.h"
#include "tests/support/printer_test_double.h"
#include "widgets/focus_ring.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kelvorin;

namespace {

// Drives a real TForm1 with synthetic mouse, key, wheel and accessibility events and checks its
// labels, lens table, reports and saved lines. The error box and the web address opener are
// replaced once at the start by callbacks that fill two vectors, which init empties and the tests
// then read. Each test row gets a window of its own from init, set to a decimal comma, shown and
// active, and cleanup destroys it. The printer and the log folder live as long as the test object,
// so tests that save remove the results file themselves.
struct ReportedError {
    std::string Caption;
    std::string Text;
    // Whether the button bar stood on the window when the report came up.
    bool ButtonsShown = false;
};

// A dark palette as desktops set it: light text on dark grey, a blue highlight.
QPalette DarkPalette() {
    // setColor without a colour group sets the role for active, inactive and disabled widgets
    // alike, so a picture taken with this palette does not depend on which group a control is
    // painted in.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor("#353535"));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor("#2a2a2a"));
    dark.setColor(QPalette::AlternateBase, QColor("#424242"));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor("#353535"));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor("#2a82da"));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

// The pixels of the picture on the edge of `rect`, one pixel wide, inside the picture.
std::vector<QRgb> EdgePixels(const QImage& picture, const QRect& rect) {
    // The loops visit the whole rectangle and keep its border. QRect's right and bottom are the
    // last pixels inside it, hence the <= in both loops. A field of 59 by 28 gives 2 * 59 + 2 * 26
    // = 170 pixels, the top left corner first.
    std::vector<QRgb> pixels;
    for (int x = rect.left(); x <= rect.right(); ++x) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const bool onEdge =
                x == rect.left() || x == rect.right() || y == rect.top() || y == rect.bottom();
            // A rectangle widened by a pixel can reach past the picture, and QImage has no valid
            // pixel there. Such points are dropped, so the result may be shorter than the full
            // border, or empty.
            if (onEdge && picture.rect().contains(x, y)) {
                pixels.push_back(picture.pixel(x, y));
            }
        }
    }
    return pixels;
}

// The characters of a line of text from left to right as Qt's bidirectional layout puts
// them on the screen, in a left-to-right paragraph as a text editor shows a log's line;
// characters that take no room (format characters) are left out.
QString VisualOrder(const QString& text, const QFont& font) {
    // The line is laid out without painting, then scanned from left to right; asking which
    // character lies at each point gives the order on the screen instead of the order in memory.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The width is far beyond that of a log line, so the whole text fits on the one line created
    // here.
    line.setLineWidth(1e6);
    layout.endLayout();
    QString shown;
    int previous = -1;
    // Half-pixel steps, starting a quarter pixel in, hit a normal character many times. One that
    // takes no width is never hit, which is how format characters drop out.
    for (qreal x = 0.25; x < line.naturalTextWidth(); x += 0.5) {
        // CursorOnCharacter asks for the character under x. The default would give the nearest gap
        // between two characters and so switch to the next one halfway through.
        const int at = line.xToCursor(x, QTextLine::CursorOnCharacter);
        // Repeated hits on one character count once, because positions are compared and not
        // letters: the two n's of a double n have different positions and both stay. The range
        // check keeps out the position after the last character, which has no letter to append.
        if (at != previous && at >= 0 && at < text.size()) {
            shown += text[at];
            previous = at;
        }
    }
    return shown;
}

RegionalSettings CommaSettings() {
    // The other settings keep their defaults. The comma matters because the window's stored texts,
    // such as 43,00, hold one, and Calc refuses them under another separator.
    RegionalSettings settings;
    settings.DecimalSeparator = ',';
    return settings;
}

} // namespace

// QTest::qExec runs the private slots in the order they are declared. A slot ending in _data fills
// the table for the slot of the same name and runs before init, when no window exists yet, so rows
// name controls by text and cannot hold pointers to them.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // The window's printer: a system with no printer installed, so that Print finds no
    // default printer. Its results log: Results.txt in a folder of the test's own.
    std::shared_ptr<test::PrinterSystem> printers_ = std::make_shared<test::PrinterSystem>();
    // Built from printers_, so it has to be declared after it: members are initialised in the
    // order of their declaration.
    std::unique_ptr<TPrinter> printer_ = test::PrinterOn(printers_);
    QTemporaryDir logFolder_;
    // Declared after the printer and the folder, so it is destroyed before them; the window holds
    // a function that refers to the printer. Between two test rows it is null.
    std::unique_ptr<TForm1> window_;
    // Filled by the error box callback, one entry for each report, in the order they came up. Its
    // size therefore also proves that no second report followed.
    std::vector<ReportedError> errors_;
    // Filled by the web address callback in place of opening anything, one entry for each request.
    std::vector<std::string> openedAddresses_;

    // Reads the table by text blocks, its logical lines. A row that the narrow memo wraps on the
    // screen still counts as one.
    std::vector<std::string> MemoLines() const {
        std::vector<std::string> lines;
        const int count = window_->Memo1->document()->blockCount();
        lines.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            lines.push_back(window_->Memo1->Line(i));
        }
        return lines;
    }

    // Presses and releases at the centre of the button, so Calc runs by the same path as for a
    // user with a mouse.
    void ClickCalc() { QTest::mouseClick(window_->BitBtn1, Qt::LeftButton); }

    QString ResultsPath() const { return logFolder_.filePath(QStringLiteral("Results.txt")); }

    std::unique_ptr<TForm1> MakeWindow() {
        // The window gets a function and not the printer itself, so the printer is looked up when
        // the function is called. The path is converted to the bytes the file system uses, because
        // the window takes it as a std::string.
        return std::make_unique<TForm1>([this]() -> TPrinter& { return *printer_; },
                                        QFile::encodeName(ResultsPath()).toStdString());
    }

    QWidget* ControlNamed(const QString& name) const {
        const TForm1& w = *window_;
        // The map is built anew at each call, since a pointer kept from one test row would point
        // into a window that cleanup has destroyed.
        const std::map<QString, QWidget*> controls = {
            {"MaskEditK1", w.MaskEditK1}, {"MaskEditK2", w.MaskEditK2}, {"MaskEditL", w.MaskEditL},
            {"MaskEditA", w.MaskEditA},   {"MaskEditR", w.MaskEditR},   {"LabelI", w.LabelI},
            {"LabelP", w.LabelP},         {"Label1", w.Label1},         {"Label2", w.Label2},
            {"Label3", w.Label3},         {"Label4", w.Label4},         {"Label5", w.Label5},
            {"Label10", w.Label10},       {"Label11", w.Label11},       {"Edit1", w.Edit1},
            {"Label12", w.Label12},       {"Label13", w.Label13},       {"Memo1", w.Memo1},
            {"Label14", w.Label14},       {"ComboBox1", w.ComboBox1},   {"Image1", w.Image1},
            {"Panel1", w.Panel1},         {"BitBtn1", w.BitBtn1},       {"BitBtn2", w.BitBtn2},
            {"BitBtn3", w.BitBtn3},       {"Label15", w.Label15},       {"BitBtn4", w.BitBtn4}};
        // at() throws for a name that is not in the map, so a misspelt row stops with an error and
        // does not go on with a null control.
        return controls.at(name);
    }

    // The texts of the inputs and the lens table, in the window's order.
    QStringList InputTexts() const {
        const TForm1& w = *window_;
        // With the lens table in the same list as the inputs, one comparison before and after an
        // event covers them all, and a failure names the entry that differs.
        return {w.Edit1->text(),
                w.ComboBox1->currentText(),
                QString::fromStdString(w.MaskEditK1->Text()),
                QString::fromStdString(w.MaskEditK2->Text()),
                QString::fromStdString(w.MaskEditL->Text()),
                QString::fromStdString(w.MaskEditA->Text()),
                QString::fromStdString(w.MaskEditR->Text()),
                w.Memo1->toPlainText()};
    }

    // Precondition: the control is Memo1, Edit1 or one of the five mask edits. Whatever is neither
    // of the first two is cast to TMaskEdit without a check, so a label or the eye box must not be
    // passed.
    QString ControlText(QWidget* control) const {
        const TForm1& w = *window_;
        if (control == w.Memo1) {
            return w.Memo1->toPlainText();
        }
        if (control == w.Edit1) {
            return w.Edit1->text();
        }
        return QString::fromStdString(static_cast<TMaskEdit*>(control)->Text());
    }

private Q_SLOTS:
    // Runs once, before the first window is made, because the substitutes and both callbacks have
    // to be in place when a window starts to use them.
    void initTestCase() {
        InstallFontSubstitutes();
        TApplication::SetErrorBox([this](const std::string& caption, const std::string& text) {
            // The window is tested first because it can be null when a report arrives. isVisible
            // is true only when the panel's parents are shown as well, so the flag tells what a
            // user would have seen at that moment.
            errors_.push_back({caption, text, window_ && window_->Panel1->isVisible()});
        });
        // A failed check in initTestCase keeps Qt Test from running the tests, so no save is tried
        // without a folder to write to.
        QVERIFY(logFolder_.isValid());
        SetWebAddressOpener(
            [this](const std::string& address) { openedAddresses_.push_back(address); });
    }

    void init() {
        // Emptied before the window is built, so that a report raised during start-up counts
        // towards the test that is about to run.
        errors_.clear();
        openedAddresses_.clear();
        window_ = MakeWindow();
        // Set explicitly, so the results do not depend on the locale of the machine that runs the
        // tests.
        window_->SetRegionalSettings(CommaSettings());
        window_->show();
        // QApplication::focusWidget() gives null while none of the program's windows is active, so
        // the focus checks need to wait for activation and not just for the window to be shown.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    void cleanup() {
        window_.reset();
        // Nothing reaches a destroyed window through the global.
        QCOMPARE(Form1, nullptr);
    }

    void startsAtTopLeftWithStoredTexts() {
        TForm1& w = *window_;
        // The constructor has to store the window in the global; cleanup checks the other end,
        // that the global is null again after destruction.
        QCOMPARE(Form1, &w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Kelvorin"));
        QCOMPARE(w.pos(), QPoint(0, 0));
        QCOMPARE(w.ClientArea()->size(), QSize(417, 503));
        QCOMPARE(w.MaskEditK1->Text(), std::string("43,00"));
        QCOMPARE(w.MaskEditK2->Text(), std::string("43,00"));
        QCOMPARE(w.MaskEditL->Text(), std::string("23,00"));
        QCOMPARE(w.MaskEditA->Text(), std::string("118,20"));
        // The trailing blank belongs to the text: a mask edit gives a blank for each position that
        // is not filled, as the cut and paste rows further down show too.
        QCOMPARE(w.MaskEditR->Text(), std::string("-0,5 "));
        QCOMPARE(w.Edit1->text(), QString());
        QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("OD"));
        QCOMPARE(w.ComboBox1->count(), 2);
        QCOMPARE(w.ComboBox1->itemText(1), QStringLiteral("OS"));
        QVERIFY(!w.ComboBox1->isEditable());
        // No change ran during start-up: the results are empty, not blanked.
        QCOMPARE(w.LabelP->Caption(), std::string());
        QCOMPARE(w.LabelI->Caption(), std::string());
        // This builds six empty strings: the table has its six lines from the start, with not even
        // the heading in them.
        QCOMPARE(MemoLines(), std::vector<std::string>(6));
        // The tab order test relies on this, as its first Tab has to leave from the name field.
        QCOMPARE(QApplication::focusWidget(), w.Edit1);
    }

    // Qt's print support and libcups, with TLS, Kerberos and zeroconf behind it, weigh
    // about a tenth of the started window; they are loaded at the first Print, not before.
    void startsWithoutThePrintingSupport() {
        // On Linux this file lists what is mapped into the process, libraries included. A mapped
        // library can stay for the rest of the run, and slots run in the order of declaration, so
        // this check has to stand before any test that prints.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        // The slash ties the match to the start of a file name, and the open end lets a version
        // suffix follow, so /libcups.so also finds libcups.so.2.
        QVERIFY(!mapped.contains("/libkelvorin_printing.so"));
        QVERIFY(!mapped.contains("/libQt6PrintSupport.so"));
        QVERIFY(!mapped.contains("/libcups.so"));
    }

    void controlsStandWhereTheLayoutPutsThem_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("bounds");
        // Rectangles count from the corner of the control's parent, which is why Image1 and
        // BitBtn1 can both stand at 8, 8. The buttons are laid out within the bar of 401 by 41:
        // the last one ends at 312 + 80 = 392.
        QTest::newRow("MaskEditK1") << "MaskEditK1" << QRect(168, 168, 59, 28);
        QTest::newRow("MaskEditK2") << "MaskEditK2" << QRect(168, 200, 59, 28);
        QTest::newRow("MaskEditL") << "MaskEditL" << QRect(168, 232, 59, 28);
        QTest::newRow("MaskEditA") << "MaskEditA" << QRect(168, 264, 60, 28);
        QTest::newRow("MaskEditR") << "MaskEditR" << QRect(168, 296, 60, 28);
        QTest::newRow("Edit1") << "Edit1" << QRect(168, 104, 241, 28);
        QTest::newRow("ComboBox1") << "ComboBox1" << QRect(168, 136, 60, 28);
        QTest::newRow("Memo1") << "Memo1" << QRect(264, 328, 145, 121);
        QTest::newRow("Image1") << "Image1" << QRect(8, 8, 120, 60);
        QTest::newRow("Panel1") << "Panel1" << QRect(8, 456, 401, 41);
        QTest::newRow("BitBtn1 Calc") << "BitBtn1" << QRect(8, 8, 80, 25);
        QTest::newRow("BitBtn2 Save") << "BitBtn2" << QRect(96, 8, 80, 25);
        QTest::newRow("BitBtn4 Print") << "BitBtn4" << QRect(184, 8, 80, 25);
        QTest::newRow("BitBtn3 Exit") << "BitBtn3" << QRect(312, 8, 80, 25);
    }

    void controlsStandWhereTheLayoutPutsThem() {
        QFETCH(QString, control);
        QFETCH(QRect, bounds);
        QCOMPARE(ControlNamed(control)->geometry(), bounds);
    }

    // A label's width follows its caption; its left edge, top and height stay as laid out.
    void labelsStandWhereTheLayoutPutsThem_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QPoint>("topLeft");
        QTest::addColumn<int>("height");
        QTest::newRow("Label11 Target IOL") << "Label11" << QPoint(74, 364) << 20;
        QTest::newRow("Label10 Emmetropic IOL") << "Label10" << QPoint(31, 332) << 20;
        QTest::newRow("LabelI target power") << "LabelI" << QPoint(175, 364) << 20;
        QTest::newRow("LabelP emmetropic power") << "LabelP" << QPoint(175, 332) << 20;
        QTest::newRow("Label1 K1") << "Label1" << QPoint(135, 172) << 20;
        QTest::newRow("Label2 K2") << "Label2" << QPoint(136, 204) << 20;
        QTest::newRow("Label3 AXL Length") << "Label3" << QPoint(63, 236) << 20;
        QTest::newRow("Label4 A-Constant") << "Label4" << QPoint(66, 268) << 20;
        QTest::newRow("Label5 Desired Refraction") << "Label5" << QPoint(8, 301) << 20;
        QTest::newRow("Label12 Patient Name") << "Label12" << QPoint(47, 108) << 20;
        QTest::newRow("Label13 heading") << "Label13" << QPoint(15, 68) << 24;
        QTest::newRow("Label14 EYE") << "Label14" << QPoint(119, 140) << 20;
        QTest::newRow("Label15 link") << "Label15" << QPoint(152, 24) << 29;
    }

    void labelsStandWhereTheLayoutPutsThem() {
        QFETCH(QString, label);
        QFETCH(QPoint, topLeft);
        QFETCH(int, height);
        // Only the position and the height are compared. Adding the width would tie the test to
        // how wide the caption comes out in the font at hand.
        QCOMPARE(ControlNamed(label)->pos(), topLeft);
        QCOMPARE(ControlNamed(label)->height(), height);
    }

    void controlsCarryTheirFonts_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("pixelHeight");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        const QString sans = QStringLiteral("MS Sans Serif");
        QTest::newRow("window font on the button bar") << "Panel1" << sans << 11 << false << false;
        for (const char* label : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label10",
                                  "Label11", "Label12", "Label14", "LabelP", "LabelI"}) {
            // addRow formats the row name as printf does, so a failure shows which control it was.
            // The char pointer is turned into a QString by Qt Test, which the type of the column
            // requires.
            QTest::addRow("label font: %s", label) << label << sans << 16 << true << false;
        }
        for (const char* button : {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4"}) {
            QTest::addRow("label font: %s", button) << button << sans << 16 << true << false;
        }
        for (const char* field : {"MaskEditK1", "MaskEditK2", "MaskEditL", "MaskEditA", "MaskEditR",
                                  "Edit1", "ComboBox1"}) {
            QTest::addRow("field font: %s", field) << field << sans << 16 << false << false;
        }
        QTest::newRow("heading font") << "Label13" << sans << 19 << true << false;
        QTest::newRow("link font") << "Label15" << sans << 24 << true << true;
        QTest::newRow("table font")
            << "Memo1" << QStringLiteral("Courier New") << 16 << true << false;
    }

    void controlsCarryTheirFonts() {
        QFETCH(QString, control);
        QFETCH(QString, face);
        QFETCH(int, pixelHeight);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        const QFont font = ControlNamed(control)->font();
        // family() returns the name that was asked for, even where another font is drawn in its
        // place, so this passes on a machine without the face. The fixed pitch test asks QFontInfo
        // instead, which describes the font really used.
        QCOMPARE(font.family(), face);
        // pixelSize() is -1 for a font set by point size, so this also proves that the heights are
        // set in pixels and do not change with the screen's resolution.
        QCOMPARE(font.pixelSize(), pixelHeight);
        QCOMPARE(font.bold(), bold);
        QCOMPARE(font.italic(), italic);
    }

    // The lens table's columns line up by character count.
    void lensTableIsFixedPitch() { QVERIFY(QFontInfo(window_->Memo1->font()).fixedPitch()); }

    void calcWritesTheResultTexts() {
        ClickCalc();
        QVERIFY(errors_.empty());
        // The figures fit together: the table loses 0,40 of refraction for each 0,50 of lens
        // power, or 0,8 for a whole one. The desired -0,5 therefore lies 0,5 / 0,8 = 0,625 above
        // 22,00, which agrees with the 22,63 of the second label.
        QCOMPARE(window_->LabelP->Caption(), std::string("22,00"));
        QCOMPARE(window_->LabelI->Caption(), std::string("22,63"));
        const std::vector<std::string> expected = {"IOL    Refr",  "21,50  +0,40", "22,00  +0,00",
                                                   "22,50  -0,40", "23,00  -0,80", "23,50  -1,20"};
        QCOMPARE(MemoLines(), expected);
        // The lens table stays in its six logical lines, the middle row on line 3.
        QCOMPARE(window_->Memo1->document()->blockCount(), 6);
    }

    void everyInputChangeBlanksTheResults_data() {
        QTest::addColumn<QString>("input");
        for (const char* name :
             {"name", "eye", "K1", "K2", "axial length", "A-constant", "desired refraction"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }

    void everyInputChangeBlanksTheResults() {
        QFETCH(QString, input);
        // Calc runs first so that there are results to blank; without it the labels would still be
        // empty from start-up.
        ClickCalc();
        TForm1& w = *window_;
        if (input == "name") {
            QTest::keyClicks(w.Edit1, "Ivanov");
        } else if (input == "eye") {
            w.ComboBox1->setFocus();
            // Down moves from OD to OS, the second and last entry. The check that follows proves
            // that the eye really changed before the blanking is judged.
            QTest::keyClick(w.ComboBox1, Qt::Key_Down);
            QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("OS"));
        } else {
            const std::map<QString, TMaskEdit*> fields = {{"K1", w.MaskEditK1},
                                                          {"K2", w.MaskEditK2},
                                                          {"axial length", w.MaskEditL},
                                                          {"A-constant", w.MaskEditA},
                                                          {"desired refraction", w.MaskEditR}};
            TMaskEdit* field = fields.at(input);
            // The click lands near the left edge, and the 9 is typed from there. None of the five
            // stored texts begins with a 9, so the key can make a real change at the front of
            // each.
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
            QTest::keyClick(field, Qt::Key_9);
        }
        // A blanked label holds one blank, while a label that was never written is empty. The
        // tests use this difference to tell a change from no change at all.
        QCOMPARE(w.LabelP->Caption(), std::string(" "));
        QCOMPARE(w.LabelI->Caption(), std::string(" "));
        // The heading stays and each of the five lens rows becomes two blanks. A save in this
        // state therefore ends in IOL: and three blanks, one of them the separator.
        const std::vector<std::string> expected = {"IOL    Refr", "  ", "  ", "  ", "  ", "  "};
        QCOMPARE(MemoLines(), expected);
    }

    void refusedKeystrokeKeepsTheResults() {
        ClickCalc();
        QTest::mouseClick(window_->MaskEditK1, Qt::LeftButton, {}, QPoint(4, 14));
        // The mask takes no letter here, so the text stays as it was and there is no change to
        // blank the results.
        QTest::keyClick(window_->MaskEditK1, Qt::Key_A);
        QCOMPARE(window_->LabelP->Caption(), std::string("22,00"));
    }

    // Ctrl, Alt or Meta make a key a command, never text: Alt+C in the name field must not
    // turn "Keys" into "Keysc", a name that Save would then write. The texts are what X11 sends:
    // Alt leaves a letter's text as it is; Ctrl turns a letter into a control character
    // but leaves a digit or a sign.
    void commandKeysTypeNothing_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // The text is a column of its own because it does not follow from the key: under Alt it is
        // the plain letter, so a field that looks at the text alone would insert it.
        QTest::addColumn<QString>("text");
        const Qt::KeyboardModifiers alt = Qt::AltModifier;
        const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
        const Qt::KeyboardModifiers meta = Qt::MetaModifier;
        for (const char* control : {"Edit1", "Memo1"}) {
            QTest::addRow("%s: Alt+C", control) << control << int(Qt::Key_C) << alt << "c";
            QTest::addRow("%s: Alt+S", control) << control << int(Qt::Key_S) << alt << "s";
            QTest::addRow("%s: Alt+E", control) << control << int(Qt::Key_E) << alt << "e";
            QTest::addRow("%s: Alt+Shift+K", control)
                << control << int(Qt::Key_K) << (alt | Qt::ShiftModifier) << "K";
            QTest::addRow("%s: Alt+5", control) << control << int(Qt::Key_5) << alt << "5";
            QTest::addRow("%s: Ctrl+Alt+5", control) << control << int(Qt::Key_5) << ctrlAlt << "5";
            QTest::addRow("%s: Ctrl+Shift+1", control)
                << control << int(Qt::Key_Exclam) << (Qt::ControlModifier | Qt::ShiftModifier)
                << "!";
            QTest::addRow("%s: Meta+S", control) << control << int(Qt::Key_S) << meta << "s";
        }
        for (const char* control :
             {"MaskEditK1", "MaskEditK2", "MaskEditL", "MaskEditA", "MaskEditR"}) {
            // Digits and the comma are characters these masks would take without a modifier. A
            // letter would be refused in any case and so prove nothing about the modifier.
            QTest::addRow("%s: Alt+5", control) << control << int(Qt::Key_5) << alt << "5";
            QTest::addRow("%s: Ctrl+Alt+5", control) << control << int(Qt::Key_5) << ctrlAlt << "5";
            QTest::addRow("%s: Meta+5", control) << control << int(Qt::Key_5) << meta << "5";
            QTest::addRow("%s: Alt+comma", control) << control << int(Qt::Key_Comma) << alt << ",";
        }
        // Signs are tried on MaskEditR, whose stored text -0,5 begins with one.
        QTest::newRow("MaskEditR: Alt+minus") << "MaskEditR" << int(Qt::Key_Minus) << alt << "-";
        QTest::newRow("MaskEditR: Alt+plus") << "MaskEditR" << int(Qt::Key_Plus) << alt << "+";
        // The closed eye box picks the entry that begins with a typed letter.
        QTest::newRow("ComboBox1: Alt+O") << "ComboBox1" << int(Qt::Key_O) << alt << "o";
        QTest::newRow("ComboBox1: Meta+O") << "ComboBox1" << int(Qt::Key_O) << meta << "o";
        QTest::newRow("ComboBox1: Alt+Shift+O")
            << "ComboBox1" << int(Qt::Key_O) << (alt | Qt::ShiftModifier) << "O";
    }

    void commandKeysTypeNothing() {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        TForm1& w = *window_;
        // The name is typed before Calc because typing blanks the results; in the other order
        // there would be none left to protect.
        QTest::keyClicks(w.Edit1, "Keys");
        ClickCalc();
        QWidget* target = ControlNamed(control);
        target->setFocus(Qt::TabFocusReason);
        // Taken after the focus has moved, so that whatever the focus change does to a field is
        // already part of the text compared with.
        const QStringList before = InputTexts();

        // keyClick would derive the text from the key by itself; this call sends the row's own
        // text with both the press and the release.
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), text, modifiers);

        QCOMPARE(InputTexts(), before);
        QCOMPARE(w.Edit1->text(), QStringLiteral("Keys"));
        // No change reached the results.
        QCOMPARE(w.LabelP->Caption(), std::string("22,00"));
        QCOMPARE(w.Memo1->Line(3), std::string("22,50  -0,40"));
    }

    // AltGr is no command: on X11 it reports itself as the group switch, not as Ctrl or
    // Alt, and types the characters of the layout's third level, such as @ and the euro
    // sign on a German keyboard.
    void altGrTypesItsCharacter_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        const QString euro = QStringLiteral("\u20AC");
        QTest::newRow("Edit1: AltGr+Q gives @") << QStringLiteral("Edit1") << int(Qt::Key_At)
                                                << QStringLiteral("@") << QStringLiteral("Keys@");
        // The key code is unknown here, so the character can come from the event's text alone. The
        // + binds tighter than <<, so the last column is the whole of Keys followed by the sign.
        QTest::newRow("Edit1: AltGr+E gives the euro sign")
            << QStringLiteral("Edit1") << int(Qt::Key_unknown) << euro
            << QStringLiteral("Keys") + euro;
        QTest::newRow("Memo1: AltGr+Q gives @") << QStringLiteral("Memo1") << int(Qt::Key_At)
                                                << QStringLiteral("@") << QStringLiteral("@");
    }

    void altGrTypesItsCharacter() {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, text);
        TForm1& w = *window_;
        QTest::keyClicks(w.Edit1, "Keys");
        QWidget* target = ControlNamed(control);
        target->setFocus(Qt::TabFocusReason);

        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), text, Qt::GroupSwitchModifier);

        QFETCH(QString, typed);
        // Calc has not run, so the table is six empty lines and the character typed into it has to
        // appear alone on the first.
        const QString shown =
            target == w.Memo1 ? QString::fromStdString(w.Memo1->Line(0)) : w.Edit1->text();
        QCOMPARE(shown, typed);
    }

    // The editing shortcuts of each field work as before.
    void editingShortcutsKeepWorking_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("clipboardBefore");
        QTest::addColumn<QTestEventList>("events");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clipboardAfter");

        // Each list is a sequence of key clicks that the test replays on the control of the row,
        // so rows for different controls can share one.
        QTestEventList selectAllCopy;
        selectAllCopy.addKeyClick(Qt::Key_A, Qt::ControlModifier);
        selectAllCopy.addKeyClick(Qt::Key_C, Qt::ControlModifier);
        QTestEventList selectAllCut;
        selectAllCut.addKeyClick(Qt::Key_A, Qt::ControlModifier);
        selectAllCut.addKeyClick(Qt::Key_X, Qt::ControlModifier);
        // A copy of the cut sequence with the undo added; selectAllCut itself stays as it is for
        // the rows that only cut.
        QTestEventList cutUndo = selectAllCut;
        cutUndo.addKeyClick(Qt::Key_Z, Qt::ControlModifier);
        QTestEventList selectAllPaste;
        selectAllPaste.addKeyClick(Qt::Key_A, Qt::ControlModifier);
        selectAllPaste.addKeyClick(Qt::Key_V, Qt::ControlModifier);
        QTestEventList shiftInsertPaste;
        // End puts the cursor behind the text and drops a selection. Without it the paste could
        // replace the name instead of adding to it: Keys Ivanov and a clipboard of a give Keys
        // Ivanova.
        shiftInsertPaste.addKeyClick(Qt::Key_End);
        shiftInsertPaste.addKeyClick(Qt::Key_Insert, Qt::ShiftModifier);
        QTestEventList wordBack;
        wordBack.addKeyClick(Qt::Key_End);
        // From the end, Ctrl+Backspace removes the last word and keeps the blank in front of it,
        // so Keys Ivanov becomes Keys and a blank. The clipboard stays untouched, unlike after a
        // cut.
        wordBack.addKeyClick(Qt::Key_Backspace, Qt::ControlModifier);

        const auto row = [](const char* name, const char* control, const char* clipboardBefore,
                            const QTestEventList& events, const char* text,
                            const char* clipboardAfter) {
            QTest::newRow(name) << QString::fromLatin1(control)
                                << QString::fromLatin1(clipboardBefore) << events
                                << QString::fromLatin1(text) << QString::fromLatin1(clipboardAfter);
        };
        row("Edit1: Ctrl+A, Ctrl+C copies", "Edit1", "old", selectAllCopy, "Keys Ivanov",
            "Keys Ivanov");
        row("Edit1: Ctrl+A, Ctrl+X cuts", "Edit1", "old", selectAllCut, "", "Keys Ivanov");
        row("Edit1: Ctrl+Z undoes the cut", "Edit1", "old", cutUndo, "Keys Ivanov", "Keys Ivanov");
        row("Edit1: Ctrl+A, Ctrl+V pastes", "Edit1", "Petrov", selectAllPaste, "Petrov", "Petrov");
        row("Edit1: Shift+Insert pastes", "Edit1", "a", shiftInsertPaste, "Keys Ivanova", "a");
        row("Edit1: Ctrl+Backspace deletes a word", "Edit1", "old", wordBack, "Keys ", "old");
        row("Memo1: Ctrl+A, Ctrl+C copies", "Memo1", "old", selectAllCopy, "x\n\n\n\n\n",
            "x\n\n\n\n\n");
        row("Memo1: Ctrl+A, Ctrl+X cuts", "Memo1", "old", selectAllCut, "", "x\n\n\n\n\n");
        row("Memo1: Ctrl+A, Ctrl+V pastes", "Memo1", "y", selectAllPaste, "y", "y");
        row("MaskEditK1: Ctrl+A, Ctrl+C copies", "MaskEditK1", "old", selectAllCopy, "43,00",
            "43,00");
        // Cutting everything empties the digits but not the comma, which belongs to the mask: two
        // blanks, the comma, two blanks. The clipboard still receives the full text.
        row("MaskEditK1: Ctrl+A, Ctrl+X cuts", "MaskEditK1", "old", selectAllCut, "  ,  ", "43,00");
        // The mask is as long as the stored 118,20, six characters. The five pasted ones leave the
        // last position unfilled, and it reads as a blank; the clipboard keeps the five.
        row("MaskEditA: Ctrl+A, Ctrl+V pastes", "MaskEditA", "117,5", selectAllPaste, "117,5 ",
            "117,5");
    }

    void editingShortcutsKeepWorking() {
        QFETCH(QString, control);
        QFETCH(QString, clipboardBefore);
        QFETCH(QTestEventList, events);
        TForm1& w = *window_;
        QTest::keyClicks(w.Edit1, "Keys Ivanov");
        // Six lines with known text stand in for a calculated table, so the expected clipboard
        // text does not depend on any result.
        w.Memo1->setPlainText(QStringLiteral("x\n\n\n\n\n"));
        // Set in each row, since the clipboard outlives the window and would otherwise carry the
        // text of the row before.
        QGuiApplication::clipboard()->setText(clipboardBefore);
        QWidget* target = ControlNamed(control);
        target->setFocus(Qt::TabFocusReason);

        events.simulate(target);

        QFETCH(QString, text);
        QFETCH(QString, clipboardAfter);
        QCOMPARE(ControlText(target), text);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
    }

    // One notch of the wheel over the closed eye box picks the other eye only while the box
    // has the focus. Otherwise the box leaves the event unaccepted, so that Qt hands it on
    // to the window behind, and the results stand.
    void wheelOverTheEyeBox_data() {
        QTest::addColumn<bool>("eyeBoxFocused");
        QTest::addColumn<int>("notch");
        QTest::addColumn<QString>("eye");
        QTest::addColumn<bool>("accepted");
        // Qt counts the wheel in eighths of a degree, and a usual notch is 15 degrees, hence 120.
        // A negative value turns the wheel towards the user, which moves down the list from OD to
        // OS.
        QTest::newRow("name field focused, wheel down") << false << -120 << "OD" << false;
        QTest::newRow("name field focused, wheel up") << false << 120 << "OD" << false;
        QTest::newRow("eye box focused, wheel down") << true << -120 << "OS" << true;
        // There is no entry above the first, so the eye stays OD, yet the focused box still takes
        // the event and does not let it pass to the window behind.
        QTest::newRow("eye box focused, wheel up at the first eye") << true << 120 << "OD" << true;
    }

    void wheelOverTheEyeBox() {
        QFETCH(bool, eyeBoxFocused);
        QFETCH(int, notch);
        TForm1& w = *window_;
        ClickCalc();
        // The two controls have different pointer types, and the conditional needs a common one,
        // so one side is cast and the other converts to it.
        QWidget* focused = eyeBoxFocused ? static_cast<QWidget*>(w.ComboBox1) : w.Edit1;
        focused->setFocus(Qt::TabFocusReason);
        const QPointF centre = w.ComboBox1->rect().center();
        // The event carries the point twice, in the box's own coordinates and on the screen. The
        // pixel distance is left empty, so the angle alone says how far the wheel turned.
        QWheelEvent wheel(centre, w.ComboBox1->mapToGlobal(centre), QPoint(), QPoint(0, notch),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);

        // sendEvent delivers at once and returns when handling is over, so the accepted flag can
        // be read from the same object afterwards.
        QApplication::sendEvent(w.ComboBox1, &wheel);

        QFETCH(QString, eye);
        QFETCH(bool, accepted);
        QCOMPARE(w.ComboBox1->currentText(), eye);
        QCOMPARE(wheel.isAccepted(), accepted);
        QCOMPARE(QApplication::focusWidget(), focused);
        // The results are checked where the eye stayed the same. In the row that ends at OS the
        // choice changed, and a change blanks them.
        if (eye == QStringLiteral("OD")) {
            QCOMPARE(w.LabelP->Caption(), std::string("22,00"));
        }
    }

    // Qt gives the focus to a control under the wheel when its policy asks for it; the eye
    // box takes it by Tab and by a click only.
    void wheelGivesTheEyeBoxNoFocus() {
        QCOMPARE(window_->ComboBox1->focusPolicy(), Qt::StrongFocus);
    }

    // What a screen reader finds on the window after Calc: each input named by its caption
    // (its words, without the blanks and the unit), the results named by their captions
    // with the number as their value, and the other controls named by what they are.
    void screenReadersFindEveryControlNamed_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("description");
        // Puts one control's expectations in a row. The description is empty unless given, so for
        // most controls the test also demands that there is none.
        const auto row = [](const char* control, QAccessible::Role role, const char* name,
                            const QString& value, const char* description = "") {
            QTest::addRow("%s: %s", control, name)
                << QString::fromLatin1(control) << int(role) << QString::fromLatin1(name) << value
                << QString::fromLatin1(description);
        };
        const QAccessible::Role field = QAccessible::EditableText;
        row("Edit1", field, "Patient Name", "Ivanov");
        row("ComboBox1", QAccessible::ComboBox, "EYE", "OD");
        row("MaskEditK1", field, "K1", "43,00");
        row("MaskEditK2", field, "K2", "43,00");
        row("MaskEditL", field, "AXL Length", "23,00");
        row("MaskEditA", field, "A-Constant", "118,20");
        row("MaskEditR", field, "Desired Refraction", "-0,5 ");
        // The number is part of the name as well as the value, so a reader that speaks only names
        // still tells the result.
        row("LabelP", QAccessible::StaticText, "Emmetropic IOL 22,00", "22,00");
        row("LabelI", QAccessible::StaticText, "Target IOL 22,63", "22,63");
        row("Memo1", QAccessible::List, "Lens table",
            "IOL    Refr\n21,50  +0,40\n22,00  +0,00\n22,50  -0,40\n23,00  -0,80\n"
            "23,50  -1,20");
        row("Image1", QAccessible::Graphic, "Kelvorin logo", "");
        row("Label15", QAccessible::Link, kMakerWebAddress, "",
            "Opens the maker's web page in the web browser");
        // A pane, not a frame: AT-SPI clients take a frame for a window of its own.
        row("Panel1", QAccessible::Pane, "", "");
        row("BitBtn1", QAccessible::Button, "Calc", "");
        row("BitBtn2", QAccessible::Button, "Save", "");
        row("BitBtn4", QAccessible::Button, "Print", "");
        row("BitBtn3", QAccessible::Button, "Exit", "");
    }

    void screenReadersFindEveryControlNamed() {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, description);
        // The name goes in before Calc for the usual reason: a later change would blank the
        // results that the rows expect.
        QTest::keyClicks(window_->Edit1, "Ivanov");
        ClickCalc();

        // Qt owns the interface and keeps it for the life of the control, so it must not be
        // deleted here.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(ControlNamed(control));

        QVERIFY(reader);
        QCOMPARE(reader->text(QAccessible::Name), name);
        QCOMPARE(reader->text(QAccessible::Value), value);
        QCOMPARE(reader->text(QAccessible::Description), description);
        QCOMPARE(int(reader->role()), role);
    }

    // The captions stay plain static text, named by what they show.
    void captionsReadAsTheyShow() {
        QAccessibleInterface* caption = QAccessible::queryAccessibleInterface(window_->Label3);
        QVERIFY(caption);
        QCOMPARE(caption->role(), QAccessible::StaticText);
        // A result label has a text interface and a caption must not: the two kinds of label are
        // told apart by this.
        QVERIFY(!caption->textInterface());
        // The caption is compared as it stands, blanks and unit included, while the name of an
        // input leaves them out.
        QCOMPARE(caption->text(QAccessible::Name),
                 QString::fromStdString(window_->Label3->Caption()));
        QCOMPARE(caption->text(QAccessible::Value), QString());
    }

    // A result's value follows what the label shows: nothing before Calc, the number after
    // it, nothing again once a change has blanked it.
    void resultValuesFollowTheLabels() {
        TForm1& w = *window_;
        // Both interfaces are fetched once and asked again after each step, so they have to read
        // the label at the time of the call and not keep an earlier value.
        QAccessibleInterface* emmetropic = QAccessible::queryAccessibleInterface(w.LabelP);
        QAccessibleInterface* target = QAccessible::queryAccessibleInterface(w.LabelI);
        QVERIFY(emmetropic && target);
        QCOMPARE(emmetropic->text(QAccessible::Value), QString());
        ClickCalc();
        QCOMPARE(emmetropic->text(QAccessible::Value), QStringLiteral("22,00"));
        QCOMPARE(target->text(QAccessible::Value), QStringLiteral("22,63"));
        QCOMPARE(target->text(QAccessible::Name), QStringLiteral("Target IOL 22,63"));
        // AT-SPI passes a label's text on through its text interface alone.
        QAccessibleTextInterface* text = target->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("22,63"));
        const QRect firstDigit = text->characterRect(0);
        // characterRect gives screen coordinates, so the point is mapped back into the label
        // before it is compared with the label's own rectangle.
        QVERIFY(w.LabelI->rect().contains(w.LabelI->mapFromGlobal(firstDigit.center())));
        // The way back: the centre of the first digit's rectangle has to lead to offset 0 again.
        QCOMPARE(text->offsetAtPoint(firstDigit.center()), 0);
        QTest::keyClicks(w.Edit1, "I");
        QCOMPARE(emmetropic->text(QAccessible::Value), QString());
        QCOMPARE(target->text(QAccessible::Value), QString());
        QCOMPARE(target->text(QAccessible::Name), QStringLiteral("Target IOL"));
    }

    // The eye box's list is its child, and a screen reader opens and closes it by the
    // box's action, as Qt's own combo box offers.
    void eyeBoxOpensItsListForAScreenReader() {
        TForm1& w = *window_;
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(w.ComboBox1);
        QVERIFY(box && box->actionInterface());
        QCOMPARE(box->childCount(), 1);
        QCOMPARE(box->child(0)->object(), w.ComboBox1->view());
        QCOMPARE(box->indexOfChild(box->child(0)), 0);

        // The one action works as a switch: the first call opens the list and the second closes
        // it. Closing it this way must leave the choice as it was.
        box->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QVERIFY(w.ComboBox1->view()->isVisible());
        box->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QVERIFY(!w.ComboBox1->view()->isVisible());
        QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("OD"));
    }

    // The chosen eye is the eye box's text and its list's selected entry, and each way of
    // choosing tells screen readers of the new one.
    void eyeBoxTellsItsChoice_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("arrow key") << 0;
        QTest::newRow("typing the entry's beginning") << 1;
        QTest::newRow("in the open list") << 2;
    }

    void eyeBoxTellsItsChoice() {
        QFETCH(int, way);
        TForm1& w = *window_;
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(w.ComboBox1);
        QVERIFY(box && box->textInterface());
        QAccessibleTextInterface* text = box->textInterface();
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("OD"));
        QCOMPARE(box->text(QAccessible::Name), QStringLiteral("EYE"));
        // Walks the entries of the list afresh at each call and collects the selected ones.
        // Comparing whole lists also catches a second entry that stayed selected by mistake.
        const auto selectedEntries = [box] {
            QStringList selected;
            QAccessibleInterface* list = box->child(0);
            for (int i = 0; i < list->childCount(); ++i) {
                if (list->child(i)->state().selected) {
                    selected << list->child(i)->text(QAccessible::Name);
                }
            }
            return selected;
        };
        QCOMPARE(selectedEntries(), QStringList{"OD"});
        const QRect firstLetter = text->characterRect(0);
        QVERIFY(w.ComboBox1->rect().contains(w.ComboBox1->mapFromGlobal(firstLetter.center())));

        w.ComboBox1->setFocus();
        if (way == 0) {
            QTest::keyClick(w.ComboBox1, Qt::Key_Down);
        } else if (way == 1) {
            // Both entries begin with O, so the second letter is what decides for OS.
            QTest::keyClicks(w.ComboBox1, "OS");
        } else {
            w.ComboBox1->showPopup();
            // The keys go to the list and not to the box: Down moves the highlight and Return
            // takes the entry.
            QTest::keyClick(w.ComboBox1->view(), Qt::Key_Down);
            QTest::keyClick(w.ComboBox1->view(), Qt::Key_Return);
        }

        QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("OS"));
        // The interface obtained before the choice is asked again, so it has to follow the box.
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("OS"));
        QCOMPARE(selectedEntries(), QStringList{"OS"});
    }

    // Calc tells screen readers what it found in a notification, the results as the window
    // shows them, while the focus stays on Calc; a change takes the message back. (That
    // the notification is spoken when it appears is checked through AT-SPI.)
    void calcTellsItsResultsInANotification() {
        TForm1& w = *window_;
        // Found as a child object of the window; being findable this way lets the tests reach it
        // without a member for it.
        auto* announcement = w.findChild<TAnnouncement*>();
        QVERIFY(announcement);
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(announcement);
        QVERIFY(reader);
        QCOMPARE(reader->role(), QAccessible::Notification);
        QVERIFY(reader->state().invisible);
        w.BitBtn1->setFocus();

        // Space presses the focused button, so Calc runs from the keyboard here and the focus has
        // no reason to move.
        QTest::keyClick(w.BitBtn1, Qt::Key_Space);

        QCOMPARE(reader->text(QAccessible::Name),
                 QStringLiteral("Emmetropic IOL 22,00 D, Target IOL 22,63 D"));
        QVERIFY(!reader->state().invisible);
        QCOMPARE(QApplication::focusWidget(), w.BitBtn1);
        // The key events are sent straight to the field, with no need to give it the focus first.
        QTest::keyClicks(w.Edit1, "I");
        QCOMPARE(reader->text(QAccessible::Name), QString());
        QVERIFY(reader->state().invisible);
    }

    // A screen reader follows the link by its press action, as a click would.
    void linkFollowedByAScreenReaderOpensTheMakersPage() {
        QAccessibleInterface* link = QAccessible::queryAccessibleInterface(window_->Label15);
        QVERIFY(link);
        QAccessibleActionInterface* actions = link->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

        actions->doAction(QAccessibleActionInterface::pressAction());

        // Comparing the whole list proves that the page was asked for exactly once.
        QCOMPARE(openedAddresses_, std::vector<std::string>{kMakerWebAddress});
    }

    void failingCalcReportsAndChangesNothing_data() {
        QTest::addColumn<char>("separator");
        QTest::addColumn<std::string>("k1");
        QTest::addColumn<std::string>("axialLength");
        QTest::addColumn<std::string>("report");
        QTest::newRow("blank between digit and comma")
            << ',' << std::string("4 ,5 ") << std::string("23,00")
            << std::string("'4 ,5 ' is not a valid floating point value.");
        // The text is the stored one and only the separator differs: with a period expected, the
        // comma makes the number unreadable, and the report quotes the text as it stands.
        QTest::newRow("period as decimal separator")
            << '.' << std::string("43,00") << std::string("23,00")
            << std::string("'43,00' is not a valid floating point value.");
        // 9,99 lies just under the lower limit of 10,00. The blank in front fills the mask's first
        // position and does not make the number unreadable: the report is about the range and not
        // the format.
        QTest::newRow("axial length below the table")
            << ',' << std::string("43,00") << std::string(" 9,99")
            << std::string("Axial length must be from 10,00 to 40,00 mm.");
    }

    void failingCalcReportsAndChangesNothing() {
        QFETCH(char, separator);
        QFETCH(std::string, k1);
        QFETCH(std::string, axialLength);
        QFETCH(std::string, report);
        // A first Calc with good input provides the results that the failing one must leave alone.
        ClickCalc();
        // Setting a mask edit's text from the program must not blank the results as typing does,
        // or the 22,00 checked below would already be gone.
        window_->MaskEditK1->SetText(k1);
        window_->MaskEditL->SetText(axialLength);
        RegionalSettings settings = CommaSettings();
        settings.DecimalSeparator = separator;
        window_->SetRegionalSettings(settings);
        const std::vector<std::string> before = MemoLines();

        ClickCalc();

        // The message of the last good Calc still stands, because the failed one neither replaced
        // it nor took it back.
        QCOMPARE(window_->findChild<TAnnouncement*>()->Message(),
                 QStringLiteral("Emmetropic IOL 22,00 D, Target IOL 22,63 D"));
        QCOMPARE(errors_.size(), std::size_t{1});
        QCOMPARE(errors_[0].Text, report);
        QCOMPARE(errors_[0].Caption, Application().Title());
        QCOMPARE(window_->LabelP->Caption(), std::string("22,00"));
        QCOMPARE(MemoLines(), before);
        QVERIFY(window_->isVisible());
    }

    void calcWorksAgainWhenTheCommaReturns() {
        RegionalSettings period = CommaSettings();
        period.DecimalSeparator = '.';
        window_->SetRegionalSettings(period);
        ClickCalc();
        QCOMPARE(errors_.size(), std::size_t{1});
        window_->SetRegionalSettings(CommaSettings());
        ClickCalc();
        // Still one report: the second Calc added none.
        QCOMPARE(errors_.size(), std::size_t{1});
        QCOMPARE(window_->LabelI->Caption(), std::string("22,63"));
    }

    void regionalSettingsAreReadAgainWhenTheLocaleChanges() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QEvent localeChange(QEvent::LocaleChange);
        // The event is sent by hand because QLocale::setDefault does not send one. The window has
        // to react to it by reading its settings again, which replaces those that init gave it.
        QApplication::sendEvent(window_.get(), &localeChange);
        ClickCalc();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QApplication::sendEvent(window_.get(), &localeChange);
        ClickCalc();
        // The default locale belongs to the whole program. It is put back before the comparisons,
        // since a failed one leaves the function at once and would pass the German locale on to
        // later tests.
        QLocale::setDefault(QLocale::system());

        // One report from two runs of Calc: the first met the period of the American locale, the
        // second the German comma.
        QCOMPARE(errors_.size(), std::size_t{1});
        QCOMPARE(errors_[0].Text, std::string("'43,00' is not a valid floating point value."));
        QCOMPARE(window_->LabelI->Caption(), std::string("22,63"));
        QCOMPARE(window_->Settings().ShortDatePattern, std::string("dd.MM.yy"));
    }

    void tabFollowsTheStatedOrderAndSkipsTheMemo() {
        TForm1& w = *window_;
        // The name field stands at both ends so that the loop also checks the step from Exit back
        // to the start. The lens table is left out, so Tab has to go from MaskEditR straight to
        // Calc.
        const std::vector<QWidget*> order = {w.Edit1,     w.ComboBox1, w.MaskEditK1, w.MaskEditK2,
                                             w.MaskEditL, w.MaskEditA, w.MaskEditR,  w.BitBtn1,
                                             w.BitBtn2,   w.BitBtn4,   w.BitBtn3,    w.Edit1};
        for (std::size_t i = 1; i < order.size(); ++i) {
            // The key goes to whichever control has the focus at that moment, so each step starts
            // where the one before ended.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
        // Begins at the closing name field, where the forward loop stopped, and walks the same
        // list backwards.
        for (std::size_t i = order.size() - 1; i > 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), order[i - 1]);
        }
    }

    // Each control that takes the focus shows it by a ring on its edge that stands out by at
    // least 3:1 from every pixel around it, inside and outside, on the default and a dark
    // palette.
    // The picture is the window's own painting, as a screenshot shows it.
    void focusIsPlainToSee_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("control");
        // Two palettes with twelve controls each give 24 rows. Memo1 is among them although Tab
        // skips it, because a click can give it the focus.
        for (const bool dark : {false, true}) {
            for (const char* control :
                 {"Edit1", "ComboBox1", "MaskEditK1", "MaskEditK2", "MaskEditL", "MaskEditA",
                  "MaskEditR", "Memo1", "BitBtn1", "BitBtn2", "BitBtn4", "BitBtn3"}) {
                QTest::addRow("%s palette: %s", dark ? "dark" : "default", control)
                    << dark << QString::fromLatin1(control);
            }
        }
    }

    void focusIsPlainToSee() {
        QFETCH(bool, dark);
        QFETCH(QString, control);
        const QPalette original = QApplication::palette();
        if (dark) {
            // The palette comes first and a new window after it, so that the window takes its
            // colours from the dark palette while it is being built. The assignment builds the new
            // window before it destroys the old one.
            QApplication::setPalette(DarkPalette());
            window_ = MakeWindow();
            window_->show();
            QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        }
        QWidget* focused = ControlNamed(control);
        QWidget* area = window_->ClientArea();
        // With the focus on the window itself no control shows a ring, which gives the picture to
        // compare with at the end.
        window_->setFocus(Qt::OtherFocusReason);
        const QImage without = area->grab().toImage();

        focused->setFocus(Qt::TabFocusReason);
        const QImage with = area->grab().toImage();
        // The palette belongs to the whole program, so it goes back as soon as the second picture
        // is taken and before the comparisons, any of which may leave the function.
        QApplication::setPalette(original);

        // Mapped into the client area, because a control may sit inside another one, as the
        // buttons do in their bar, and the picture counts from the corner of the area.
        const QRect bounds(focused->mapTo(area, QPoint(0, 0)), focused->size());
        const int width = FocusRing::kWidth;
        std::vector<QRgb> ring;
        // Band 0 is the control's outermost line of pixels and each further band lies one pixel
        // further in. For a control of 59 by 28, band 0 has 170 pixels and band 1, at 57 by 26,
        // has 162.
        for (int band = 0; band < width; ++band) {
            const std::vector<QRgb> edge =
                EdgePixels(with, bounds.adjusted(band, band, -band, -band));
            ring.insert(ring.end(), edge.begin(), edge.end());
        }
        QVERIFY(!ring.empty());
        // The first pixel stands for the ring's colour, which is sound because the next check
        // demands the same colour from all the others.
        const QRgb ringColour = ring.front();
        QVERIFY(std::all_of(ring.begin(), ring.end(), [&](QRgb p) { return p == ringColour; }));
        // The neighbours of the ring are the line just outside the control and, added below, the
        // first line inside the ring. Where the control touches the edge of the picture, the outer
        // line is shorter.
        std::vector<QRgb> around = EdgePixels(with, bounds.adjusted(-1, -1, 1, 1));
        const std::vector<QRgb> inside =
            EdgePixels(with, bounds.adjusted(width, width, -width, -width));
        around.insert(around.end(), inside.begin(), inside.end());
        for (const QRgb pixel : around) {
            const double contrast = ContrastRatio(QColor(ringColour), QColor(pixel));
            QVERIFY2(contrast >= 3.0,
                     qPrintable(QStringLiteral("%1 against %2: %3")
                                    .arg(QColor(ringColour).name(), QColor(pixel).name())
                                    .arg(contrast)));
        }
        // Once no control has the focus, the window looks as it did before.
        window_->setFocus(Qt::OtherFocusReason);
        QVERIFY(area->grab().toImage() == without);
    }

    void enterPressesOnlyTheFocusedButton() {
        QTest::keyClick(window_->Edit1, Qt::Key_Return);
        QTest::keyClick(window_->Edit1, Qt::Key_Escape);
        // Empty and not one blank: Return and Escape in the name field neither ran Calc nor
        // counted as a change.
        QCOMPARE(window_->LabelP->Caption(), std::string());
        window_->BitBtn1->setFocus();
        QTest::keyClick(window_->BitBtn1, Qt::Key_Return);
        QCOMPARE(window_->LabelP->Caption(), std::string("22,00"));
    }

    void memoCanBeEditedByTheUser() {
        ClickCalc();
        // In a scrolling text widget the viewport receives the mouse events, while the keys below
        // go to the memo itself.
        QTest::mouseClick(window_->Memo1->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(QApplication::focusWidget(), window_->Memo1);
        // Moves to the start of the line, so that the x lands in front of the heading wherever the
        // click had put the cursor.
        QTest::keyClick(window_->Memo1, Qt::Key_Home);
        QTest::keyClicks(window_->Memo1, "x");
        QCOMPARE(window_->Memo1->Line(0), std::string("xIOL    Refr"));
        QCOMPARE(window_->Memo1->document()->blockCount(), 6);
    }

    // Without a printer: the report comes after the window has its buttons, picture, link
    // and colour back; the results stand; no control has the focus, and Tab then enters the
    // name field.
    void printWithoutAPrinterGivesTheLookBackBeforeTheReport() {
        TForm1& w = *window_;
        ClickCalc();
        QCOMPARE(QApplication::focusWidget(), w.BitBtn1);
        // Print is reached by Tab and pressed with Return, so that it holds the focus when the
        // window hides its button bar for the printout.
        QTest::keyClick(w.BitBtn1, Qt::Key_Tab);
        QTest::keyClick(w.BitBtn2, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.BitBtn4);

        QTest::keyClick(w.BitBtn4, Qt::Key_Return);

        QCOMPARE(errors_.size(), std::size_t{1});
        QCOMPARE(errors_[0].Text, std::string("There is no default printer currently selected."));
        QCOMPARE(errors_[0].Caption, Application().Title());
        // The flag was taken inside the error box callback and so tells the state at the time of
        // the report. The visibility checks that follow tell the state after it.
        QVERIFY(errors_[0].ButtonsShown);
        QVERIFY(w.Panel1->isVisible());
        QVERIFY(w.Image1->isVisible());
        QVERIFY(w.Label15->isVisible());
        const QPalette colours = w.ClientArea()->palette();
        // The client area has its usual colour when its Window role equals its Button role.
        QCOMPARE(colours.color(QPalette::Window), colours.color(QPalette::Button));
        QCOMPARE(w.LabelP->Caption(), std::string("22,00"));
        QCOMPARE(w.Memo1->Line(3), std::string("22,50  -0,40"));
        // The window itself is the focus widget here, which is what having no control focused
        // looks like to Qt.
        QCOMPARE(QApplication::focusWidget(), &w);
        QTest::keyClick(&w, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.Edit1);
    }

    void linkOpensTheMakersPage() {
        QTest::mouseClick(window_->Label15, Qt::LeftButton);
        QCOMPARE(openedAddresses_, std::vector<std::string>{kMakerWebAddress});
        QCOMPARE(window_->Label15->Caption(), std::string(kMakerWebAddress));
        QCOMPARE(window_->Label15->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(errors_.empty());
    }

    // The date of a save is the one the window's clock gives at that moment; the test pins
    // it, so that no save here depends on the day or the time it runs.
    void saveAppendsTheCaseBesideTheProgram_data() {
        using namespace std::chrono;
        QTest::addColumn<year_month_day>("date");
        QTest::addColumn<QByteArray>("dateText");
        QTest::newRow("14 December 2025")
            << year_month_day{2025y, December, 14d} << QByteArray("14.12.2025");
        // 2028 is a leap year, so the day exists; the month also shows that a single digit is
        // padded to 02.
        QTest::newRow("29 February 2028")
            << year_month_day{2028y, February, 29d} << QByteArray("29.02.2028");
    }

    void saveAppendsTheCaseBesideTheProgram() {
        QFETCH(std::chrono::year_month_day, date);
        QFETCH(QByteArray, dateText);
        const QString results = ResultsPath();
        // Saves append, and the folder is shared by all tests, so a file left by an earlier one
        // would put its lines in front of those expected here.
        QFile::remove(results);
        RegionalSettings settings = CommaSettings();
        settings.ShortDatePattern = "dd.MM.yyyy";
        window_->SetRegionalSettings(settings);
        window_->SetDateSource([date] { return date; });
        QTest::keyClicks(window_->Edit1, "Ivanov");
        ClickCalc();
        QTest::mouseClick(window_->BitBtn2, Qt::LeftButton);
        // The save runs on while the window works, and Save is disabled until it ends. The wait
        // has to come before the second press, or that press would do nothing.
        window_->WaitForSave();
        // Choosing the other eye is a change even from the program, so it blanks the results, and
        // the second line is saved with an empty IOL part.
        window_->ComboBox1->setCurrentIndex(1);
        QTest::mouseClick(window_->BitBtn2, Qt::LeftButton);
        window_->WaitForSave();

        QVERIFY(errors_.empty());
        QFile file(results);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The whole file is compared, so column widths, line ends and the order of the two saves
        // are all fixed by this text.
        QCOMPARE(file.readAll(),
                 dateText +
                     "  Ivanov                     OD  K1=43,00  K2=43,00  L=23,00  A=118,20"
                     "  IOL: 22,50  -0,40\r\n" +
                     dateText +
                     "  Ivanov                     OS  K1=43,00  K2=43,00  L=23,00  "
                     "A=118,20  IOL:   \r\n");
        file.remove();
    }

    // The workstation's date form dates every save, whatever the user's short date format
    // and day names; a refused one gives ISO 8601 rather than a guess, and with none the
    // user's own format stays.
    void saveWritesTheWorkstationsDateForm_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QByteArray>("dateText");
        // Turns the state into the int that the column holds; the test turns it back with the
        // opposite cast.
        const auto state = [](DateFormState s) { return static_cast<int>(s); };
        QTest::newRow("no setting: the user's format")
            << state(DateFormState::Absent) << "" << QByteArray("14.12.25");
        QTest::newRow("ISO 8601") << state(DateFormState::Set) << "yyyy-MM-dd"
                                  << QByteArray("2025-12-14");
        QTest::newRow("slash stays a slash")
            << state(DateFormState::Set) << "dd/MM/yyyy" << QByteArray("14/12/2025");
        QTest::newRow("names in English")
            << state(DateFormState::Set) << "ddd d MMM yyyy" << QByteArray("Sun 14 Dec 2025");
        // The pattern would be usable as it stands, which shows that the state decides: a refused
        // form is not applied, and the date comes out as 2025-12-14 and not 14.12.25.
        QTest::newRow("refused: ISO 8601")
            << state(DateFormState::Refused) << "dd.MM.yy" << QByteArray("2025-12-14");
        QTest::newRow("unreadable: ISO 8601")
            << state(DateFormState::Unreadable) << "" << QByteArray("2025-12-14");
    }

    void saveWritesTheWorkstationsDateForm() {
        using namespace std::chrono;
        QFETCH(int, state);
        QFETCH(QString, pattern);
        QFETCH(QByteArray, dateText);
        const QString results = ResultsPath();
        QFile::remove(results);
        RegionalSettings german = CommaSettings();
        german.ShortDatePattern = "dd.MM.yy";
        // Differs from the slash on purpose: if the slash of dd/MM/yyyy were taken as a
        // placeholder for the separator, the date would read 14-12-2025.
        german.DateSeparator = "-";
        // The list starts with Sunday. 14 December 2025 is a Sunday, so a form that used the
        // user's names would write So where the row expects Sun.
        german.ShortDayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
        // The months count from 0, so 11 is December.
        german.ShortMonthNames[11] = "Dez.";
        window_->SetRegionalSettings(german);
        DateFormSetting setting;
        setting.State = static_cast<DateFormState>(state);
        setting.Pattern = pattern.toStdString();
        window_->SetDateForm(setting);
        window_->SetDateSource([] { return year_month_day{2025y, December, 14d}; });
        QTest::mouseClick(window_->BitBtn2, Qt::LeftButton);
        window_->WaitForSave();
        window_->SetDateForm({});

        QVERIFY(errors_.empty());
        QFile file(results);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        // Only the start of the line is compared. No name was typed, so the date is followed by
        // the two blanks between columns and the first blank of the empty name column; a longer
        // date would fail here.
        QCOMPARE(saved.left(dateText.size() + 3), dateText + "   ");
        file.remove();
    }

    // The clock is read at each save, not once: a save after midnight takes the new date.
    void eachSaveReadsTheClock() {
        using namespace std::chrono;
        const QString results = ResultsPath();
        QFile::remove(results);
        RegionalSettings settings = CommaSettings();
        settings.ShortDatePattern = "dd.MM.yyyy";
        window_->SetRegionalSettings(settings);
        year_month_day today{2025y, December, 31d};
        // Captured by reference, so the assignment further down moves the window's clock on. The
        // window keeps this function after the variable is gone, so no save may run once this test
        // has returned.
        window_->SetDateSource([&today] { return today; });
        QTest::mouseClick(window_->BitBtn2, Qt::LeftButton);
        window_->WaitForSave();
        today = year_month_day{2026y, January, 1d};
        QTest::mouseClick(window_->BitBtn2, Qt::LeftButton);
        window_->WaitForSave();

        QVERIFY(errors_.empty());
        QFile file(results);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Two lines that each end in a line feed split into three parts, the last one empty.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith("31.12.2025  "));
        QVERIFY(lines[1].startsWith("01.01.2026  "));
        file.remove();
    }

    // A name pasted from another program may carry Unicode's bidirectional format
    // characters; the name field cuts this one between its override and the closing mark.
    // Every viewer that applies the bidirectional algorithm would then show the rest of the
    // line backwards ("05,22 :LOI"). Laid out by Qt's own bidirectional layout, the saved
    // line still shows its values as they were saved, in their order.
    void savedLineShowsItsValuesInOrderWhateverThePastedName() {
        const QString results = ResultsPath();
        QFile::remove(results);
        QGuiApplication::clipboard()->setText(
            QStringLiteral("Jane Doe \u202ERoe (pasted from EMR)\u202C"));
        QTest::keyClick(window_->Edit1, Qt::Key_V, Qt::ControlModifier);
        ClickCalc();
        QTest::mouseClick(window_->BitBtn2, Qt::LeftButton);
        window_->WaitForSave();

        QVERIFY(errors_.empty());
        QFile file(results);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Cuts off the carriage return and the line feed, so that the saved line alone is laid
        // out.
        const QString line = QString::fromUtf8(file.readAll()).chopped(2);
        const QString shown = VisualOrder(line, window_->Memo1->font());
        // Text turned round by the override would read 05,22 and the like, so the two values would
        // not be found in this form. The next check adds that they stand in the order they were
        // saved.
        QVERIFY2(shown.contains("A=118,20") && shown.contains("IOL: 22,50"), qPrintable(shown));
        QVERIFY(shown.indexOf("A=118,20") < shown.indexOf("IOL: 22,50"));
        file.remove();
    }

    void failedSaveIsReportedAndChangesNothing() {
        // A folder where the file should be: no log to append to, and refused as such.
        const QString results = ResultsPath();
        QFile::remove(results);
        // mkdir fails if something of that name exists, which is why the file is removed first.
        QVERIFY(QDir().mkdir(results));
        ClickCalc();
        QTest::mouseClick(window_->BitBtn2, Qt::LeftButton);
        window_->WaitForSave();
        // Removed before the comparisons, so that a failed one does not leave a folder where the
        // next test needs a file.
        QDir().rmdir(results);

        QCOMPARE(errors_.size(), std::size_t{1});
        QCOMPARE(errors_[0].Text, std::string("File access denied."));
        QCOMPARE(window_->Memo1->Line(3), std::string("22,50  -0,40"));
    }

    // A save that waits on another workstation's lock, as on a file server, does not stop the
    // window: it repaints and takes input meanwhile, Save cannot start a second save, and the
    // outcome is told when the save has ended.
    void windowAnswersWhileASaveWaits_data() {
        QTest::addColumn<int>("lockHeldMs");
        QTest::addColumn<QString>("error");
        // The two times bracket the save's patience: it has to wait out a lock of 600 ms and give
        // up on one that lasts 3000 ms.
        QTest::newRow("lock released in time") << 600 << QString();
        QTest::newRow("lock held too long") << 3000 << QString("I/O error 32.");
    }

    void windowAnswersWhileASaveWaits() {
        QFETCH(int, lockHeldMs);
        QFETCH(QString, error);
        const QString results = ResultsPath();
        QFile::remove(results);
        // Creates the empty file; the temporary object closes it again at the end of the
        // statement. The lock below needs a file that exists.
        QFile(results).open(QIODevice::WriteOnly);
        const int otherCopy = ::open(QFile::encodeName(results).constData(), O_WRONLY | O_CLOEXEC);
        // With start and length zero the lock reaches from the first byte to the end of the file,
        // however far it grows. An open file description lock also requires the process field to
        // be zero.
        struct flock wholeFile = {};
        wholeFile.l_type = F_WRLCK;
        // This kind of lock belongs to the open file and not to the process, so it stands against
        // a save from this same program. An ordinary record lock would not, as a process never
        // conflicts with its own.
        QCOMPARE(::fcntl(otherCopy, F_OFD_SETLK, &wholeFile), 0);
        QTimer release;
        release.setSingleShot(true);
        // Closing the only descriptor of this open file releases the lock, which is how the other
        // workstation lets go.
        connect(&release, &QTimer::timeout, &release, [otherCopy] { ::close(otherCopy); });
        release.start(lockHeldMs);
        int ticks = 0;
        QTimer tick;
        // Counts turns of the event loop; if the save blocked the window's thread, the count would
        // stand still.
        connect(&tick, &QTimer::timeout, &tick, [&ticks] { ++ticks; });
        tick.start(20);

        QTest::mouseClick(window_->BitBtn2, Qt::LeftButton);
        QTest::qWait(300);
        // Pressed again while the first save waits: no second save.
        QTest::mouseClick(window_->BitBtn2, Qt::LeftButton);
        // 300 ms at one tick each 20 ms would give about 15, so five leaves room for a slow
        // machine and still proves that the loop kept running.
        QVERIFY(ticks >= 5);
        QVERIFY(!window_->BitBtn2->isEnabled());
        QVERIFY(errors_.empty());
        // Only about 300 ms have passed, so the release at 600 ms falls into this wait. The timer
        // fires only if the event loop keeps running meanwhile.
        window_->WaitForSave();

        QVERIFY(window_->BitBtn2->isEnabled());
        QFile file(results);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (error.isEmpty()) {
            QVERIFY(errors_.empty());
            // One line end means one saved line, so the second press wrote nothing.
            QCOMPARE(bytes.count("\r\n"), 1);
        } else {
            QCOMPARE(errors_.size(), std::size_t{1});
            QCOMPARE(QString::fromStdString(errors_[0].Text), error);
            // A save that gave up has left the file empty, without part of a line.
            QCOMPARE(bytes, QByteArray());
        }
        file.remove();
        // When the timer has not fired yet, the descriptor is still open and is closed here. When
        // it has, a second close could hit another file that was given the same number.
        if (release.isActive()) {
            release.stop();
            ::close(otherCopy);
        }
    }

    void exitEndsTheProgramAtOnce() {
        // Exit pressed inside the running event loop: closing the main window ends the loop.
        QTimer::singleShot(0, window_.get(),
                           [this] { QTest::mouseClick(window_->BitBtn3, Qt::LeftButton); });
        // If Exit did not end the loop, the program would wait for ever. After ten seconds this
        // ends it with code 1, which the comparison with 0 below reports as a failure.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        guard.start(10000);

        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window_->isVisible());
        QVERIFY(errors_.empty());
    }
};

int main(int argc, char** argv) {
    // The application comes first because widgets need one, and it is destroyed last, after the
    // test object and whatever that still holds. qExec returns 0 when the tests pass, and that
    // becomes the exit code.
    TApplication application(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
