// The sweep plot: SWR, the impedance at the coax input and the overall efficiency in
// three panels over one frequency axis, the amateur bands shaded.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "analysis/band_plan.h"
#include "export/plot_axes.h"
#include "export/measured_overlay.h"
#include "export/plots.h"
#include "export/svg_document.h"

namespace {

using namespace plot;

// Curve colours: distinct for the common kinds of colour blindness and on grey.
constexpr const char* kCoaxSwrColour = "#1f77b4";
constexpr const char* kTwinSwrColour = "#ff7f0e";
constexpr const char* kResistanceColour = "#2ca02c";
constexpr const char* kReactanceColour = "#d62728";
constexpr const char* kEfficiencyColour = "#9467bd";
constexpr const char* kBandColour = "#e2e8f0";
constexpr const char* kNoMatchColour = "#f4a3a3";
constexpr const char* kShackSwrColour = "#17becf";

constexpr double kLeft = 72;
constexpr double kRight = 784;

struct Panel {
    const char* id;
    double top, bottom;
    const char* axis_title;
};

constexpr std::array<Panel, 3> kPanels = {{
    {"panel-swr", 66, 210, "SWR (log scale)"},
    {"panel-impedance", 226, 370, "R, X (\u03A9)"},
    {"panel-efficiency", 386, 530, "Efficiency (%)"},
}};

/// Which labels give way first when ticks crowd: 1, 2 and 5 times a power of ten
/// stay, then 3s, then 1.5s.
int tick_rank(double v) {
    if (!(v > 0)) return 0;
    const double mantissa = v / std::pow(10.0, std::floor(std::log10(v) + 1e-9));
    if (std::abs(mantissa - 1.5) < 1e-6) return 2;
    if (std::abs(mantissa - 3) < 1e-6) return 1;
    return 0;
}

/// Grid, ticks and frame of one panel; bands shaded under everything.
void panel_frame(Svg& svg, const Panel& panel, const Scale& x, const std::vector<Tick>& x_ticks,
                 const Scale& y, const std::vector<Tick>& y_ticks, bool x_labels) {
    const double height = panel.bottom - panel.top;
    for (const Band& band : kBands) {
        const double lo = std::max(band.low_mhz, x.lo), hi = std::min(band.high_mhz, x.hi);
        if (lo > hi) continue;
        // The narrowest bands still show as a stripe.
        const double left = x(lo), width = std::max(x(hi) - left, 2.0);
        svg.rect(std::min(left, kRight - width), panel.top, width, height,
                 "fill=\"" + std::string(kBandColour) + "\" class=\"band\"");
    }
    for (const Tick& t : x_ticks) {
        svg.line(x(t.value), panel.top, x(t.value), panel.bottom, kGridColour, 0.6);
        if (x_labels) svg.text(x(t.value), panel.bottom + 16, t.label, 11, "middle", "class=\"tick-x\"");
    }
    for (const Tick& t : y_ticks) svg.line(kLeft, y(t.value), kRight, y(t.value), kGridColour, 0.6);
    // Crowded ticks (the low end of a log axis over many decades) keep their grid
    // line and lose the label; round values keep theirs first.
    std::vector<double> labelled;
    for (int rank = 0; rank < 3; ++rank)
        for (const Tick& t : y_ticks) {
            if (tick_rank(t.value) != rank) continue;
            const double py = y(t.value);
            if (std::any_of(labelled.begin(), labelled.end(), [&](double o) { return std::abs(o - py) < 11; }))
                continue;
            labelled.push_back(py);
            svg.text(kLeft - 6, py + 4, t.label, 11, "end", "class=\"tick-y " + std::string(panel.id) + "\"");
        }
    svg.text(20, (panel.top + panel.bottom) / 2, panel.axis_title, 12, "middle",
             "transform=\"rotate(-90 20 " + coord((panel.top + panel.bottom) / 2) + ")\" class=\"axis-title\"");
}

void panel_outline(Svg& svg, const Panel& panel) {
    svg.rect(kLeft, panel.top, kRight - kLeft, panel.bottom - panel.top,
             "fill=\"none\" stroke=\"" + std::string(kFrameColour) + "\" stroke-width=\"1\" id=\"" +
                 panel.id + "\"");
}

/// The stretches where the tuner cannot match, across the efficiency panel: each
/// unmatched point's share of the axis, halfway to its neighbours.
void no_match_stretches(Svg& svg, const std::vector<PlotPoint>& points, const Scale& x, const Panel& panel) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].tuner_matched) continue;
        std::size_t j = i;
        while (j + 1 < points.size() && !points[j + 1].tuner_matched) ++j;
        const double lo = i > 0 ? (points[i - 1].mhz + points[i].mhz) / 2 : points[i].mhz;
        const double hi = j + 1 < points.size() ? (points[j].mhz + points[j + 1].mhz) / 2 : points[j].mhz;
        const double left = std::max(x(lo), kLeft), width = std::max(std::min(x(hi), kRight) - left, 2.0);
        svg.rect(left, panel.top, width, panel.bottom - panel.top,
                 "fill=\"" + std::string(kNoMatchColour) + "\" fill-opacity=\"0.35\" class=\"no-match\"");
        i = j;
    }
}

