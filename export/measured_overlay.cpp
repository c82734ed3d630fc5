#include "export/measured_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace plot {

void measured_trace(Svg& svg, const std::vector<std::pair<double, double>>& pixels, std::string_view colour,
                    std::string_view cls, std::string_view clip) {
    const std::string attributes = "class=\"measured " + std::string(cls) + "\"" +
                                   (clip.empty() ? "" : " clip-path=\"url(#" + std::string(clip) + ")\"");
    CurvePath path;
    for (const auto& [x, y] : pixels) path.add(x, y);
    svg.path(path.finish(), colour, 1.2, std::string(kMeasuredDash) + " " + attributes);
    // Past 400 points only the lone ones, which the dashed trace cannot show, get a dot.
    const auto dots = pixels.size() <= 400 ? pixels : path.lone_points();
    for (const auto& [x, y] : dots)
        if (is_finite(x) && is_finite(y))
            svg.circle(std::clamp(x, -kWidth, 2 * kWidth), std::clamp(y, -kHeight, 2 * kHeight), 2,
                       "fill=\"" + std::string(colour) + "\" " + attributes);
}

std::vector<MeasuredPlotPoint> placeable(const std::vector<MeasuredPlotPoint>& points) {
    std::vector<MeasuredPlotPoint> kept;
    for (const MeasuredPlotPoint& p : points)
        if (is_finite(p.mhz) && std::abs(p.mhz) <= 1e6) kept.push_back(p);
    return kept;
}

}  // namespace plot
