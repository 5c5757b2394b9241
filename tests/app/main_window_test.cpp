// The window as a user meets it: start-up state, Calc, the blanking of results on every
// change, the error report, the keyboard, the link and Exit.

#include "app/main_unit.h"
#include "app/window_fonts.h"
#include "platform/application.h"
#include "platform/web_address.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace kelvorin;

namespace {

struct ReportedError {
    std::string Caption;
    std::string Text;
};

RegionalSettings CommaSettings() {
    RegionalSettings settings;
    settings.DecimalSeparator = ',';
    return settings;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> window_;
    std::vector<ReportedError> errors_;
    std::vector<std::string> openedAddresses_;

    std::vector<std::string> MemoLines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < window_->Memo1->LineCount(); ++i) {
            lines.push_back(window_->Memo1->Line(i));
        }
        return lines;
    }

    void ClickCalc() { QTest::mouseClick(window_->BitBtn1, Qt::LeftButton); }

private Q_SLOTS:
    void initTestCase() {
        InstallFontSubstitutes();
        TApplication::SetErrorBox([this](const std::string& caption, const std::string& text) {
            errors_.push_back({caption, text});
        });
        SetWebAddressOpener(
            [this](const std::string& address) { openedAddresses_.push_back(address); });
    }

    void init() {
        errors_.clear();
        openedAddresses_.clear();
        window_ = std::make_unique<TForm1>();
        window_->SetRegionalSettings(CommaSettings());
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    void cleanup() { window_.reset(); }

    void startsAtTopLeftWithStoredTexts() {
        TForm1& w = *window_;
        QCOMPARE(Form1, &w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Kelvorin"));
        QCOMPARE(w.pos(), QPoint(0, 0));
        QCOMPARE(w.ClientArea()->size(), QSize(417, 503));
        QCOMPARE(w.MaskEditK1->Text(), std::string("43,00"));
        QCOMPARE(w.MaskEditK2->Text(), std::string("43,00"));
        QCOMPARE(w.MaskEditL->Text(), std::string("23,00"));
        QCOMPARE(w.MaskEditA->Text(), std::string("118,20"));
        QCOMPARE(w.MaskEditR->Text(), std::string("-0,5 "));
        QCOMPARE(w.Edit1->text(), QString());
        QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("OD"));
        QCOMPARE(w.ComboBox1->count(), 2);
        QCOMPARE(w.ComboBox1->itemText(1), QStringLiteral("OS"));
        QVERIFY(!w.ComboBox1->isEditable());
        // No change ran during start-up: the results are empty, not blanked.
        QCOMPARE(w.LabelP->Caption(), std::string());
        QCOMPARE(w.LabelI->Caption(), std::string());
        QCOMPARE(MemoLines(), std::vector<std::string>(6));
        QCOMPARE(QApplication::focusWidget(), w.Edit1);
    }

    void controlsStandWhereTheLayoutPutsThem_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("bounds");
        QTest::newRow("MaskEditK1") << "MaskEditK1" << QRect(168, 168, 59, 28);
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
        const std::map<QString, QWidget*> controls = {
            {"MaskEditK1", window_->MaskEditK1}, {"MaskEditA", window_->MaskEditA},
            {"MaskEditR", window_->MaskEditR},   {"Edit1", window_->Edit1},
            {"ComboBox1", window_->ComboBox1},   {"Memo1", window_->Memo1},
            {"Image1", window_->Image1},         {"Panel1", window_->Panel1},
            {"BitBtn1", window_->BitBtn1},       {"BitBtn2", window_->BitBtn2},
            {"BitBtn4", window_->BitBtn4},       {"BitBtn3", window_->BitBtn3}};
        QCOMPARE(controls.at(control)->geometry(), bounds);
    }

    void calcWritesTheResultTexts() {
        ClickCalc();
        QVERIFY(errors_.empty());
        QCOMPARE(window_->LabelP->Caption(), std::string("22,00"));
        QCOMPARE(window_->LabelI->Caption(), std::string("22,63"));
        const std::vector<std::string> expected = {"IOL    Refr",  "21,50  +0,40", "22,00  +0,00",
                                                   "22,50  -0,40", "23,00  -0,80", "23,50  -1,20"};
        QCOMPARE(MemoLines(), expected);
        // The lens table stays in its six logical lines, the middle row on line 3.
        QCOMPARE(window_->Memo1->LineCount(), 6);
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
        ClickCalc();
        TForm1& w = *window_;
        if (input == "name") {
            QTest::keyClicks(w.Edit1, "Ivanov");
        } else if (input == "eye") {
            w.ComboBox1->setFocus();
            QTest::keyClick(w.ComboBox1, Qt::Key_Down);
            QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("OS"));
        } else {
            const std::map<QString, TMaskEdit*> fields = {{"K1", w.MaskEditK1},
                                                          {"K2", w.MaskEditK2},
                                                          {"axial length", w.MaskEditL},
                                                          {"A-constant", w.MaskEditA},
                                                          {"desired refraction", w.MaskEditR}};
            TMaskEdit* field = fields.at(input);
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
            QTest::keyClick(field, Qt::Key_9);
        }
        QCOMPARE(w.LabelP->Caption(), std::string(" "));
        QCOMPARE(w.LabelI->Caption(), std::string(" "));
        const std::vector<std::string> expected = {"IOL    Refr", "  ", "  ", "  ", "  ", "  "};
        QCOMPARE(MemoLines(), expected);
    }

    void refusedKeystrokeKeepsTheResults() {
        ClickCalc();
        QTest::mouseClick(window_->MaskEditK1, Qt::LeftButton, {}, QPoint(4, 14));
        QTest::keyClick(window_->MaskEditK1, Qt::Key_A);
        QCOMPARE(window_->LabelP->Caption(), std::string("22,00"));
    }

    void failingCalcReportsAndChangesNothing_data() {
        QTest::addColumn<char>("separator");
        QTest::addColumn<std::string>("k1");
        QTest::addColumn<std::string>("axialLength");
        QTest::addColumn<std::string>("report");
        QTest::newRow("blank between digit and comma")
            << ',' << std::string("4 ,5 ") << std::string("23,00")
            << std::string("'4 ,5 ' is not a valid floating point value.");
        QTest::newRow("period as decimal separator")
            << '.' << std::string("43,00") << std::string("23,00")
            << std::string("'43,00' is not a valid floating point value.");
        QTest::newRow("axial length below the table")
            << ',' << std::string("43,00") << std::string(" 9,99")
            << std::string("Axial length must be from 10,00 to 40,00 mm.");
    }

    void failingCalcReportsAndChangesNothing() {
        QFETCH(char, separator);
        QFETCH(std::string, k1);
        QFETCH(std::string, axialLength);
        QFETCH(std::string, report);
        ClickCalc();
        window_->MaskEditK1->SetText(k1);
        window_->MaskEditL->SetText(axialLength);
        RegionalSettings settings = CommaSettings();
        settings.DecimalSeparator = separator;
        window_->SetRegionalSettings(settings);
        const std::vector<std::string> before = MemoLines();

        ClickCalc();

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
        QCOMPARE(errors_.size(), std::size_t{1});
        QCOMPARE(window_->LabelI->Caption(), std::string("22,63"));
    }

    void regionalSettingsAreReadAgainWhenTheLocaleChanges() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QEvent localeChange(QEvent::LocaleChange);
        QApplication::sendEvent(window_.get(), &localeChange);
        ClickCalc();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QApplication::sendEvent(window_.get(), &localeChange);
        ClickCalc();
        QLocale::setDefault(QLocale::system());

        QCOMPARE(errors_.size(), std::size_t{1});
        QCOMPARE(errors_[0].Text, std::string("'43,00' is not a valid floating point value."));
        QCOMPARE(window_->LabelI->Caption(), std::string("22,63"));
        QCOMPARE(window_->Settings().ShortDatePattern, std::string("dd.MM.yy"));
    }

    void tabFollowsTheStatedOrderAndSkipsTheMemo() {
        TForm1& w = *window_;
        const std::vector<QWidget*> order = {w.Edit1,     w.ComboBox1, w.MaskEditK1, w.MaskEditK2,
                                             w.MaskEditL, w.MaskEditA, w.MaskEditR,  w.BitBtn1,
                                             w.BitBtn2,   w.BitBtn4,   w.BitBtn3,    w.Edit1};
        for (std::size_t i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
        for (std::size_t i = order.size() - 1; i > 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), order[i - 1]);
        }
    }

    void enterPressesOnlyTheFocusedButton() {
        QTest::keyClick(window_->Edit1, Qt::Key_Return);
        QTest::keyClick(window_->Edit1, Qt::Key_Escape);
        QCOMPARE(window_->LabelP->Caption(), std::string());
        window_->BitBtn1->setFocus();
        QTest::keyClick(window_->BitBtn1, Qt::Key_Return);
        QCOMPARE(window_->LabelP->Caption(), std::string("22,00"));
    }

    void memoCanBeEditedByTheUser() {
        ClickCalc();
        QTest::mouseClick(window_->Memo1->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(QApplication::focusWidget(), window_->Memo1);
        QTest::keyClick(window_->Memo1, Qt::Key_Home);
        QTest::keyClicks(window_->Memo1, "x");
        QCOMPARE(window_->Memo1->Line(0), std::string("xIOL    Refr"));
        QCOMPARE(window_->Memo1->LineCount(), 6);
    }

    void linkOpensTheMakersPage() {
        QTest::mouseClick(window_->Label15, Qt::LeftButton);
        QCOMPARE(openedAddresses_, std::vector<std::string>{kMakerWebAddress});
        QCOMPARE(window_->Label15->Caption(), std::string(kMakerWebAddress));
        QCOMPARE(window_->Label15->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(errors_.empty());
    }

    void saveAppendsTheCaseBesideTheProgram() {
        const QString results = QCoreApplication::applicationDirPath() + "/Results.txt";
        QFile::remove(results);
        RegionalSettings settings = CommaSettings();
        settings.ShortDatePattern = "dd.MM.yyyy";
        window_->SetRegionalSettings(settings);
        QTest::keyClicks(window_->Edit1, "Ivanov");
        ClickCalc();
        QTest::mouseClick(window_->BitBtn2, Qt::LeftButton);
        window_->ComboBox1->setCurrentIndex(1);
        QTest::mouseClick(window_->BitBtn2, Qt::LeftButton);

        QVERIFY(errors_.empty());
        QFile file(results);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray date = QDate::currentDate().toString("dd.MM.yyyy").toLatin1();
        QCOMPARE(file.readAll(),
                 date +
                     "  Ivanov                     OD  K1=43,00  K2=43,00  L=23,00  A=118,20"
                     "  IOL: 22,50  -0,40\r\n" +
                     date +
                     "  Ivanov                     OS  K1=43,00  K2=43,00  L=23,00  "
                     "A=118,20  IOL:   \r\n");
        file.remove();
    }

    void failedSaveIsReportedAndChangesNothing() {
        // A folder where the file should be: the log cannot be opened for appending.
        const QString results = QCoreApplication::applicationDirPath() + "/Results.txt";
        QFile::remove(results);
        QVERIFY(QDir().mkdir(results));
        ClickCalc();
        QTest::mouseClick(window_->BitBtn2, Qt::LeftButton);
        QDir().rmdir(results);

        QCOMPARE(errors_.size(), std::size_t{1});
        QCOMPARE(errors_[0].Text, std::string("I/O error 21."));
        QCOMPARE(window_->Memo1->Line(3), std::string("22,50  -0,40"));
    }

    void exitEndsTheProgramAtOnce() {
        // Exit pressed inside the running event loop: closing the main window ends the loop.
        QTimer::singleShot(0, window_.get(),
                           [this] { QTest::mouseClick(window_->BitBtn3, Qt::LeftButton); });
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
    TApplication application(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