template <class Value>
void curve(Svg& svg, const std::vector<PlotPoint>& points, const Scale& x, const Scale& y, Value value,
           const char* colour, const char* name, const char* clip) {
    CurvePath path;
    for (const PlotPoint& p : points) path.add(x(p.mhz), y(value(p)));
    const std::string attributes = std::string("class=\"curve ") + name + "\" clip-path=\"url(#" + clip + ")\"";
    svg.path(path.finish(), colour, 1.6, attributes);
    for (const auto& [px, py] : path.lone_points())
        svg.circle(px, py, 2.5, "fill=\"" + std::string(colour) + "\" " + attributes);
}

/// Band names above the top panel, dropped where they would run into another.
void band_labels(Svg& svg, const Scale& x) {
    double free_from = -INFINITY;
    for (const Band& band : kBands) {
        const double lo = std::max(band.low_mhz, x.lo), hi = std::min(band.high_mhz, x.hi);
        if (lo > hi) continue;
        const std::string label = std::string(band.name) + " m";
        const double centre = std::clamp(x((lo + hi) / 2), kLeft + 12, kRight - 12);
        const double half = text_width(label, 10) / 2;
        if (centre - half < free_from) continue;
        svg.text(centre, kPanels[0].top - 5, label, 10, "middle", "class=\"band-label\"");
        free_from = centre + half + 4;
    }
}

/// The frequency of the lowest coax SWR in each stretch below 3, written over the
/// dip: where the installation matches best without much help from the tuner. Where
/// labels would run into each other the deeper dip keeps its label.
void swr_dip_labels(Svg& svg, const std::vector<PlotPoint>& points, const Scale& x, const Scale& y) {
    constexpr double kBelow = 3, kSize = 10;
    std::vector<std::size_t> dips;
    std::size_t best = points.size();
    for (std::size_t i = 0; i <= points.size(); ++i) {
        const bool low = i < points.size() && is_finite(points[i].coax_swr) && points[i].coax_swr < kBelow;
        if (low && (best == points.size() || points[i].coax_swr < points[best].coax_swr)) best = i;
        if (low || best == points.size()) continue;
        dips.push_back(best);
        best = points.size();
    }
    std::stable_sort(dips.begin(), dips.end(),
                     [&](std::size_t a, std::size_t b) { return points[a].coax_swr < points[b].coax_swr; });
    const int decimals =
        points.size() > 1 ? std::min(3, step_decimals((x.hi - x.lo) / static_cast<double>(points.size() - 1))) : 2;
    std::vector<std::pair<double, std::string>> written;  // centre and text, deepest dip first
    for (const std::size_t i : dips) {
        std::string label = fixed_text(points[i].mhz, decimals);  // MHz, as the axis says
        const double centre = std::clamp(x(points[i].mhz), kLeft + 30, kRight - 30);
        const double half = text_width(label, kSize) / 2 + 3;
        if (std::none_of(written.begin(), written.end(), [&](const auto& w) {
                return std::abs(w.first - centre) < half + text_width(w.second, kSize) / 2 + 3;
            }))
            written.emplace_back(centre, std::move(label));
    }
    std::sort(written.begin(), written.end());  // written left to right, as they read
    for (const auto& [centre, label] : written)
        svg.text(centre, y(kBelow) - 4, label, kSize, "middle",
                 "stroke=\"#ffffff\" stroke-width=\"3\" stroke-linejoin=\"round\" paint-order=\"stroke\" "
                 "class=\"swr-dip\"");
}

