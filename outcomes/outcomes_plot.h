#pragma once

// The picture of an outcomes report, one panel per lens model (or one for all eyes without a
// lens column): the prediction errors in 0.25 D bins from -2 to +2 D, the rest gathered in the
// two end bins, under the constant used and the personal one side by side, and the shares within
// ±0.25 to ±1.00 D as bars. Drawn in black, white and greys only, with a hatch on the personal
// constant's bars, so that it reads when printed in grey. The picture is laid out here as
// shapes and texts; one writer makes SVG of it, the program paints it into a PNG with Qt.

#include "outcomes/outcomes_report.h"

#include <string>
#include <vector>

namespace kelvorin {

struct PlotBox {
    double X = 0, Y = 0, Width = 0, Height = 0;
    int Grey = 255;       // the fill, 0 black to 255 white
    bool Hatched = false; // black diagonal lines over the fill
    bool Outlined = true;
};

struct PlotLine {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int Grey = 0;
};

enum class PlotAnchor { Start, Middle, End };

struct PlotText {
    double X = 0, Y = 0; // on the baseline
    std::string Text;    // UTF-8, plain text
    double Size = 12;    // pixels
    PlotAnchor Anchor = PlotAnchor::Start;
    bool Bold = false;
};

struct PlotPicture {
    int Width = 0;
    int Height = 0;
    std::vector<PlotBox> Boxes;
    std::vector<PlotLine> Lines;
    std::vector<PlotText> Texts;
};

// The errors' bins: the first for errors below -2 D, then sixteen 0.25 D wide, each taking its
// lower edge, and the last for errors of +2 D and above.
inline constexpr int kPlotBins = 18;
int PlotBin(std::int64_t errorMicro);

PlotPicture LayOutOutcomesPlot(const OutcomesReport& report);

// The picture as an SVG document.
std::string OutcomesPlotSvg(const PlotPicture& picture);

} // namespace kelvorin
