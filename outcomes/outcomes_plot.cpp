/*
 * Lays out the outcomes report as boxes, lines and texts and writes that picture as SVG.
 * LayOutOutcomesPlot stacks one panel per chosen block, and the title, legend, histogram and
 * shares of a panel are appended to the same PlotPicture in absolute coordinates, y growing
 * downwards. OutcomesPlotSvg works from the picture alone and knows nothing of eyes or constants.
 * Throughout, set 0 is the constant used, in plain dark grey, and set 1 the personal constant, in
 * light hatched grey; legend and bars have to agree on this. A line's grey also decides whether it
 * is drawn behind the bars or in front.
 */
#include "outcomes/outcomes_plot.h"

#include <algorithm>
#include <cstdio>

namespace kelvorin {

namespace {

constexpr int kWidth = 960;
constexpr int kPanelHeight = 400;
constexpr int kUsedGrey = 90;
constexpr int kPersonalGrey = 235;

// The histogram on the left of a panel, the shares on the right.
constexpr double kLeft = 60;
constexpr double kHistogramWidth = 560;
constexpr double kSharesLeft = 700;
constexpr double kSharesWidth = 220;
constexpr double kTop = 80; // below the title and legend
// The measures hang together: a plot ends 80 + 230 = 310 below the top of its panel and the axis
// title sits 50 lower, at 360, inside the 400 of kPanelHeight. Across, the histogram ends at 620,
// which leaves room for the percent labels left of 700, and the shares end at 920 of 960.
constexpr double kPlotHeight = 230;

std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Hundredths times 10000 are millionths, the unit DecimalText expects: 11893 becomes 118930000 and
// reads 118.93, without passing through a double.
std::string Constant(int hundredths) {
    return DecimalText({Wide{hundredths} * 10'000, 1}, 2);
}

// y is the baseline of the labels; a swatch spans y - 11 to y + 1 beside them and must match the
// bars it stands for in grey and hatching.
void Legend(PlotPicture& picture, double y, bool onePersonal) {
    picture.Boxes.push_back({kLeft, y - 11, 14, 12, kUsedGrey, false, true});
    picture.Texts.push_back({kLeft + 20, y, "constant used", 12, PlotAnchor::Start, false});
    picture.Boxes.push_back({kLeft + 140, y - 11, 14, 12, kPersonalGrey, true, true});
    picture.Texts.push_back({kLeft + 160, y,
                             onePersonal ? "personal constant" : "each model's personal constant",
                             12, PlotAnchor::Start, false});
}

// Counts both sets into bins before drawing anything, because one scale serves them both: a bar's
// height is its count over the fullest bin of either set. top is the upper edge of the plot area,
// and the caption goes just above it.
void Histogram(PlotPicture& picture, double top, const EyeSetFigures& figures) {
    std::array<std::array<int, kPlotBins>, 2> counts{};
    for (const std::int64_t error : figures.ErrorsUsed) {
        ++counts[0][static_cast<std::size_t>(PlotBin(error))];
    }
    for (const std::int64_t error : figures.ErrorsPersonal) {
        ++counts[1][static_cast<std::size_t>(PlotBin(error))];
    }
    // Starts at 1 so that two empty sets do not lead to a division by zero below.
    int most = 1;
    for (const auto& set : counts) {
        most = std::max(most, *std::max_element(set.begin(), set.end()));
    }
    const double bottom = top + kPlotHeight;
    const double binWidth = kHistogramWidth / kPlotBins;
    picture.Texts.push_back(
        {kLeft, top - 8, "eyes per 0.25 D of prediction error", 12, PlotAnchor::Start, false});
    // A scale of eyes: the top and the middle.
    for (const int count : {most, most / 2}) {
        // most / 2 is a whole-number division, and the line goes to the height of the count
        // written: with most 5 the label is 2 and the line lies 230 * 2 / 5 = 92 above the bottom.
        const double y = bottom - kPlotHeight * count / most;
        picture.Lines.push_back({kLeft - 4, y, kLeft + kHistogramWidth, y, 200});
        picture.Texts.push_back(
            {kLeft - 8, y + 4, std::to_string(count), 11, PlotAnchor::End, false});
    }
    for (int bin = 0; bin < kPlotBins; ++bin) {
        const double x = kLeft + bin * binWidth;
        for (std::size_t set = 0; set < 2; ++set) {
            const double height = kPlotHeight * counts[set][static_cast<std::size_t>(bin)] / most;
            if (height > 0) {
                // The two bars of a bin stand side by side, each half of what is left after 3
                // units of space at either edge. An empty bin gets no box, as its outline would
                // still show on the axis.
                picture.Boxes.push_back({x + 3 + set * (binWidth - 6) / 2, bottom - height,
                                         (binWidth - 6) / 2, height,
                                         set == 0 ? kUsedGrey : kPersonalGrey, set == 1, true});
            }
        }
    }
    picture.Lines.push_back({kLeft, bottom, kLeft + kHistogramWidth, bottom, 0});
    // The zero line, and the edges written every half dioptre.
    picture.Lines.push_back(
        {kLeft + kHistogramWidth / 2, top, kLeft + kHistogramWidth / 2, bottom, 0});
    for (int edge = 1; edge < kPlotBins; edge += 2) {
        const double x = kLeft + edge * binWidth;
        // Must agree with PlotBin: edge 1 is the lower limit of bin 1, at -2 D, and edge 9 gives
        // -2 + 8 * 0.25 = 0. Negative values bring their own sign, so only the plus is added.
        const double value = -2.0 + (edge - 1) * 0.25;
        picture.Lines.push_back({x, bottom, x, bottom + 5, 0});
        picture.Texts.push_back({x, bottom + 18, (value > 0 ? "+" : "") + Fixed(value, 2), 11,
                                 PlotAnchor::Middle, false});
    }
    picture.Texts.push_back(
        {kLeft + binWidth / 2, bottom + 32, "below", 11, PlotAnchor::Middle, false});
    picture.Texts.push_back({kLeft + kHistogramWidth - binWidth / 2, bottom + 32, "above", 11,
                             PlotAnchor::Middle, false});
    picture.Texts.push_back({kLeft + kHistogramWidth / 2, bottom + 50,
                             "refraction found less refraction predicted, D", 12,
                             PlotAnchor::Middle, false});
}

// Draws one group of two bars per limit, 220 / 4 = 55 wide, on a fixed scale where the full plot
// height is 100 %. Unlike the histogram it needs no common maximum, since a share cannot pass 1.
void Shares(PlotPicture& picture, double top, const EyeSetFigures& figures) {
    const double bottom = top + kPlotHeight;
    const double groupWidth = kSharesWidth / 4;
    picture.Texts.push_back(
        {kSharesLeft, top - 8, "share of eyes within", 12, PlotAnchor::Start, false});
    for (const int percent : {50, 100}) {
        const double y = bottom - kPlotHeight * percent / 100;
        picture.Lines.push_back({kSharesLeft - 4, y, kSharesLeft + kSharesWidth, y, 200});
        picture.Texts.push_back(
            {kSharesLeft - 8, y + 4, std::to_string(percent) + " %", 11, PlotAnchor::End, false});
    }
    // Kept in the order of kWithinLimits, since limit picks both the name here and the count in
    // Within.
    constexpr std::array<std::string_view, 4> names = {"\u00B10.25", "\u00B10.50", "\u00B10.75",
                                                       "\u00B11.00"};
    for (std::size_t limit = 0; limit < names.size(); ++limit) {
        const double x = kSharesLeft + static_cast<double>(limit) * groupWidth;
        const std::array<const ErrorFigures*, 2> sets = {&figures.Used, &figures.WithPersonal};
        for (std::size_t set = 0; set < 2; ++set) {
            const double share = static_cast<double>(sets[set]->Within[limit]) /
                                 static_cast<double>(sets[set]->Eyes);
            const double height = kPlotHeight * share;
            const double barX = x + 4 + static_cast<double>(set) * (groupWidth - 8) / 2;
            // A set of no eyes gives 0 / 0, which is not a number; the comparison is then false
            // and no bar is drawn.
            if (height > 0) {
                picture.Boxes.push_back({barX, bottom - height, (groupWidth - 8) / 2, height,
                                         set == 0 ? kUsedGrey : kPersonalGrey, set == 1, true});
            }
        }
        picture.Texts.push_back({x + groupWidth / 2, bottom + 18, std::string(names[limit]) + " D",
                                 11, PlotAnchor::Middle, false});
    }
    picture.Lines.push_back({kSharesLeft, bottom, kSharesLeft + kSharesWidth, bottom, 0});
}

// Builds a line such as "Lens X, 12 eyes: A-constant used 118.40 (mean), personal 118.57". The
// mean is marked only where the eyes had different constants, and the personal part is left out
// where the block has none. The lens name goes in unescaped, as escaping belongs to the SVG
// writer.
std::string Title(const OutcomesBlock& block) {
    const EyeSetFigures& figures = block.Figures;
    std::string title = block.AllEyes ? std::string("All eyes") : "Lens " + block.Lens;
    title += ", " + std::to_string(figures.Eyes) + (figures.Eyes == 1 ? " eye" : " eyes");
    title += ": A-constant used " + DecimalText(figures.MeanConstantUsed, 2);
    if (figures.ConstantsDiffer) {
        title += " (mean)";
    }
    if (figures.PersonalHundredths) {
        title += ", personal " + Constant(*figures.PersonalHundredths);
    }
    return title;
}

// Works character by character, so the "&" of an entity just written is not escaped again.
// OutcomesPlotSvg applies it to the texts of the picture, where a lens name may hold "<" or "&"
// and would otherwise break the markup.
std::string Escaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string GreyColour(int grey) {
    // Exactly "#", six hex digits and the closing NUL, which holds for greys from 0 to 255: 90
    // gives #5a5a5a.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", grey, grey, grey);
    return text;
}

} // namespace

int PlotBin(std::int64_t errorMicro) {
    // Bin k (1 to 16) takes -2 + 0.25 (k - 1) up to below -2 + 0.25 k; the ends take the rest.
    const std::int64_t shifted = errorMicro + 2'000'000;
    // Negative values need their own case, because division truncates towards zero: an error of
    // -2000001 has shifted -1, and -1 / 250000 is 0, which would put it in bin 1. An error of 0
    // gives 1 + 2000000 / 250000 = 9, so a value on an edge belongs to the bin above it.
    const std::int64_t bin = shifted < 0 ? 0 : 1 + shifted / 250'000;
    return static_cast<int>(std::min<std::int64_t>(bin, kPlotBins - 1));
}

PlotPicture LayOutOutcomesPlot(const OutcomesReport& report) {
    // A panel per lens model; the all-eyes block only where there are no models.
    std::vector<const OutcomesBlock*> panels;
    // The pointers lead into report.Blocks and are used only within this call. An all-eyes block
    // and two models give two panels and a height of 800; an all-eyes block alone gives one panel.
    for (const OutcomesBlock& block : report.Blocks) {
        if (!block.AllEyes || report.Blocks.size() == 1) {
            panels.push_back(&block);
        }
    }
    PlotPicture picture;
    picture.Width = kWidth;
    picture.Height = kPanelHeight * static_cast<int>(panels.size());
    for (std::size_t index = 0; index < panels.size(); ++index) {
        // Everything in a panel is placed from its top: the second panel starts at 400, with the
        // title at 424, the legend at 446 and the plots from 480 to 710.
        const double top = kPanelHeight * static_cast<double>(index);
        const OutcomesBlock& block = *panels[index];
        if (index > 0) {
            // Its grey is not 0, so the divider between panels is drawn with the grid.
            picture.Lines.push_back({0, top, kWidth, top, 160});
        }
        picture.Texts.push_back({kLeft, top + 24, Title(block), 15, PlotAnchor::Start, true});
        Legend(picture, top + 46, block.Figures.PersonalHundredths.has_value());
        Histogram(picture, top + kTop, block.Figures);
        Shares(picture, top + kTop, block.Figures);
    }
    return picture;
}

std::string OutcomesPlotSvg(const PlotPicture& picture) {
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(picture.Width) + "\" height=\"" +
                      std::to_string(picture.Height) + "\" viewBox=\"0 0 " +
                      std::to_string(picture.Width) + " " + std::to_string(picture.Height) +
                      "\" font-family=\"Liberation Sans, Arial, sans-serif\">\n"
                      "<defs><pattern id=\"hatch\" width=\"6\" height=\"6\" "
                      "patternUnits=\"userSpaceOnUse\"><path d=\"M0,6 L6,0\" stroke=\"#000000\" "
                      "stroke-width=\"1\"/></pattern></defs>\n"
                      "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    // The grid behind the bars, the axes in front of them.
    const auto lines = [&](bool grid) {
        std::string drawn;
        for (const PlotLine& line : picture.Lines) {
            // Grey 0 marks an axis or tick and any other grey the grid, so a line meant to lie
            // over the bars has to be black.
            if ((line.Grey != 0) == grid) {
                drawn += "<line x1=\"" + Fixed(line.X1, 2) + "\" y1=\"" + Fixed(line.Y1, 2) +
                         "\" x2=\"" + Fixed(line.X2, 2) + "\" y2=\"" + Fixed(line.Y2, 2) +
                         "\" stroke=\"" + GreyColour(line.Grey) + "\" stroke-width=\"1\"/>\n";
            }
        }
        return drawn;
    };
    svg += lines(true);
    for (const PlotBox& box : picture.Boxes) {
        const std::string frame = "<rect x=\"" + Fixed(box.X, 2) + "\" y=\"" + Fixed(box.Y, 2) +
                                  "\" width=\"" + Fixed(box.Width, 2) + "\" height=\"" +
                                  Fixed(box.Height, 2) + "\"";
        svg += frame + " fill=\"" + GreyColour(box.Grey) + "\"" +
               (box.Outlined ? " stroke=\"#000000\" stroke-width=\"1\"" : "") + "/>\n";
        // A rectangle takes a single fill, so the hatching is a second one of the same frame on
        // top of the grey, filled with the pattern defined in the head of the document.
        if (box.Hatched) {
            svg += frame + " fill=\"url(#hatch)\"/>\n";
        }
    }
    svg += lines(false);
    // SVG paints in document order; coming last, the labels are not covered by bars or lines.
    for (const PlotText& text : picture.Texts) {
        const char* anchor = text.Anchor == PlotAnchor::Start    ? "start"
                             : text.Anchor == PlotAnchor::Middle ? "middle"
                                                                 : "end";
        svg += "<text x=\"" + Fixed(text.X, 2) + "\" y=\"" + Fixed(text.Y, 2) + "\" font-size=\"" +
               Fixed(text.Size, 0) + "\" text-anchor=\"" + anchor + "\"" +
               (text.Bold ? " font-weight=\"bold\"" : "") + ">" + Escaped(text.Text) + "</text>\n";
    }
    return svg + "</svg>\n";
}

} // namespace kelvorin
