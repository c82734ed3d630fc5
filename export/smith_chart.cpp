// The Smith chart: the coax-input impedance over the sweep, normalised to a reference,
// with the amateur bands drawn again along the trace and their edges marked.

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "analysis/band_plan.h"
#include "export/plot_axes.h"
#include "export/measured_overlay.h"
#include "export/plots.h"
#include "export/svg_document.h"

namespace {

using namespace plot;
using plot::is_finite;  // beside the complex overload below, not hidden by it

constexpr const char* kTraceColour = "#1f77b4";
constexpr const char* kInBandColour = "#d62728";
constexpr const char* kStartColour = "#2ca02c";
constexpr const char* kEndColour = "#333333";

constexpr double kSmithX = 300;
constexpr double kSmithY = 322;
constexpr double kSmithR = 248;

struct Pixel {
    double x, y;
};

/// Reflection coefficient of `r + jx` ohms against `ref` ohms (NaN where it does not
/// exist).
std::complex<double> reflection(double r, double x, double ref) {
    if (!is_finite(r) || !is_finite(x) || !is_finite(ref) || ref <= 0) return {std::nan(""), std::nan("")};
    const std::complex<double> z = std::complex<double>(r, x) / ref;
    return (z - 1.0) / (z + 1.0);
}

Pixel on_chart(std::complex<double> g) { return {kSmithX + kSmithR * g.real(), kSmithY - kSmithR * g.imag()}; }

bool is_finite(std::complex<double> g) { return is_finite(g.real()) && is_finite(g.imag()); }

/// Places labels where they overlap nothing placed before, trying a few spots
/// around an anchor.
class LabelPlacer {
public:
    struct Box {
        double x0, y0, x1, y1;
        bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    };

    void reserve(Box b) { boxes_.push_back(b); }

    /// Writes `label` near (x, y), preferring the side away from the chart centre;
    /// false when every spot is taken.
    bool place(Svg& svg, double x, double y, const std::string& label, double size, std::string_view cls) {
        const double w = text_width(label, size), h = size;
        const double away_x = x >= kSmithX ? 1 : -1, away_y = y >= kSmithY ? 1 : -1;
        const std::array<Pixel, 6> offsets = {{{away_x * 8, away_y * 12},
                                               {away_x * 8, -away_y * 6},
                                               {-away_x * 8, away_y * 12},
                                               {-away_x * 8, -away_y * 6},
                                               {0, away_y * 16},
                                               {0, -away_y * 10}}};
        for (const Pixel& o : offsets) {
            const double left = o.x > 0 ? x + o.x : o.x < 0 ? x + o.x - w : x - w / 2;
            const double baseline = y + o.y + (o.y > 0 ? h * 0.4 : 0);
            const Box box{left - 1, baseline - h, left + w + 1, baseline + 3};
            if (box.x0 < 2 || box.x1 > kLegendLeft - 4 || box.y0 < 34 || box.y1 > kHeight - 2) continue;
            if (std::any_of(boxes_.begin(), boxes_.end(), [&](const Box& b) { return b.overlaps(box); }))
                continue;
            boxes_.push_back(box);
            // A white outline keeps the label legible where it crosses the trace.
            svg.text(left, baseline, label, size, "start",
                     "stroke=\"#ffffff\" stroke-width=\"3\" stroke-linejoin=\"round\" paint-order=\"stroke\" class=\"" +
                         std::string(cls) + "\"");
            return true;
        }
        return false;
    }