/// The legend's swatch for the model's solid curves as a whole.
constexpr const char* kModelColour = "#444444";

struct LegendItem {
    const char* colour;
    std::string label;
    bool swatch_is_area;
    bool dashed = false;
};

void legend_row(Svg& svg, double y, const std::vector<LegendItem>& items) {
    constexpr double kSize = 11, kSwatch = 20, kGap = 16;
    double total = 0;
    for (const LegendItem& item : items) total += kSwatch + 5 + text_width(item.label, kSize) + kGap;
    double at = (kWidth - total + kGap) / 2;
    for (const LegendItem& item : items) {
        if (item.swatch_is_area)
            svg.rect(at + 3, y - 9, kSwatch - 6, 10,
                     "fill=\"" + std::string(item.colour) + "\" stroke=\"#999999\" stroke-width=\"0.5\"");
        else
            svg.line(at, y - 4, at + kSwatch, y - 4, item.colour, item.dashed ? 1.6 : 2.5,
                     std::string(item.dashed ? kMeasuredDash : "") + " class=\"legend\"");
        svg.text(at + kSwatch + 5, y, item.label, kSize, "start", "class=\"legend\"");
        at += kSwatch + 5 + text_width(item.label, kSize) + kGap;
    }
}

/// The measured values of one panel as pixels.
template <class Value>
std::vector<std::pair<double, double>> measured_pixels(const std::vector<MeasuredPlotPoint>& measured, const Scale& x,
                                                       const Scale& y, Value value) {
    std::vector<std::pair<double, double>> pixels;
    for (const MeasuredPlotPoint& m : measured) pixels.emplace_back(x(m.mhz), y(value(m)));
    return pixels;
}

}  // namespace

