#include "app/print_window.h"

#include "base/errors.h"
#include "printing/printer.h"

#include <QColor>
#include <QPalette>
#include <QPixmapCache>
#include <QPoint>
#include <QRegion>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kelvorin {

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) {
        return -1;
    }
    const std::int64_t product = std::int64_t{number} * numerator;
    std::int64_t quotient = product / denominator;
    const std::int64_t remainder = product % denominator;
    // Integer division truncates towards zero; a remainder of half the divisor or more
    // moves the result one step further from zero.
    if (2 * (remainder < 0 ? -remainder : remainder) >=
        (denominator < 0 ? -std::int64_t{denominator} : denominator)) {
        quotient += (product < 0) != (denominator < 0) ? -1 : 1;
    }
    if (quotient < std::numeric_limits<int>::min() || quotient > std::numeric_limits<int>::max()) {
        return -1;
    }
    return static_cast<int>(quotient);
}

QSize PrintedSize(QSize picture, int dpiX, int dpiY, int windowResolution) {
    return {MulDiv(picture.width(), dpiX, windowResolution),
            MulDiv(picture.height(), dpiY, windowResolution)};
}

int WindowResolution(const QWidget& window) {
    return window.logicalDpiY();
}

QImage ClientImage(QWidget& window) {
    QImage picture(window.size(), QImage::Format_RGB32);
    if (picture.isNull()) {
        throw EPrinter("Not enough memory for the picture of the window to print");
    }
    picture.fill(window.palette().color(window.backgroundRole()));
    window.render(&picture, QPoint(0, 0), QRegion(),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return picture;
}

void PrintClientImage(QWidget& window, TPrinter& printer) {
    // The printer first: without one there is nothing to draw for.
    printer.Prepare();
    const QImage picture = ClientImage(window);
    const QSize printedSize =
        PrintedSize(picture.size(), printer.DpiX(), printer.DpiY(), WindowResolution(window));
    // The window's print carries no document name.
    printer.PrintPage(std::string(), picture, printedSize);
}

namespace {

void SetWindowColour(QWidget& window, const QColor& colour) {
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, colour);
    window.setPalette(palette);
}

// Qt hands the focus of a widget being hidden to the next one in the tab chain; the
// window takes it first, so that after the print no control has it.
void TakeFocusFrom(QWidget& control, QWidget& window) {
    QWidget* topLevel = window.window();
    QWidget* focus = topLevel->focusWidget();
    if (focus != nullptr && (focus == &control || control.isAncestorOf(focus))) {
        topLevel->setFocus(Qt::OtherFocusReason);
    }
}

// The print look for as long as it exists; the normal look comes back however it ends.
class PrintLook {
public:
    PrintLook(QWidget& window, std::initializer_list<QWidget*> hidden)
        : window_(window)
        , hidden_(hidden) {
        for (QWidget* control : hidden_) {
            TakeFocusFrom(*control, window_);
            control->hide();
        }
        SetWindowColour(window_, Qt::white);
    }

    ~PrintLook() {
        SetWindowColour(window_, window_.palette().color(QPalette::Button));
        for (QWidget* control : hidden_) {
            control->show();
        }
        // Each change of the window's colour hands every control a new palette, and the
        // style keeps what it has drawn of a control (a button's bevel, the eye box's frame)
        // under the identity of the palette it was drawn with. What it drew in the print
        // look, and in the normal look before it, is never drawn again: dropped here, it
        // would otherwise pile up by some 60 kB a print, to the cache's limit of megabytes.
        QPixmapCache::clear();
    }

    PrintLook(const PrintLook&) = delete;
    PrintLook& operator=(const PrintLook&) = delete;

private:
    QWidget& window_;
    std::vector<QWidget*> hidden_;
};

} // namespace

void PrintInPrintLook(QWidget& window, std::initializer_list<QWidget*> hiddenWhilePrinting,
                      TPrinter& printer) {
    const PrintLook look(window, hiddenWhilePrinting);
    PrintClientImage(window, printer);
}

} // namespace kelvorin
