#pragma once

// The program's single window: the patient, the eye, the five measurements, the results,
// and the buttons Calc, Save, Print and Exit.

#include "app/background_save.h"
#include "base/regional_settings.h"
#include "calc/lens_power.h"
#include "calc/result_texts.h"
#include "log/date_setting.h"
#include "services/local_date.h"
#include "widgets/controls.h"
#include "widgets/mask_edit.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QScrollArea>
#include <QWidget>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace kelvorin {

class TPrinter;

// The maker's web address: the link's caption and the page it opens.
inline constexpr const char* kMakerWebAddress = "www.kelvorin.org";

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Where Print finds its printer: asked at each Print, so that the program makes its
    // printer, and loads the printing support, at the first print and not before.
    using PrinterSource = std::function<TPrinter&()>;

    // The window prints on the printer that `printer` gives and saves each case to the
    // results log at `resultsFile`.
    TForm1(PrinterSource printer, std::filesystem::path resultsFile, QWidget* parent = nullptr);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The controls, in the order of the window's definition. The window owns them. Their
    // names and their handlers' names are the window's own from its first design, kept so
    // that the program, its tests and its documentation speak of one thing by one name;
    // they do not all say what they are:
    //
    //   control      what it is                                  handler
    //   Edit1        the patient's name                          ChangeData
    //   ComboBox1    the eye, "OD" or "OS"                       ChangeData
    //   MaskEditK1   K1 (D)                                      ChangeData
    //   MaskEditK2   K2 (D)                                      ChangeData
    //   MaskEditL    the axial length (mm)                       ChangeData
    //   MaskEditA    the lens's A-constant                       ChangeData
    //   MaskEditR    the desired refraction (D)                  ChangeData
    //   Label10      caption "Emmetropic IOL ... (D)"
    //   LabelP       result: the lens power for emmetropia
    //   Label11      caption "Target IOL ... (D)"
    //   LabelI       result: the lens power for the desired refraction
    //   Memo1        the lens table: a header and five rows
    //   Label1-5     captions of the five measurement fields
    //   Label12      caption "Patient Name"
    //   Label13      the heading
    //   Label14      caption "EYE"
    //   Label15      the maker's web address, a link             Label15Click
    //   Image1       the picture (logo)
    //   Panel1       the button bar
    //   BitBtn1      Calc                                        Button1Click
    //   BitBtn2      Save                                        BitBtn2Click
    //   BitBtn4      Print                                       Button4Click
    //   BitBtn3      Exit                                        Button3Click
    //   (window)     start-up: moved to the screen's corner      FormCreate
    TMaskEdit* MaskEditK1;
    TMaskEdit* MaskEditK2;
    TMaskEdit* MaskEditL;
    TMaskEdit* MaskEditA;
    TMaskEdit* MaskEditR;
    TLabel* LabelI;
    TLabel* LabelP;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Label10;
    TLabel* Label11;
    TEdit* Edit1;
    TLabel* Label12;
    TLabel* Label13;
    TMemo* Memo1;
    TLabel* Label14;
    TComboBox* ComboBox1;
    QLabel* Image1;
    TPanel* Panel1;
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TBitBtn* BitBtn3;
    TLinkLabel* Label15;
    TBitBtn* BitBtn4;

    // The event handlers. Each takes the control that raised the event and ignores it;
    // a failure leaves the handler and reaches the error report.
    void Button1Click(QObject* sender);
    void Button3Click(QObject* sender);
    void Button4Click(QObject* sender);
    void ChangeData(QObject* sender);
    void Label15Click(QObject* sender);
    void BitBtn2Click(QObject* sender);
    void FormCreate(QObject* sender);

    // The client area that holds every control; scrolls when the window is smaller.
    QWidget* ClientArea() const { return clientArea_; }

    // The regional settings in force for the next conversion or date.
    const RegionalSettings& Settings() const { return settings_; }
    void SetRegionalSettings(const RegionalSettings& settings) { settings_ = settings; }

    // The workstation's date form: with none set, each save writes the user's short date
    // format; with one set, that form; with one refused or unreadable, yyyy-MM-dd.
    void SetDateForm(DateFormSetting setting) { dateForm_ = std::move(setting); }

    // The values of the last calculation.
    const CalculationState& State() const { return state_; }

    // Where each save reads the date it writes: the local date unless replaced, as tests do
    // to pin it.
    using DateSource = std::function<std::chrono::year_month_day()>;
    void SetDateSource(DateSource today) { today_ = std::move(today); }

    // Waits, with the window answering, until a save under way has ended and its failure, if
    // any, has been reported.
    void WaitForSave();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void CreateLabels();
    void CreateInputs();
    void CreateButtons();
    void NameControlsForScreenReaders();
    void SetTabOrder();
    void WireEvents();
    MeasurementTexts FieldTexts() const;
    QString ResultsMessage() const;

    QScrollArea* scrollArea_;
    QWidget* clientArea_;
    // Speaks the results of Calc to screen readers, wherever the focus is.
    TAnnouncement* resultsAnnouncement_;
    RegionalSettings settings_;
    DateFormSetting dateForm_;
    CalculationState state_{};
    DateSource today_ = LocalDate;
    PrinterSource printer_;
    std::filesystem::path resultsFile_;
    BackgroundSave* save_ = nullptr;
};

// The window, set as its construction begins so that code reaching the window through it
// finds it during construction; null again once it is destroyed.
extern TForm1* Form1;

} // namespace kelvorin
