// The contrast of two colours, against the figures of the WCAG 2 definition, and the ring's
// colour on light and dark palettes.

#include "widgets/focus_ring.h"

#include <QPalette>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace kelvorin;

class FocusRingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Figures as WCAG 2 and the common contrast checkers give them, to two decimals.
    void contrastRatioFollowsRelativeLuminance_data() {
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("one colour") << QColor("#308cc6") << QColor("#308cc6") << 1.0;
        QTest::newRow("#767676 on white, the lightest grey at 4.5")
            << QColor("#767676") << QColor(Qt::white) << 4.54;
        QTest::newRow("#777777 on white, just under")
            << QColor("#777777") << QColor(Qt::white) << 4.48;
        QTest::newRow("pure red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.00;
        QTest::newRow("pure blue on black") << QColor(Qt::blue) << QColor(Qt::black) << 2.44;
        QTest::newRow("dark channels below the linear knee")
            << QColor(10, 10, 10) << QColor(Qt::black) << 1.06;
    }

    void contrastRatioFollowsRelativeLuminance() {
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(double, ratio);
        QCOMPARE(std::round(ContrastRatio(first, second) * 100) / 100, ratio);
    }

    // The ring keeps the highlight's hue where it can and stands out from the background.
    // Mid grey is the hard case: no colour reaches 7 against it, and black reaches most.
    void ringStandsOutFromTheBackground_data() {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("highlight");
        QTest::newRow("light grey, blue highlight") << QColor("#efefef") << QColor("#308cc6");
        QTest::newRow("dark grey, blue highlight") << QColor("#353535") << QColor("#2a82da");
        QTest::newRow("white, pale highlight") << QColor(Qt::white) << QColor("#cde8ff");
        QTest::newRow("black, black highlight") << QColor(Qt::black) << QColor(Qt::black);
        QTest::newRow("mid grey, mid grey highlight") << QColor("#808080") << QColor("#808080");
    }

    void ringStandsOutFromTheBackground() {
        QFETCH(QColor, window);
        QFETCH(QColor, highlight);
        QPalette palette;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::Highlight, highlight);

        const QColor ring = FocusRingColour(palette);

        // 7, or as much as black or white reach on a background between the two.
        const double best =
            std::max(ContrastRatio(Qt::black, window), ContrastRatio(Qt::white, window));
        QVERIFY2(ContrastRatio(ring, window) >= std::min(7.0, best), qPrintable(ring.name()));
        if (highlight.hsvSaturation() > 100) {
            QCOMPARE(ring.toHsl().hslHue(), highlight.toHsl().hslHue());
        }
    }
};

QTEST_MAIN(FocusRingTest)
#include "focus_ring_test.moc"
