// The outcomes picture painted into a PNG: its size, and the bars where the layout puts them,
// in greys that a grey print keeps apart.

#include "app/outcomes_png.h"
#include "calc/float_environment.h"
#include "outcomes/csv_reader.h"

#include <QImage>
#include <QtTest>

namespace kelvorin {

class OutcomesPngTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void PaintsEachPanelWithItsBars() {
        SetFloatEnvironment();
        const CsvReading csv = ReadCsv("k1,k2,axial_length,a_constant,iol,refraction,lens\r\n"
                                       "43,43,23,118.7,22,-0.5,A\r\n"
                                       "43,43.5,23.5,118.7,21,0.25,A\r\n"
                                       "44,44,24,118.7,20,-3,B\r\n");
        const OutcomesReport report = MakeOutcomesReport(*ReadOutcomeRows(*csv.Table).Rows);
        const PlotPicture picture = LayOutOutcomesPlot(report);
        const QImage image = QImage::fromData(OutcomesPlotPng(picture), "PNG");
        QVERIFY(!image.isNull());
        // One panel per lens model.
        QCOMPARE(image.size(), QSize(960, 800));
        QCOMPARE(image.pixel(2, 2), qRgb(255, 255, 255));
        int used = 0;
        int hatched = 0;
        for (const PlotBox& box : picture.Boxes) {
            const int x = static_cast<int>(box.X + box.Width / 2);
            const int y = static_cast<int>(box.Y + box.Height / 2);
            if (!box.Hatched) {
                QCOMPARE(image.pixel(x, y), qRgb(box.Grey, box.Grey, box.Grey));
                ++used;
                continue;
            }
            // The hatch: black lines over the light fill, one in every eight pixels.
            bool black = false;
            bool light = false;
            for (int dx = -5; dx <= 5; ++dx) {
                const QRgb pixel = image.pixel(x + dx, y);
                black |= qGray(pixel) < 60;
                light |= qGray(pixel) > 200;
            }
            QVERIFY2(black && light, "a personal constant's bar without its hatch");
            ++hatched;
        }
        QVERIFY(used > 0 && hatched > 0);
    }
};

} // namespace kelvorin

QTEST_MAIN(kelvorin::OutcomesPngTest)
#include "outcomes_png_test.moc"
