#pragma once
// Pictures of a sweep as standalone SVG documents (800 x 600): the line SWRs, the
// impedance at the coax input and the overall efficiency against frequency, and the
// coax-input impedance on a Smith chart. Pure functions: points in, document text out.

#include <limits>
#include <string>
#include <string_view>
#include <vector>

/// One frequency of a sweep, as the plots draw it. A value that is not finite leaves
/// a gap in its curve.
struct PlotPoint {
    double mhz, coax_swr, twinline_swr, coax_r_in_ohm, coax_x_in_ohm, overall_eff_pct;
    double shack_swr = std::numeric_limits<double>::quiet_NaN();  ///< at the coax input, against the reference
    bool tuner_matched = true;  ///< false where the station's tuner cannot match: the plot marks it
};

/// What an analyser measured at the coax input, drawn over the model: each point a dot,
/// joined by a dashed trace, so the two read apart at a glance.
struct MeasuredPlotPoint {
    double mhz, r_ohm, x_ohm, shack_swr;
};

/// Three panels over one frequency axis: SWR on the coax and on the twin line
/// (logarithmic), R and X at the coax input, and overall efficiency; the amateur
/// bands in the range are shaded. `title` is escaped for XML.
/// With a measurement, its shack SWR, R and X are drawn over the model's, and the legend
/// names the model `model` ("our dipole model") when given.
std::string sweep_plot_svg(const std::vector<PlotPoint>& points, std::string_view title,
                           const std::vector<MeasuredPlotPoint>& measured = {}, std::string_view model = {});

/// The coax-input impedance over the sweep on a Smith chart normalised to `ref_ohm`,
/// with the band edges the sweep crosses marked on the trace and its start and end
/// labelled. `title` is escaped for XML.
/// With a measurement, its trace is drawn over the model's, the legend naming the model
/// `model` when given.
std::string smith_chart_svg(const std::vector<PlotPoint>& points, double ref_ohm,
                            std::string_view title, const std::vector<MeasuredPlotPoint>& measured = {},
                            std::string_view model = {});
