// The floor for what the program's window shows: a bare Qt window of the same size and
// caption that draws one line in each of the window's six fonts, and nothing else.

#include "app/window_fonts.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class SixFontsWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        using namespace kelvorin;
        const QFont fonts[] = {WindowFont(),  LabelFont(), FieldFont(),
                               HeadingFont(), LinkFont(),  TableFont()};
        QPainter painter(this);
        int baseline = 40;
        for (const QFont& font : fonts) {
            painter.setFont(font);
            painter.drawText(15, baseline, QStringLiteral("Posterior IOL 43,00 (D)"));
            baseline += 40;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    kelvorin::InstallFontSubstitutes();
    SixFontsWindow window;
    window.setWindowTitle(QStringLiteral("Kelvorin"));
    window.resize(417, 503);
    window.move(0, 0);
    window.show();
    return QApplication::exec();
}
