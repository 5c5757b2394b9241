// The yardstick for the program's start-up: a bare Qt window of the same size and caption,
// with nothing in it.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kelvorin"));
    window.resize(417, 503);
    window.move(0, 0);
    window.show();
    return QApplication::exec();
}
