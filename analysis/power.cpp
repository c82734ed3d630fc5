#include "analysis/power.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Complex = std::complex<double>;

// The standing wave as forward and reflected waves: V(d) = A e^(gamma d) + B e^(-gamma d)
// and Zo I(d) = A e^(gamma d) - B e^(-gamma d), d metres from the load, for one ampere
// into the load. Their squared magnitudes need only real exponentials and a cosine:
// |A|^2 e^(2 alpha d) + |B|^2 e^(-2 alpha d) +- 2 Re(A B* e^(2j beta d)).
struct StandingWave {
    double alpha, beta;  // per metre
    double forward, reflected;  // |A|^2, |B|^2
    Complex cross;              // A B*

    double squared(double d, double sign) const {
        const Complex turn = std::polar(1.0, 2 * beta * d);
        return forward * std::exp(2 * alpha * d) + reflected * std::exp(-2 * alpha * d) +
               sign * 2 * (cross * turn).real();
    }
};

// The largest value of f on [from, to]: samples, then golden-section search between
// the neighbours of the best one.
struct Peak {
    double at, value;
};

template <class F>
Peak peak_on(const F& f, double from, double to) {
    constexpr int kSamples = 16;
    const double step = (to - from) / kSamples;
    Peak best{from, f(from)};
    for (int k = 1; k <= kSamples; ++k) {
        const double d = k == kSamples ? to : from + k * step;
        const double value = f(d);
        if (value > best.value) best = {d, value};
    }
    double lo = std::max(from, best.at - step), hi = std::min(to, best.at + step);
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
    double fa = f(a), fb = f(b);
    for (int k = 0; k < 40; ++k) {  // 0.618^40: 4e-9 of the bracket
        if (fa < fb) {
            lo = a, a = b, fa = fb;
            b = lo + ratio * (hi - lo), fb = f(b);
        } else {
            hi = b, b = a, fb = fa;
            a = hi - ratio * (hi - lo), fa = f(a);
        }
    }
    const Peak inner = fa > fb ? Peak{a, fa} : Peak{b, fb};
    return inner.value > best.value ? inner : best;
}

// |V(d)|^2 is a convex sum of growing and decaying exponentials plus a term periodic in
// half a wavelength; moving a point by one period toward the larger exponential never
// lowers it, so the largest value lies within half a wavelength of either end.
template <class F>
Peak line_peak(const F& f, double length_m, double beta) {
    const double period = beta > 0 ? std::numbers::pi / beta : length_m;
    if (!(period < length_m)) return peak_on(f, 0, length_m);
    const Peak near_load = peak_on(f, 0, period);
    const Peak near_input = peak_on(f, length_m - period, length_m);
    return near_input.value > near_load.value ? near_input : near_load;
}

LinePower line_power(double in_w, double efficiency_pct, const LineExtremes& extremes) {
    const double load_w = in_w * efficiency_pct / 100;
    return {in_w, load_w, in_w - load_w, extremes};
}

TunerPartPower tuner_part(double x) { return {std::isfinite(x), x, 0, 0}; }

// A coil's impedance carries its loss resistance X/Q; a capacitor is taken as lossless.
Complex element(double x, double coil_q) { return {x > 0 ? x / coil_q : 0, x}; }

}  // namespace

TunerPower tuner_power(const SystemState& s, double transmitter_w, double coil_q) {
    TunerPower flow;
    const Complex load{s.RIN3, s.XIN3};
    const Complex zs = element(s.XS, coil_q);
    flow.series = tuner_part(s.XS);
    flow.shunt = tuner_part(s.XP);
    const Complex zp = flow.shunt.present ? element(s.XP, coil_q) : Complex{};
    const double p = transmitter_w;
    if (s.SIDE == TunerOutcome::shunt_at_antenna) {
        const Complex node = flow.shunt.present ? zp * load / (zp + load) : load;
        const double i_in = std::sqrt(p / (zs + node).real());
        flow.series.i_rms = i_in;
        flow.series.v_rms = i_in * std::abs(zs);
        if (flow.shunt.present) {
            flow.shunt.v_rms = i_in * std::abs(node);
            flow.shunt.i_rms = flow.shunt.v_rms / std::abs(zp);
        }
    } else {
        const Complex branch = zs + load;
        const Complex admittance = 1.0 / branch + (flow.shunt.present ? 1.0 / zp : Complex{});
        const double v_in = std::sqrt(p / admittance.real());
        flow.series.i_rms = v_in / std::abs(branch);
        flow.series.v_rms = flow.series.i_rms * std::abs(zs);
        if (flow.shunt.present) {
            flow.shunt.v_rms = v_in;
            flow.shunt.i_rms = v_in / std::abs(zp);
        }
    }
    return flow;
}

LineExtremes line_extremes(Complex zo, double nepers, double radians, double length_m,
                           Complex load, double power_in_w) {
    const Complex a = (load + zo) / 2.0, b = (load - zo) / 2.0;
    const StandingWave wave{nepers / length_m, radians / length_m, std::norm(a), std::norm(b),
                            a * std::conj(b)};
    const Complex gl{nepers, radians};
    const Complex v_in = a * std::exp(gl) + b * std::exp(-gl);
    const Complex i_in = (a * std::exp(gl) - b * std::exp(-gl)) / zo;
    const double scale = std::sqrt(power_in_w / (v_in * std::conj(i_in)).real());
    const Peak v = line_peak([&](double d) { return wave.squared(d, +1); }, length_m, wave.beta);
    const Peak i = line_peak([&](double d) { return wave.squared(d, -1); }, length_m, wave.beta);
    return {std::sqrt(v.value) * scale, v.at, std::sqrt(i.value) * scale / std::abs(zo), i.at};
}

std::optional<PowerFlow> power_flow(const SystemState& s, double transmitter_w, double coil_q) {
    if (!matched(s.SIDE)) return std::nullopt;
    PowerFlow flow{};
    flow.transmitter_w = transmitter_w;
    const double coax_in = transmitter_w * s.E4 / 100;
    flow.tuner_lost_w = transmitter_w - coax_in;
    flow.coax = line_power(coax_in, s.E3,
                           line_extremes({s.RO3, s.XO3}, s.N3, s.A3, s.L3,
                                         Complex{s.RIN2, s.XIN2} / s.ZR, coax_in));
    const double twin_in = flow.coax.load_w;
    flow.twinline = line_power(twin_in, s.E2,
                               line_extremes({s.RO2, s.XO2}, s.N2, s.A2, s.L2,
                                             {s.RIN1, s.XIN1}, twin_in));
    flow.dipole_in_w = flow.twinline.load_w;
    flow.radiated_w = flow.dipole_in_w * s.E1 / 100;
    flow.dipole_lost_w = flow.dipole_in_w - flow.radiated_w;
    const TunerPower parts = tuner_power(s, transmitter_w, coil_q);
    flow.series = parts.series;
    flow.shunt = parts.shunt;
    return flow;
}
