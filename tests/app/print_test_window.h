#pragma once

// A small window built like the program's own, for printing tests: a top-level window
// whose client area carries the button-face colour and holds a picture, a link, a
// heading, a captioned field with a colour of its own, and a button bar with Print.

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <string>

namespace kelvorin {
class TPrinter;
}

namespace kelvorin::test {

class PrintTestWindow : public QWidget {
public:
    static constexpr int kClientWidth = 400;
    static constexpr int kClientHeight = 300;
    static constexpr QRgb kFieldColour = 0xffffffc0; // light yellow

    explicit PrintTestWindow(TPrinter& printer);

    QWidget* client;
    QLabel* image;
    QLabel* link;
    QLabel* heading;
    QLabel* nameCaption;
    QLineEdit* name;
    QFrame* panel;
    QPushButton* calcButton;
    QPushButton* printButton;

    // What pressing Print raised, as the error report would show it; empty after success.
    std::string lastFailure;

    // The window's normal colour.
    QColor ButtonFace() const;

private:
    void Print();

    TPrinter& printer_;
};

} // namespace kelvorin::test
