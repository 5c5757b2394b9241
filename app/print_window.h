#pragma once

// Printing the window: a picture of its client area, painted anew by its controls, on one
// page of the default printer, at the size in inches that the window has on the screen.

#include <QImage>
#include <QSize>
#include <QWidget>

#include <initializer_list>

namespace kelvorin {

class TPrinter;

// number * numerator / denominator with a 64-bit intermediate product, rounded to the
// nearest integer, an exact half away from zero; -1 when denominator is 0 or the result
// does not fit an int. The rounding of the Windows MulDiv, which sizes the printed page.
int MulDiv(int number, int numerator, int denominator);

// The size in printer dots that gives a picture of the given pixels the size in inches
// that it has on a screen of windowResolution pixels per inch.
QSize PrintedSize(QSize picture, int dpiX, int dpiY, int windowResolution);

// The window's pixels per inch, which its printed size is measured against: the
// screen's logical resolution in the vertical direction, 96 normally.
int WindowResolution(const QWidget& window);

// The window's client area painted anew, by the controls' own painting, into an
// off-screen picture of its size; hidden controls are left out. No screen grab: covered
// or off-screen parts come out whole. EPrinter when the picture cannot be made.
QImage ClientImage(QWidget& window);

// Prints the window's client area on one page of the printer: the printer is made ready
// (choosing it at the first print of the run), then the picture is made and sent as one
// job with an empty document name, stretched from the window's resolution to the
// printer's, at the top-left corner of the printable area. Failures are those of
// TPrinter and ClientImage; a picture that cannot be made leaves no job behind.
void PrintClientImage(QWidget& window, TPrinter& printer);

// What the Print button does: gives the window its print look (hides the given controls
// in order and turns the window's colour white, which the labels follow), prints it with
// PrintClientImage, then gives the normal look back (the window's colour back to the
// palette's button face, the controls shown again in order), also when printing fails,
// before the failure goes on. A control that had the keyboard focus inside a hidden one
// does not get it back: the window itself holds it.
//
// window: the widget that holds the controls and carries the window's colour, as large as
// the window's client area.
void PrintInPrintLook(QWidget& window, std::initializer_list<QWidget*> hiddenWhilePrinting,
                      TPrinter& printer);

} // namespace kelvorin