std::string sweep_plot_svg(const std::vector<PlotPoint>& all_points, std::string_view title,
                           const std::vector<MeasuredPlotPoint>& all_measured, std::string_view model) {
    Svg svg(title);
    const std::vector<PlotPoint> points = placeable(all_points);
    const std::vector<MeasuredPlotPoint> measured = placeable(all_measured);
    const bool shack = std::any_of(points.begin(), points.end(), [](const PlotPoint& p) { return is_finite(p.shack_swr); });

    Range mhz, swr, ohms;
    for (const PlotPoint& p : points) {
        mhz.take(p.mhz);
        swr.take(p.coax_swr);
        swr.take(p.twinline_swr);
        ohms.take(p.coax_r_in_ohm);
        ohms.take(p.coax_x_in_ohm);
        swr.take(p.shack_swr);
    }
    for (const MeasuredPlotPoint& m : measured) {
        if (points.empty()) mhz.take(m.mhz);
        swr.take(m.shack_swr);
        ohms.take(m.r_ohm);
        ohms.take(m.x_ohm);
    }
    if (mhz.empty()) mhz = {1.8, 30};
    if (mhz.hi - mhz.lo < 1e-6) mhz = {mhz.lo - 0.5, mhz.hi + 0.5};  // one frequency: a window around it
    const Scale x{mhz.lo, mhz.hi, kLeft, kRight};
    const std::vector<Tick> x_ticks = linear_ticks(mhz.lo, mhz.hi, frequency_step(mhz.lo, mhz.hi, kRight - kLeft));

    const double top = swr_top(swr.empty() ? 1 : swr.hi);
    const Scale y_swr{1, top, kPanels[0].bottom, kPanels[0].top, true};

    // R and X share one axis that always holds zero, so the sign of X reads at a glance.
    double lo = std::min(ohms.empty() ? 0 : ohms.lo, 0.0), hi = std::max(ohms.empty() ? 0 : ohms.hi, 0.0);
    if (hi - lo < 1) {
        lo = std::min(lo, -1.0);
        hi = std::max(hi, 1.0);
    }
    const double ohm_step = nice_step(hi - lo, 5);
    lo = std::floor(lo / ohm_step) * ohm_step;
    hi = std::ceil(hi / ohm_step) * ohm_step;
    const Scale y_ohm{lo, hi, kPanels[1].bottom, kPanels[1].top};
    const Scale y_eff{0, 100, kPanels[2].bottom, kPanels[2].top};

    svg.raw("<defs>\n");
    for (const Panel& p : kPanels)
        svg.raw("<clipPath id=\"clip-" + std::string(p.id) + "\"><rect x=\"" + coord(kLeft) + "\" y=\"" +
                coord(p.top) + "\" width=\"" + coord(kRight - kLeft) + "\" height=\"" +
                coord(p.bottom - p.top) + "\"/></clipPath>\n");
    svg.raw("</defs>\n");

    // A second row names the shack SWR and the measurement when there are any.
    std::vector<LegendItem> second;
    if (shack) second.push_back({kShackSwrColour, "Shack SWR (coax input, reference)", false});
    // Over a measurement the solid curves are a model, named when the caller names it.
    if (!measured.empty() && !model.empty()) {
        second.push_back({kModelColour, "Model (solid): " + std::string(model), false});
        second.push_back({kMeasuredColour, "Measured (dots, dashed)", false, true});
    } else if (!measured.empty()) {
        second.push_back({kMeasuredColour, "Measured (dots, dashed: SWR, R, X in their colours)", false, true});
    }
    const bool unmatched = std::any_of(points.begin(), points.end(), [](const PlotPoint& p) { return !p.tuner_matched; });
    if (unmatched) second.push_back({kNoMatchColour, "No match with this tuner", true});
    legend_row(svg, second.empty() ? 46 : 38,
               {{kCoaxSwrColour, "Coax SWR", false},
                {kTwinSwrColour, "Twin-line SWR", false},
                {kResistanceColour, "R at coax input", false},
                {kReactanceColour, "X at coax input", false},
                {kEfficiencyColour, "Overall efficiency", false},
                {kBandColour, "Amateur band", true}});
    if (!second.empty()) legend_row(svg, 51, second);
    band_labels(svg, x);

    panel_frame(svg, kPanels[0], x, x_ticks, y_swr, swr_ticks(top), false);
    curve(svg, points, x, y_swr, [](const PlotPoint& p) { return p.twinline_swr; }, kTwinSwrColour,
          "twinline-swr", "clip-panel-swr");
    curve(svg, points, x, y_swr, [](const PlotPoint& p) { return p.coax_swr; }, kCoaxSwrColour, "coax-swr",
          "clip-panel-swr");
    if (shack)
        curve(svg, points, x, y_swr, [](const PlotPoint& p) { return p.shack_swr; }, kShackSwrColour, "shack-swr",
              "clip-panel-swr");
    measured_trace(svg, measured_pixels(measured, x, y_swr, [](const MeasuredPlotPoint& m) { return m.shack_swr; }),
                   kShackSwrColour, "measured-shack-swr", "clip-panel-swr");
    swr_dip_labels(svg, points, x, y_swr);
    panel_outline(svg, kPanels[0]);

    panel_frame(svg, kPanels[1], x, x_ticks, y_ohm, linear_ticks(lo, hi, ohm_step), false);
    svg.line(kLeft, y_ohm(0), kRight, y_ohm(0), "#444444", 1, "class=\"zero-line\"");
    curve(svg, points, x, y_ohm, [](const PlotPoint& p) { return p.coax_r_in_ohm; }, kResistanceColour,
          "coax-r", "clip-panel-impedance");
    curve(svg, points, x, y_ohm, [](const PlotPoint& p) { return p.coax_x_in_ohm; }, kReactanceColour,
          "coax-x", "clip-panel-impedance");
    measured_trace(svg, measured_pixels(measured, x, y_ohm, [](const MeasuredPlotPoint& m) { return m.r_ohm; }),
                   kResistanceColour, "measured-r", "clip-panel-impedance");
    measured_trace(svg, measured_pixels(measured, x, y_ohm, [](const MeasuredPlotPoint& m) { return m.x_ohm; }),
                   kReactanceColour, "measured-x", "clip-panel-impedance");
    panel_outline(svg, kPanels[1]);

    panel_frame(svg, kPanels[2], x, x_ticks, y_eff, linear_ticks(0, 100, 20), true);
    no_match_stretches(svg, points, x, kPanels[2]);
    curve(svg, points, x, y_eff, [](const PlotPoint& p) { return p.overall_eff_pct; }, kEfficiencyColour,
          "overall-eff", "clip-panel-efficiency");
    panel_outline(svg, kPanels[2]);

    svg.text((kLeft + kRight) / 2, kPanels[2].bottom + 40, "Frequency (MHz)", 12, "middle",
             "class=\"axis-title\"");
    return svg.finish();
}
