#pragma once

// The outcomes picture painted by Qt into an image and written as PNG, without a display: the
// program makes a QGuiApplication on the offscreen platform for it, only for --plot.

#include "outcomes/outcomes_plot.h"

#include <QByteArray>

namespace kelvorin {

// The PNG file's bytes, or an empty array when Qt could not make it. Needs a QGuiApplication.
QByteArray OutcomesPlotPng(const PlotPicture& picture);

} // namespace kelvorin
