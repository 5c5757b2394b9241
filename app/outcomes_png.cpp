/*
 * Paints a laid-out plot onto a white image in memory and encodes that as PNG. Painting order
 * decides what covers what: grid lines, boxes, axes, then texts. Positions and sizes come from the
 * layout; only the starting point of centred and right-aligned text is worked out here, from the
 * measured width.
 */
#include "app/outcomes_png.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

namespace kelvorin {

namespace {

QColor Grey(int grey) {
    return {grey, grey, grey};
}

void PaintBox(QPainter& painter, const PlotBox& box) {
    const QRectF rect(box.X, box.Y, box.Width, box.Height);
    painter.setPen(box.Outlined ? QPen(Qt::black, 1) : QPen(Qt::NoPen));
    painter.setBrush(Grey(box.Grey));
    painter.drawRect(rect);
    // The pattern brush leaves the gaps between its strokes unpainted, so this second pass keeps
    // the grey fill visible beneath the hatching.
    if (box.Hatched) {
        painter.setBrush(QBrush(Qt::black, Qt::BDiagPattern));
        painter.drawRect(rect);
    }
}

void PaintText(QPainter& painter, const PlotText& text) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(static_cast<int>(text.Size));
    font.setBold(text.Bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString shown =
        QString::fromUtf8(text.Text.data(), static_cast<qsizetype>(text.Text.size()));
    // Measured in the font that draws it. For a width of 40 and X of 100, Middle starts the text
    // at 80 and End at 60.
    const qreal width = QFontMetricsF(font).horizontalAdvance(shown);
    qreal x = text.X;
    if (text.Anchor == PlotAnchor::Middle) {
        x -= width / 2;
    } else if (text.Anchor == PlotAnchor::End) {
        x -= width;
    }
    // Y is the text's baseline, not its top edge.
    painter.drawText(QPointF(x, text.Y), shown);
}

} // namespace

QByteArray OutcomesPlotPng(const PlotPicture& picture) {
    QImage image(picture.Width, picture.Height, QImage::Format_RGB32);
    // An image is null when its size is not positive or its memory cannot be allocated.
    if (image.isNull()) {
        return {};
    }
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        // The grid behind the bars, the axes in front of them.
        const auto paintLines = [&](bool grid) {
            for (const PlotLine& line : picture.Lines) {
                // Grey 0, black, marks an axis; other greys belong to the grid pass.
                if ((line.Grey != 0) == grid) {
                    painter.setPen(QPen(Grey(line.Grey), 1));
                    painter.drawLine(QPointF(line.X1, line.Y1), QPointF(line.X2, line.Y2));
                }
            }
        };
        paintLines(true);
        for (const PlotBox& box : picture.Boxes) {
            PaintBox(painter, box);
        }
        paintLines(false);
        painter.setRenderHint(QPainter::TextAntialiasing);
        for (const PlotText& text : picture.Texts) {
            PaintText(painter, text);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return {};
    }
    return bytes;
}

} // namespace kelvorin