    static constexpr double kLegendLeft = 584;

private:
    std::vector<Box> boxes_;
};

void smith_grid(Svg& svg, LabelPlacer& labels) {
    const std::string grid = "fill=\"none\" stroke=\"" + std::string(kGridColour) + "\" stroke-width=\"0.8\"";
    svg.raw("<clipPath id=\"smith-clip\"><circle cx=\"" + coord(kSmithX) + "\" cy=\"" + coord(kSmithY) +
            "\" r=\"" + coord(kSmithR) + "\"/></clipPath>\n");
    svg.raw("<g clip-path=\"url(#smith-clip)\" class=\"grid\">\n");
    constexpr std::array<double, 5> kSteps = {0.2, 0.5, 1, 2, 5};
    for (const double r : kSteps)  // constant resistance: centre r/(1+r), radius 1/(1+r)
        svg.circle(kSmithX + kSmithR * r / (1 + r), kSmithY, kSmithR / (1 + r), grid);
    for (const double x : kSteps)  // constant reactance: centre (1, +-1/x), radius 1/x
        for (const double sign : {1.0, -1.0})
            svg.circle(kSmithX + kSmithR, kSmithY - sign * kSmithR / x, kSmithR / x, grid);
    svg.raw("</g>\n");
    svg.line(kSmithX - kSmithR, kSmithY, kSmithX + kSmithR, kSmithY, "#aaaaaa", 0.8);
    // SWR 2 on the reference: inside it most transmitters need no tuner.
    svg.circle(kSmithX, kSmithY, kSmithR / 3,
               "fill=\"none\" stroke=\"#888888\" stroke-width=\"0.9\" stroke-dasharray=\"4 3\" class=\"swr-circle\"");
    svg.text(kSmithX, kSmithY - kSmithR / 3 - 4, "SWR 2", 9, "middle", "class=\"grid-label\"");
    labels.reserve({kSmithX - 14, kSmithY - kSmithR / 3 - 13, kSmithX + 14, kSmithY - kSmithR / 3 - 1});
    svg.circle(kSmithX, kSmithY, kSmithR,
               "fill=\"none\" stroke=\"" + std::string(kFrameColour) + "\" stroke-width=\"1.2\" id=\"smith-rim\"");
    for (const double r : kSteps) {  // resistance labels just above the real axis
        const double gx = (r - 1) / (r + 1);
        const double at = kSmithX + kSmithR * gx + 2;
        svg.text(at, kSmithY - 3, trimmed_text(r, 1), 9, "start", "class=\"grid-label\"");
        labels.reserve({at, kSmithY - 12, at + 16, kSmithY});
    }
    svg.text(kSmithX - kSmithR - 4, kSmithY + 4, "0", 9, "end", "class=\"grid-label\"");
    svg.text(kSmithX + kSmithR + 4, kSmithY + 4, "\u221E", 10, "start", "class=\"grid-label\"");
    for (const double x : kSteps)  // reactance labels outside the rim
        for (const double sign : {1.0, -1.0}) {
            const std::complex<double> g = reflection(0, sign * x, 1);
            const double nx = kSmithX + (kSmithR + 13) * g.real(), ny = kSmithY - (kSmithR + 13) * g.imag();
            const std::string label = (sign > 0 ? "+j" : "\u2212j") + trimmed_text(x, 1);
            svg.text(nx, ny + 3.5, label, 9, "middle", "class=\"grid-label\"");
            const double half = text_width(label, 9) / 2;
            labels.reserve({nx - half, ny - 6, nx + half, ny + 6});
        }
}

/// Where the trace is at `mhz`, interpolated along the drawn straight segment that
/// spans it; NaN when no finite segment does.
std::complex<double> trace_at(const std::vector<PlotPoint>& points, const std::vector<std::complex<double>>& g,
                              double mhz) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const double f0 = points[i].mhz, f1 = points[i + 1].mhz;
        if (!(std::min(f0, f1) <= mhz && mhz <= std::max(f0, f1))) continue;
        if (!is_finite(g[i]) || !is_finite(g[i + 1])) continue;
        const double t = f1 == f0 ? 0 : (mhz - f0) / (f1 - f0);
        return g[i] + t * (g[i + 1] - g[i]);
    }
    if (points.size() == 1 && points[0].mhz == mhz) return g[0];
    return {std::nan(""), std::nan("")};
}

}  // namespace

