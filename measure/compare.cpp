#include "measure/compare.h"

#include <algorithm>
#include <cmath>

std::vector<std::complex<double>> model_impedances(const SystemState& inputs, const Measurement& m,
                                                   const EvaluationSettings& settings) {
    std::vector<std::complex<double>> z;
    z.reserve(m.points.size());
    for (const MeasuredPoint& p : m.points) {
        const SystemState s = evaluate_to_coax_input(inputs, p.mhz, settings);
        z.emplace_back(s.RIN3, s.XIN3);
    }
    return z;
}

double rms_delta_gamma(const Measurement& m, const std::vector<std::complex<double>>& model,
                       double ref_ohm) {
    double sum = 0;
    for (std::size_t i = 0; i < m.points.size(); ++i)
        sum += std::norm(reflection_of(m.points[i].z_ohm, ref_ohm) - reflection_of(model[i], ref_ohm));
    return std::sqrt(sum / static_cast<double>(m.points.size()));
}

std::vector<double> swr_minima(const std::vector<double>& mhz, const std::vector<double>& swr) {
    std::vector<double> found;
    for (std::size_t i = 1; i + 1 < swr.size(); ++i) {
        if (!(swr[i] < swr[i - 1] && swr[i] <= swr[i + 1])) continue;
        // The vertex of the parabola through the three points, kept between them.
        const double x0 = mhz[i - 1], x1 = mhz[i], x2 = mhz[i + 1];
        const double y0 = swr[i - 1], y1 = swr[i], y2 = swr[i + 1];
        const double d = (x0 - x1) * (x0 - x2) * (x1 - x2);
        const double a = (x2 * (y1 - y0) + x1 * (y0 - y2) + x0 * (y2 - y1)) / d;
        const double b = (x2 * x2 * (y0 - y1) + x1 * x1 * (y2 - y0) + x0 * x0 * (y1 - y2)) / d;
        const double vertex = a > 0 ? -b / (2 * a) : x1;
        found.push_back(std::isfinite(vertex) ? std::clamp(vertex, x0, x2) : x1);
    }
    return found;
}

std::vector<double> reactance_zeros(const std::vector<double>& mhz, const std::vector<double>& x) {
    std::vector<double> found;
    for (std::size_t i = 1; i < x.size(); ++i) {
        const double x0 = x[i - 1], x1 = x[i];
        if (!std::isfinite(x0) || !std::isfinite(x1)) continue;
        if (x1 == 0 && x0 != 0) found.push_back(mhz[i]);
        if ((x0 < 0 && x1 > 0) || (x0 > 0 && x1 < 0))
            found.push_back(mhz[i - 1] + (mhz[i] - mhz[i - 1]) * x0 / (x0 - x1));
    }
    return found;
}

namespace {

/// The first index of the value nearest `v` in `list`, which is in rising order; the
/// lower of two equally near. A binary search, so pairing is n log n.
std::size_t nearest(const std::vector<double>& list, double v) {
    const auto above = std::lower_bound(list.begin(), list.end(), v);
    if (above == list.begin()) return 0;
    const auto below = std::lower_bound(list.begin(), above, *(above - 1));  // the first of its value
    if (above == list.end() || v - *below <= *above - v) return static_cast<std::size_t>(below - list.begin());
    return static_cast<std::size_t>(above - list.begin());
}

}  // namespace

std::vector<PairedFrequency> paired(const std::vector<double>& measured, const std::vector<double>& model) {
    std::vector<PairedFrequency> out;
    std::vector<bool> model_used(model.size(), false);
    for (std::size_t i = 0; i < measured.size(); ++i) {
        PairedFrequency p{measured[i], std::nullopt};
        if (!model.empty()) {
            const std::size_t k = nearest(model, measured[i]);
            if (nearest(measured, model[k]) == i) {
                p.model_mhz = model[k];
                model_used[k] = true;
            }
        }
        out.push_back(p);
    }
    for (std::size_t k = 0; k < model.size(); ++k)
        if (!model_used[k]) out.push_back({std::nullopt, model[k]});
    const auto at = [](const PairedFrequency& p) { return p.measured_mhz ? *p.measured_mhz : *p.model_mhz; };
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return at(a) < at(b); });
    return out;
}

Comparison compare(const Measurement& m, const std::vector<std::complex<double>>& model, double ref_ohm) {
    Comparison c;
    std::vector<double> mhz, measured_swr, model_swr, measured_x, model_x;
    for (std::size_t i = 0; i < m.points.size(); ++i) {
        const MeasuredPoint& p = m.points[i];
        const ComparedPoint point{p.mhz,
                                  p.z_ohm,
                                  model[i],
                                  shack_match(p.z_ohm, ref_ohm),
                                  shack_match(model[i], ref_ohm),
                                  std::abs(reflection_of(p.z_ohm, ref_ohm) - reflection_of(model[i], ref_ohm))};
        c.points.push_back(point);
        mhz.push_back(p.mhz);
        measured_swr.push_back(point.measured_match.swr);
        model_swr.push_back(point.model_match.swr);
        measured_x.push_back(p.z_ohm.imag());
        model_x.push_back(model[i].imag());
    }
    c.rms_delta_gamma = rms_delta_gamma(m, model, ref_ohm);
    c.swr_minima = paired(swr_minima(mhz, measured_swr), swr_minima(mhz, model_swr));
    c.reactance_zeros = paired(reactance_zeros(mhz, measured_x), reactance_zeros(mhz, model_x));
    return c;
}
