#include "export/plot_axes.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace plot {

double nice_step(double span, int count) {
    const double raw = span / count;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / magnitude;
    // The nearest of the three, so the count stays close to the one asked for.
    return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * magnitude;
}

int step_decimals(double step) {
    if (!(step > 0 && step < INFINITY)) return 0;
    return static_cast<int>(std::clamp(-std::floor(std::log10(step) + 1e-9), 0.0, 12.0));
}

double frequency_step(double lo, double hi, double pixels) {
    double step = nice_step(hi - lo, 60);
    for (int i = 0; i < 60; ++i) {
        const int decimals = step_decimals(step);
        const double widest = std::max(text_width(fixed_text(lo, decimals), 11), text_width(fixed_text(hi, decimals), 11));
        if (pixels * step / (hi - lo) >= std::max(50.0, 1.6 * widest)) break;
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        step *= mantissa < 1.5 ? 2 : mantissa < 3.5 ? 2.5 : 2;
    }
    return step;
}

std::vector<Tick> linear_ticks(double lo, double hi, double step) {
    std::vector<Tick> ticks;
    const int decimals = step_decimals(step);
    for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9 && ticks.size() < 200; ++k)
        ticks.push_back({k * step, fixed_text(k * step, decimals)});
    return ticks;
}

std::vector<Tick> swr_ticks(double top) {
    std::vector<Tick> ticks;
    for (double decade = 1; decade <= top; decade *= 10)
        for (const double m : {1.0, 1.5, 2.0, 3.0, 5.0})
            if (m * decade <= top * (1 + 1e-9)) ticks.push_back({m * decade, trimmed_text(m * decade, 1)});
    return ticks;
}

double swr_top(double largest) {
    for (double decade = 1; decade <= 1000; decade *= 10)
        for (const double m : {1.0, 1.5, 2.0, 3.0, 5.0})
            if (m * decade >= 3 && m * decade >= largest) return m * decade;
    return 1000;
}

std::vector<PlotPoint> placeable(const std::vector<PlotPoint>& points) {
    std::vector<PlotPoint> kept;
    kept.reserve(points.size());
    std::copy_if(points.begin(), points.end(), std::back_inserter(kept),
                 [](const PlotPoint& p) { return is_finite(p.mhz) && std::abs(p.mhz) <= 1e6; });
    return kept;
}

}  // namespace plot
