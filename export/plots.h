#pragma once
// Pictures of a sweep as standalone SVG documents (800 x 600): the line SWRs, the
// impedance at the coax input and the overall efficiency against frequency, and the
// coax-input impedance on a Smith chart. Pure functions: points in, document text out.

#include <string>
#include <string_view>
#include <vector>

/// One frequency of a sweep, as the plots draw it. A value that is not finite leaves
/// a gap in its curve.
struct PlotPoint {
    double mhz, coax_swr, twinline_swr, coax_r_in_ohm, coax_x_in_ohm, overall_eff_pct;
};

/// Three panels over one frequency axis: SWR on the coax and on the twin line
/// (logarithmic), R and X at the coax input, and overall efficiency; the amateur
/// bands in the range are shaded. `title` is escaped for XML.
std::string sweep_plot_svg(const std::vector<PlotPoint>& points, std::string_view title);

/// The coax-input impedance over the sweep on a Smith chart normalised to `ref_ohm`,
/// with the band edges the sweep crosses marked on the trace and its start and end
/// labelled. `title` is escaped for XML.
std::string smith_chart_svg(const std::vector<PlotPoint>& points, double ref_ohm,
                            std::string_view title);
