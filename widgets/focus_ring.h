#pragma once

// The keyboard focus made plain to see: a ring drawn on the edge of the control that has the
// focus, over its frame, in a colour that stands out from the control's inside and from the
// background around it. The ring stays within the control, since the window's controls
// stand a few pixels from their neighbours and from the captions beside them. Nothing is
// drawn while no control of the area has the focus, so the area's look without focus
// stays as it is.

#include <QColor>
#include <QPointer>
#include <QWidget>

class QPalette;

namespace kelvorin {

// The contrast ratio of two colours by their relative luminance in sRGB, from 1 (the same
// luminance) to 21 (black and white).
double ContrastRatio(const QColor& first, const QColor& second);

// The ring's colour for a palette: its highlight, darkened on a light background or
// lightened on a dark one until it has a contrast of at least 7 against the background.
// So much, rather than the 3 asked of a focus indicator, because the ring also borders the
// control's inside and the style's bevels, which are lighter or darker than the background.
QColor FocusRingColour(const QPalette& palette);

// Lies over the controls of `area` and draws the ring on whichever of them has the keyboard
// focus, following it as the focus moves. Clicks pass through it.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* area);

    // The ring's width in pixels, from the control's edge inwards.
    static constexpr int kWidth = 2;

    // The control the ring is drawn on now, or null.
    QWidget* Target() const { return target_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Follow(QWidget* focus);
    void PlaceAroundTarget();

    QWidget* area_;
    QPointer<QWidget> target_;
};

} // namespace kelvorin