std::string smith_chart_svg(const std::vector<PlotPoint>& all_points, double ref_ohm, std::string_view title,
                            const std::vector<MeasuredPlotPoint>& all_measured, std::string_view model) {
    Svg svg(title);
    const std::vector<PlotPoint> points = placeable(all_points);
    LabelPlacer labels;
    smith_grid(svg, labels);

    std::vector<std::complex<double>> g;
    g.reserve(points.size());
    for (const PlotPoint& p : points)
        g.push_back(reflection(p.coax_r_in_ohm, p.coax_x_in_ohm, ref_ohm));

    CurvePath trace;
    for (const auto& c : g) {
        const Pixel px = on_chart(c);
        trace.add(px.x, px.y);
    }
    svg.path(trace.finish(), kTraceColour, 1.5, "class=\"trace\"");
    for (const auto& [px, py] : trace.lone_points())
        svg.circle(px, py, 2.2, "fill=\"" + std::string(kTraceColour) + "\" class=\"trace\"");

    const std::vector<MeasuredPlotPoint> measured = placeable(all_measured);
    std::vector<std::pair<double, double>> measured_pixels;
    for (const MeasuredPlotPoint& m : measured) {
        const Pixel px = on_chart(reflection(m.r_ohm, m.x_ohm, ref_ohm));
        measured_pixels.emplace_back(px.x, px.y);
    }
    measured_trace(svg, measured_pixels, kMeasuredColour, "measured-trace", "smith-clip");

    Range mhz;
    for (const PlotPoint& p : points) mhz.take(p.mhz);

    // Inside each band the trace is drawn again, thicker, from edge to edge.
    struct Edge {
        Pixel at;
        const Band* band;
        bool low;
    };
    std::vector<Edge> edges;
    for (const Band& band : kBands) {
        if (mhz.empty() || band.high_mhz < mhz.lo || band.low_mhz > mhz.hi) continue;
        CurvePath in_band;
        const double lo = std::max(band.low_mhz, mhz.lo), hi = std::min(band.high_mhz, mhz.hi);
        const std::complex<double> first = trace_at(points, g, lo);
        if (is_finite(first)) in_band.add(on_chart(first).x, on_chart(first).y);
        for (std::size_t i = 0; i < points.size(); ++i)
            if (points[i].mhz > lo && points[i].mhz < hi) in_band.add(on_chart(g[i]).x, on_chart(g[i]).y);
        const std::complex<double> last = trace_at(points, g, hi);
        if (is_finite(last)) in_band.add(on_chart(last).x, on_chart(last).y);
        svg.path(in_band.finish(), kInBandColour, 3.2, "class=\"in-band\"");
        for (const double edge : {band.low_mhz, band.high_mhz}) {
            if (edge < mhz.lo || edge > mhz.hi) continue;  // the sweep starts or ends inside the band
            const std::complex<double> at = trace_at(points, g, edge);
            if (is_finite(at)) edges.push_back({on_chart(at), &band, edge == band.low_mhz});
        }
    }
    for (const Edge& e : edges) {
        svg.circle(e.at.x, e.at.y, 3.2,
                   "fill=\"#ffffff\" stroke=\"" + std::string(kInBandColour) + "\" stroke-width=\"1.5\" class=\"band-edge\"");
        labels.reserve({e.at.x - 4, e.at.y - 4, e.at.x + 4, e.at.y + 4});
    }
    std::size_t first = points.size(), last = points.size();
    for (std::size_t i = 0; i < points.size(); ++i)
        if (is_finite(g[i])) {
            if (first == points.size()) first = i;
            last = i;
        }
    if (first < points.size()) {
        const Pixel s = on_chart(g[first]), e = on_chart(g[last]);
        svg.circle(s.x, s.y, 5, "fill=\"" + std::string(kStartColour) + "\" class=\"start\"");
        if (last != first)
            svg.rect(e.x - 4.5, e.y - 4.5, 9, 9, "fill=\"" + std::string(kEndColour) + "\" class=\"end\"");
        labels.reserve({s.x - 6, s.y - 6, s.x + 6, s.y + 6});
        labels.reserve({e.x - 6, e.y - 6, e.x + 6, e.y + 6});
        labels.place(svg, s.x, s.y, "Start " + trimmed_text(points[first].mhz, 4) + " MHz", 11, "start-label");
        if (last != first)
            labels.place(svg, e.x, e.y, "End " + trimmed_text(points[last].mhz, 4) + " MHz", 11, "end-label");
    }
    for (const Edge& e : edges)
        if (e.low) labels.place(svg, e.at.x, e.at.y, std::string(e.band->name) + " m", 10, "band-label");

    // The key, right of the chart.
    constexpr double kx = LabelPlacer::kLegendLeft;
    double ky = 92;
    const auto row = [&](const std::string& text, double size = 11) {
        svg.text(kx + 26, ky, text, size, "start", "class=\"legend\"");
        ky += 22;
    };
    svg.text(kx, 70, "Coax input impedance", 12, "start", "font-weight=\"bold\" class=\"legend\"");
    svg.line(kx, ky - 4, kx + 20, ky - 4, kTraceColour, 2);
    row(measured.empty() ? "Sweep" : model.empty() ? "Model" : "Model: " + std::string(model));
    if (!measured.empty()) {
        svg.line(kx, ky - 4, kx + 20, ky - 4, kMeasuredColour, 1.4, kMeasuredDash);
        svg.circle(kx + 10, ky - 4, 2, "fill=\"" + std::string(kMeasuredColour) + "\"");
        row("Measured");
    }
    svg.line(kx, ky - 4, kx + 20, ky - 4, kInBandColour, 3.2);
    row("Inside an amateur band");
    svg.circle(kx + 10, ky - 4, 3.2, "fill=\"#ffffff\" stroke=\"" + std::string(kInBandColour) + "\" stroke-width=\"1.5\"");
    row("Band edge");
    svg.circle(kx + 10, ky - 4, 5, "fill=\"" + std::string(kStartColour) + "\"");
    row(first < points.size() ? "Start " + trimmed_text(points[first].mhz, 4) + " MHz" : "Start");
    svg.rect(kx + 5.5, ky - 8.5, 9, 9, "fill=\"" + std::string(kEndColour) + "\"");
    row(first < points.size() ? "End " + trimmed_text(points[last].mhz, 4) + " MHz" : "End");
    ky += 8;
    const bool ref_ok = is_finite(ref_ohm) && ref_ohm > 0;
    row(ref_ok ? "Normalised to " + trimmed_text(ref_ohm, 3) + " \u03A9" : "No valid reference impedance");
    row("Upper half: inductive", 10);
    row("Lower half: capacitive", 10);
    row("Circles: constant R, X", 10);
    row("Dashed: SWR 2", 10);
    return svg.finish();
}
