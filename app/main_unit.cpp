#include "app/main_unit.h"

#include "app/artwork.h"
#include "app/print_window.h"
#include "app/window_fonts.h"
#include "calc/result_texts.h"
#include "log/results_log.h"
#include "maskfield/field_masks.h"
#include "printing/printer.h"
#include "services/application.h"
#include "services/locale_settings.h"
#include "services/web_address.h"
#include "widgets/focus_ring.h"

#include <QCloseEvent>
#include <QEvent>
#include <QResizeEvent>

namespace kelvorin {

TForm1* Form1 = nullptr;

namespace {

// The client area of the window: 425 x 537 outside, less a 4-pixel frame on each side and
// a 26-pixel title bar.
constexpr int kClientWidth = 417;
constexpr int kClientHeight = 503;

// Where the window stands until it is created; moved to the top-left corner then.
constexpr int kStoredLeft = 313;
constexpr int kStoredTop = 117;

// A caption such as "K1              (D)" holds a run of blanks that a field lies over, with
// the unit showing to the field's right. The substitute face's blanks are narrower than
// those the layout was drawn with, so they are widened until the caption has its designed
// width again and the unit clears the field.
void FitBlankRun(TLabel* label, int designedWidth) {
    if (label->Caption().find("              ") != std::string::npos) {
        label->FitBlanksToWidth(designedWidth);
    }
}

TLabel* MakeLabel(QWidget* parent, QRect bounds, const char* caption, const QFont& font) {
    auto* label = new TLabel(parent, "");
    label->setFont(font);
    label->setGeometry(bounds);
    label->SetCaption(caption);
    FitBlankRun(label, bounds.width());
    return label;
}

TMaskEdit* MakeMaskEdit(QWidget* parent, QRect bounds, const char* mask, const char* text) {
    auto* field = new TMaskEdit(parent);
    field->setFont(FieldFont());
    field->setGeometry(bounds);
    field->SetEditMask(mask);
    field->SetText(text);
    return field;
}

TBitBtn* MakeButton(QWidget* parent, QRect bounds, const char* caption, const QImage& glyphs) {
    auto* button = new TBitBtn(parent, QString::fromLatin1(caption), glyphs);
    button->setFont(LabelFont());
    button->setGeometry(bounds);
    return button;
}

} // namespace

TForm1::TForm1(PrinterSource printer, std::filesystem::path resultsFile, QWidget* parent)
    : QWidget(parent)
    , printer_(std::move(printer))
    , resultsFile_(std::move(resultsFile)) {
    Form1 = this;
    settings_ = ReadRegionalSettings();
    setWindowTitle(QStringLiteral("Kelvorin"));
    setFont(WindowFont());
    move(kStoredLeft, kStoredTop);
    resize(kClientWidth, kClientHeight);

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setGeometry(rect());
    clientArea_ = new QWidget;
    // The window font shows nowhere: every control carries a font of its own. But a new
    // control measures or lays out its text in its parent's font before it can be given
    // its own, which would load the window font for nothing; the client area lends them
    // the fields' font instead, which the window shows anyway.
    clientArea_->setFont(FieldFont());
    clientArea_->resize(kClientWidth, kClientHeight);
    clientArea_->setAutoFillBackground(true);
    QPalette palette = clientArea_->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    clientArea_->setPalette(palette);
    scrollArea_->setWidget(clientArea_);
    scrollArea_->viewport()->setAutoFillBackground(true);
    scrollArea_->viewport()->setPalette(palette);

    CreateControls();
    resultsAnnouncement_ = new TAnnouncement(clientArea_);
    new FocusRing(clientArea_);
    SetTabOrder();
    FormCreate(this);
    WireEvents();
    Edit1->setFocus(Qt::OtherFocusReason);
}

TForm1::~TForm1() {
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

void TForm1::CreateControls() {
    CreateLabels();
    CreateInputs();
    CreateButtons();
    NameControlsForScreenReaders();
}

// Labels stack in the order made: the result labels over the captions they sit in.
void TForm1::CreateLabels() {
    QWidget* client = clientArea_;
    Label11 = MakeLabel(client, {74, 364, 182, 20}, "Target IOL              (D)", LabelFont());
    Label10 = MakeLabel(client, {31, 332, 225, 20}, "Emmetropic IOL              (D)", LabelFont());
    LabelI = MakeLabel(client, {175, 364, 6, 20}, "", LabelFont());
    LabelP = MakeLabel(client, {175, 332, 6, 20}, "", LabelFont());
    Label1 = MakeLabel(client, {135, 172, 117, 20}, "K1              (D)", LabelFont());
    Label2 = MakeLabel(client, {136, 204, 117, 20}, "K2              (D)", LabelFont());
    Label3 = MakeLabel(client, {63, 236, 206, 20}, "AXL Length              (mm)", LabelFont());
    Label4 = MakeLabel(client, {66, 268, 92, 20}, "A-Constant", LabelFont());
    Label5 =
        MakeLabel(client, {8, 301, 247, 20}, "Desired Refraction              (D)", LabelFont());
    Label12 = MakeLabel(client, {47, 108, 109, 20}, "Patient Name", LabelFont());
    Label13 = MakeLabel(client, {15, 68, 387, 24}, "Posterior IOL calculation by SRKII formula",
                        HeadingFont());
    Label14 = MakeLabel(client, {119, 140, 37, 20}, "EYE", LabelFont());

    Image1 = new QLabel(client);
    Image1->setGeometry(8, 8, 120, 60);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(Picture());

    Label15 = new TLinkLabel(client, "");
    Label15->setFont(LinkFont());
    QPalette linkPalette = Label15->palette();
    linkPalette.setColor(QPalette::WindowText, linkPalette.color(QPalette::Highlight));
    Label15->setPalette(linkPalette);
    Label15->setGeometry(152, 24, 185, 29);
    Label15->SetCaption(kMakerWebAddress);
}

void TForm1::CreateInputs() {
    QWidget* client = clientArea_;
    MaskEditK1 = MakeMaskEdit(client, {168, 168, 59, 28}, kKeratometryMask, "43,00");
    MaskEditK2 = MakeMaskEdit(client, {168, 200, 59, 28}, kKeratometryMask, "43,00");
    MaskEditL = MakeMaskEdit(client, {168, 232, 59, 28}, kAxialLengthMask, "23,00");
    MaskEditA = MakeMaskEdit(client, {168, 264, 60, 28}, kAConstantMask, "118,20");
    MaskEditR = MakeMaskEdit(client, {168, 296, 60, 28}, kRefractionMask, "-0,5 ");

    Edit1 = new TEdit(client);
    Edit1->setFont(FieldFont());
    Edit1->setGeometry(168, 104, 241, 28);

    Memo1 = new TMemo(client);
    Memo1->setFont(TableFont());
    Memo1->setGeometry(264, 328, 145, 121);
    Memo1->document()->setDocumentMargin(2);
    Memo1->setPlainText(QStringLiteral("\n\n\n\n\n"));
    // Clicking puts the caret in the lens table; Tab never enters it.
    Memo1->setFocusPolicy(Qt::ClickFocus);

    // The eye box takes the fields' font from the client area: a font set on it would build
    // its drop-down list at once, a whole item view, rather than when it first opens.
    ComboBox1 = new TComboBox(client);
    ComboBox1->setGeometry(168, 136, 60, 28);
    ComboBox1->addItems({QStringLiteral("OD"), QStringLiteral("OS")});
    ComboBox1->setCurrentIndex(0);
}

void TForm1::CreateButtons() {
    Panel1 = new TPanel(clientArea_);
    Panel1->setFont(WindowFont());
    Panel1->setGeometry(8, 456, 401, 41);

    BitBtn1 = MakeButton(Panel1, {8, 8, 80, 25}, "Calc", CalcGlyphs());
    BitBtn2 = MakeButton(Panel1, {96, 8, 80, 25}, "Save", SaveGlyphs());
    save_ = new BackgroundSave(BitBtn2, this);
    BitBtn3 = MakeButton(Panel1, {312, 8, 80, 25}, "Exit", ExitGlyphs());
    BitBtn4 = MakeButton(Panel1, {184, 8, 80, 25}, "Print", PrintGlyphs());
}

namespace {

// The words of a caption before its run of blanks, without the unit behind them:
// "AXL Length              (mm)" gives "AXL Length".
QString CaptionWords(const TLabel* caption) {
    const QString text = QString::fromStdString(caption->Caption());
    const qsizetype run = text.indexOf(QStringLiteral("  "));
    return (run < 0 ? text : text.left(run)).trimmed();
}

// The unit of a caption, without its parentheses: "Target IOL              (D)" gives "D".
QString CaptionUnit(const TLabel* caption) {
    const QString text = QString::fromStdString(caption->Caption());
    const qsizetype open = text.lastIndexOf(u'(');
    const qsizetype close = text.lastIndexOf(u')');
    return open >= 0 && close > open ? text.mid(open + 1, close - open - 1) : QString();
}

} // namespace

// What Calc found, as the window shows it: "Emmetropic IOL 22,00 D, Target IOL 22,63 D".
QString TForm1::ResultsMessage() const {
    const auto result = [](const TLabel* caption, const TLabel* value) {
        return QStringLiteral("%1 %2 %3")
            .arg(CaptionWords(caption), QString::fromStdString(value->Caption()).trimmed(),
                 CaptionUnit(caption));
    };
    return result(Label10, LabelP) + QStringLiteral(", ") + result(Label11, LabelI);
}

// A screen reader names each input by the caption beside it and each result by the
// caption it stands in; the buttons and the link are named by their own texts. Nothing
// shown changes.
void TForm1::NameControlsForScreenReaders() {
    const std::pair<QWidget*, const TLabel*> inputs[] = {
        {Edit1, Label12},    {ComboBox1, Label14}, {MaskEditK1, Label1}, {MaskEditK2, Label2},
        {MaskEditL, Label3}, {MaskEditA, Label4},  {MaskEditR, Label5}};
    for (const auto& [input, caption] : inputs) {
        input->setAccessibleName(CaptionWords(caption));
    }
    LabelP->SetValueName(CaptionWords(Label10));
    LabelI->SetValueName(CaptionWords(Label11));
    Memo1->setAccessibleName(QStringLiteral("Lens table"));
    Memo1->SetColumns({{QStringLiteral("IOL"), QStringLiteral("D")},
                       {QStringLiteral("refraction"), QStringLiteral("D")}});
    Image1->setAccessibleName(QStringLiteral("Kelvorin logo"));
    Label15->setAccessibleDescription(
        QStringLiteral("Opens the maker's web page in the web browser"));
}

// Name, eye, the five fields, then the buttons Calc, Save, Print, Exit, and round again.
void TForm1::SetTabOrder() {
    QWidget* const chain[] = {Edit1,     ComboBox1, MaskEditK1, MaskEditK2, MaskEditL, MaskEditA,
                              MaskEditR, BitBtn1,   BitBtn2,    BitBtn4,    BitBtn3};
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
        QWidget::setTabOrder(chain[i], chain[i + 1]);
    }
}

// Attached after every control has its stored text, so start-up raises no change.
void TForm1::WireEvents() {
    const auto handle = [this](void (TForm1::*handler)(QObject*), QObject* sender) {
        return [this, handler, sender] {
            TApplication::RunHandler([this, handler, sender] { (this->*handler)(sender); });
        };
    };
    connect(BitBtn1, &QPushButton::clicked, this, handle(&TForm1::Button1Click, BitBtn1));
    connect(BitBtn2, &QPushButton::clicked, this, handle(&TForm1::BitBtn2Click, BitBtn2));
    connect(BitBtn4, &QPushButton::clicked, this, handle(&TForm1::Button4Click, BitBtn4));
    connect(BitBtn3, &QPushButton::clicked, this, handle(&TForm1::Button3Click, BitBtn3));
    connect(Label15, &TLinkLabel::Clicked, this, handle(&TForm1::Label15Click, Label15));
    for (TMaskEdit* field : {MaskEditK1, MaskEditK2, MaskEditL, MaskEditA, MaskEditR}) {
        connect(field, &TMaskEdit::Changed, this, handle(&TForm1::ChangeData, field));
    }
    connect(Edit1, &QLineEdit::textChanged, this, handle(&TForm1::ChangeData, Edit1));
    connect(ComboBox1, &QComboBox::currentIndexChanged, this,
            handle(&TForm1::ChangeData, ComboBox1));
}

MeasurementTexts TForm1::FieldTexts() const {
    MeasurementTexts fields;
    fields.K1 = MaskEditK1->Text();
    fields.K2 = MaskEditK2->Text();
    fields.AxialLength = MaskEditL->Text();
    fields.AConstant = MaskEditA->Text();
    fields.DesiredRefraction = MaskEditR->Text();
    return fields;
}

void TForm1::Button1Click(QObject* /*sender*/) {
    // Every field is converted before the first text is written: a failure changes nothing.
    const ResultTexts texts =
        CalculateResultTexts(state_, FieldTexts(), settings_.DecimalSeparator);
    LabelP->SetCaption(texts.LabelP);
    LabelI->SetCaption(texts.LabelI);
    for (int line = 0; line < static_cast<int>(texts.Memo.size()); ++line) {
        Memo1->SetLine(line, texts.Memo[line]);
    }
    // The focus stays on Calc, where a screen reader hears of no other change.
    resultsAnnouncement_->Announce(ResultsMessage());
}

void TForm1::ChangeData(QObject* /*sender*/) {
    ResultTexts texts;
    BlankResultTexts(texts);
    for (int line = 1; line < static_cast<int>(texts.Memo.size()); ++line) {
        Memo1->SetLine(line, texts.Memo[line]);
    }
    LabelP->SetCaption(texts.LabelP);
    LabelI->SetCaption(texts.LabelI);
    resultsAnnouncement_->Withdraw();
}

void TForm1::Button3Click(QObject* /*sender*/) {
    Form1->close();
}

// Save writes what the window shows now: no calculation is needed or made. The record is
// complete, with the date and the regional settings of the press (the workstation's date form
// where one is set), before the file is
// touched; writing it may wait on a file server, so that runs apart from the window.
void TForm1::BitBtn2Click(QObject* /*sender*/) {
    const SavedCaseTexts texts{Edit1->text().toStdString(),
                               ComboBox1->currentText().toStdString(),
                               MaskEditK1->Text(),
                               MaskEditK2->Text(),
                               MaskEditL->Text(),
                               MaskEditA->Text(),
                               Memo1->Line(3)};
    if (save_->Busy()) {
        return;
    }
    std::string record = ResultsRecord(texts, today_(), SettingsForSaving(settings_, dateForm_));
    save_->Start(
        [record = std::move(record), file = resultsFile_] { AppendToResultsFile(file, record); });
}

void TForm1::WaitForSave() {
    save_->WaitForFinished();
}

// The program ends with the window. A save under way finishes first, so that the user is
// told if the last case did not reach the log.
void TForm1::closeEvent(QCloseEvent* event) {
    WaitForSave();
    QWidget::closeEvent(event);
}

// Print: the client area on white, without the buttons, the picture and the link.
void TForm1::Button4Click(QObject* /*sender*/) {
    PrintInPrintLook(*Form1->ClientArea(), {Panel1, Image1, Label15}, printer_());
}

void TForm1::Label15Click(QObject* /*sender*/) {
    OpenWebAddress(kMakerWebAddress);
}

void TForm1::FormCreate(QObject* /*sender*/) {
    Form1->move(0, 0);
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        settings_ = ReadRegionalSettings();
    }
    QWidget::changeEvent(event);
}

// The controls keep their places; scroll bars appear when the window is smaller than them.
void TForm1::resizeEvent(QResizeEvent* event) {
    scrollArea_->setGeometry(rect());
    const QSize viewport = scrollArea_->maximumViewportSize();
    clientArea_->resize(std::max(viewport.width(), kClientWidth),
                        std::max(viewport.height(), kClientHeight));
    QWidget::resizeEvent(event);
}

} // namespace kelvorin
