/*
 * Draws a frame around whichever control inside an area has the keyboard focus. The application's
 * focus changes choose the target, and an event filter on it keeps the frame in place as the
 * control moves, resizes, shows or hides. The colour is worked out from the palette at each paint,
 * so it follows a change of theme.
 */
#include "widgets/focus_ring.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace kelvorin {

namespace {

// Undoes the sRGB encoding of a channel from 0 to 1, since light can be summed only on a linear
// scale.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

} // namespace

// The order of the colours does not matter. The result runs from 1 for equal luminance to 21 for
// black and white: 1.05 / 0.05.
double ContrastRatio(const QColor& first, const QColor& second) {
    const double a = Luminance(first);
    const double b = Luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor FocusRingColour(const QPalette& palette) {
    constexpr double kWanted = 7.0;
    const QColor background = palette.color(QPalette::Window);
    // Near 0.18 black and white contrast about equally, some 4.6 to 1, so this picks the direction
    // with more room. There the wanted 7 is out of reach, and the step limit ends the search.
    const bool darkBackground = Luminance(background) < 0.18;
    QColor ring = palette.color(QPalette::Highlight).toHsl();
    // Each step moves the lightness a tenth of the way to black or white; a few dozen
    // steps reach either, where the contrast is at its greatest.
    for (int step = 0; step < 64 && ContrastRatio(ring, background) < kWanted; ++step) {
        const int lightness = ring.lightness();
        // From lightness 120 a step leads to 133 on a dark background and to 108 on a light one.
        // The minimum of 1 keeps it moving near the ends, where a tenth rounds down to 0.
        const int next = darkBackground ? lightness + std::max(1, (255 - lightness) / 10)
                                        : lightness - std::max(1, lightness / 10);
        ring.setHsl(ring.hslHue(), ring.hslSaturation(), std::clamp(next, 0, 255));
    }
    return ring.toRgb();
}

FocusRing::FocusRing(QWidget* area)
    : QWidget(area)
    , area_(area) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* /*old*/, QWidget* now) { Follow(now); });
    // The focus may already be in the area, and no signal would come for that.
    Follow(QApplication::focusWidget());
}

void FocusRing::Follow(QWidget* focus) {
    if (target_) {
        target_->removeEventFilter(this);
    }
    // Focus on the area itself, outside it or nowhere leaves no target, and the ring hides.
    target_ = focus != nullptr && focus != area_ && area_->isAncestorOf(focus) ? focus : nullptr;
    if (!target_) {
        hide();
        return;
    }
    target_->installEventFilter(this);
    PlaceAroundTarget();
}

void FocusRing::PlaceAroundTarget() {
    if (!target_ || !target_->isVisible()) {
        hide();
        return;
    }
    // The target may be nested several widgets deep, so its corner is mapped to the area, the
    // ring's parent.
    setGeometry(QRect(target_->mapTo(area_, QPoint(0, 0)), target_->size()));
    raise();
    show();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            PlaceAroundTarget();
            break;
        default:
            break;
        }
    }
    // The base class returns false, so the target still receives the events watched here.
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QColor colour = FocusRingColour(palette());
    const QRect outer = rect();
    const QRect inner = outer.adjusted(kWidth, kWidth, -kWidth, -kWidth);
    // Four bands, so that the control's inside is never painted over.
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), kWidth), colour);
    // QRect::bottom() is the last row inside, hence the + 1. Were kWidth 2 in a ring 30 high, the
    // inner part would end at row 27 and this band start at 28.
    painter.fillRect(QRect(outer.left(), inner.bottom() + 1, outer.width(), kWidth), colour);
    painter.fillRect(QRect(outer.left(), inner.top(), kWidth, inner.height()), colour);
    painter.fillRect(QRect(inner.right() + 1, inner.top(), kWidth, inner.height()), colour);
}

} // namespace kelvorin
