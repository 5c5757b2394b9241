/*
 * Builds a fixed 400 by 300 pixel window in its constructor and prints the client area when the
 * Print button is clicked. The controls are children of client or panel, so Qt deletes them with
 * the window, while the printer is only borrowed and must outlive it. A click runs Print and
 * leaves the outcome in lastFailure, which is where a test reads it.
 */
#include "print_test_window.h"

#include "app/print_window.h"

#include <QPixmap>

#include <exception>

namespace kelvorin::test {

namespace {

// The size is set in pixels, not points, so the text keeps its height inside the fixed bounds
// whatever the screen resolution.
QLabel* MakeLabel(QWidget* parent, QRect bounds, const QString& text, int pixelSize) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    label->setFont(font);
    label->setGeometry(bounds);
    return label;
}

} // namespace

PrintTestWindow::PrintTestWindow(TPrinter& printer)
    : printer_(printer) {
    setWindowTitle("Print test");
    resize(kClientWidth, kClientHeight);

    client = new QWidget(this);
    client->setGeometry(0, 0, kClientWidth, kClientHeight);
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    // Only the Window role changes; ButtonFace reads the Button role, so it still gives the normal
    // colour while Window holds another.
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    client->setPalette(palette);

    image = new QLabel(client);
    image->setGeometry(8, 8, 120, 60);
    QPixmap picture(120, 60);
    picture.fill(Qt::darkRed);
    image->setPixmap(picture);

    link = MakeLabel(client, {152, 24, 185, 29}, "www.example.org", 24);
    QPalette linkPalette = link->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    link->setPalette(linkPalette);

    heading = MakeLabel(client, {15, 76, 370, 24}, "Posterior IOL calculation", 19);
    nameCaption = MakeLabel(client, {47, 128, 109, 20}, "Patient Name", 16);

    name = new QLineEdit(client);
    name->setGeometry(168, 124, 200, 28);
    QPalette fieldPalette = name->palette();
    fieldPalette.setColor(QPalette::Base, QColor::fromRgb(kFieldColour));
    name->setPalette(fieldPalette);

    panel = new QFrame(client);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(8, 250, 384, 41);
    calcButton = new QPushButton("Calc", panel);
    calcButton->setGeometry(8, 8, 80, 25);
    printButton = new QPushButton("Print", panel);
    printButton->setGeometry(184, 8, 80, 25);

    // Clicks must not carry an exception through Qt's event dispatch: keep what the
    // error report would show instead.
    connect(printButton, &QPushButton::clicked, this, [this] {
        lastFailure.clear();
        try {
            Print();
        } catch (const std::exception& error) {
            lastFailure = error.what();
        }
    });
}

QColor PrintTestWindow::ButtonFace() const {
    return client->palette().color(QPalette::Button);
}

void PrintTestWindow::Print() {
    // The listed controls are the ones missing from the printed picture. Both buttons go with
    // panel, their parent.
    PrintInPrintLook(*client, {panel, image, link}, printer_);
}

} // namespace kelvorin::test
