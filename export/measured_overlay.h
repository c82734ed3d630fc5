#pragma once
// A measurement drawn over a plot's model curves: dots at the measured points joined by
// a dashed trace, in the colour of the model curve it belongs to, so the two read apart
// while showing the same quantity.

#include <string_view>
#include <utility>
#include <vector>

#include "export/plots.h"
#include "export/svg_document.h"

namespace plot {

/// Dashed, in the legend too.
inline constexpr const char* kMeasuredDash = "stroke-dasharray=\"5 3\"";

/// The trace through `pixels` (a non-finite one leaves a gap) with a dot at each; the
/// dots are left out past 400 points, where they would only merge into a band.
void measured_trace(Svg& svg, const std::vector<std::pair<double, double>>& pixels, std::string_view colour,
                    std::string_view cls, std::string_view clip = {});

/// The measured points that have a frequency a radio uses, in the order given.
std::vector<MeasuredPlotPoint> placeable(const std::vector<MeasuredPlotPoint>& points);

}  // namespace plot
