#pragma once
// Axes of the plots: a value range onto pixels, tick steps of 1, 2 and 5, their labels,
// and the span of the values a plot must show.

#include <string>
#include <vector>

#include "export/plots.h"
#include "export/svg_document.h"

namespace plot {

/// A value range onto a pixel range, linear or logarithmic (log: values <= 0 map to
/// NaN, which the curves treat as a gap).
struct Scale {
    double lo, hi, p_lo, p_hi;
    bool log = false;
    double operator()(double v) const {
        const double a = log ? std::log10(lo) : lo;
        const double b = log ? std::log10(hi) : hi;
        const double t = log ? (v > 0 ? std::log10(v) : std::nan("")) : v;
        return p_lo + (t - a) / (b - a) * (p_hi - p_lo);
    }
};

/// A step of 1, 2 or 5 times a power of ten giving about `count` intervals over `span`.
double nice_step(double span, int count);

/// Decimal places a tick label at multiples of `step` needs.
int step_decimals(double step);

struct Tick {
    double value;
    std::string label;
};

/// The frequency axis step: the finest 1-2-5 step whose labels stand well apart.
double frequency_step(double lo, double hi, double pixels);

/// Multiples of `step` from `lo` to `hi`, labelled with the places the step needs.
std::vector<Tick> linear_ticks(double lo, double hi, double step);

/// 1, 1.5, 2, 3, 5, 10, 15, 20 ... as far as `top`.
std::vector<Tick> swr_ticks(double top);

/// The top of the SWR axis: the first tick value at or above the largest SWR,
/// between 3 (a flat, well-matched line still gets room) and 1000 (above that, the
/// curve leaves the top of the panel).
double swr_top(double largest);

struct Range {
    double lo = INFINITY, hi = -INFINITY;
    /// Values past a billion would only squash the axis to nothing: they are drawn
    /// (clipped at the panel's edge) but do not stretch it.
    void take(double v) {
        if (!is_finite(v) || std::abs(v) > 1e9) return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool empty() const { return lo > hi; }
};

/// The points that have a frequency a radio uses: one without cannot be placed, so
/// it is left out rather than breaking the curves.
std::vector<PlotPoint> placeable(const std::vector<PlotPoint>& points);

}  // namespace plot
