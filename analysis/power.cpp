#include "analysis/power.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

using Complex = std::complex<double>;

// Phasors at distance d from the load of a line with propagation gamma per metre, for
// one ampere into the load.
struct Phasors {
    Complex v, i;
};

Phasors along(Complex zo, Complex gamma, Complex load, double d) {
    const Complex ch = std::cosh(gamma * d), sh = std::sinh(gamma * d);
    return {load * ch + zo * sh, ch + load / zo * sh};
}

// The largest value of f on [from, to]: dense samples, then golden-section search
// between the neighbours of the best one.
struct Peak {
    double at, value;
};

Peak peak_on(const std::function<double(double)>& f, double from, double to) {
    constexpr int kSamples = 64;
    const double step = (to - from) / kSamples;
    Peak best{from, f(from)};
    for (int k = 1; k <= kSamples; ++k) {
        const double d = k == kSamples ? to : from + k * step;
        const double value = f(d);
        if (value > best.value) best = {d, value};
    }
    double lo = std::max(from, best.at - step), hi = std::min(to, best.at + step);
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    for (int k = 0; k < 80 && hi - lo > 1e-12 * (1 + std::fabs(hi)); ++k) {
        const double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
        if (f(a) < f(b)) lo = a; else hi = b;
    }
    const double mid = (lo + hi) / 2, value = f(mid);
    return value > best.value ? Peak{mid, value} : best;
}

// |V(d)|^2 is a convex sum of growing and decaying exponentials plus a term periodic in
// half a wavelength; moving a point by one period toward the larger exponential never
// lowers it, so the largest value lies within half a wavelength of either end.
Peak line_peak(const std::function<double(double)>& f, double length_m, double radians) {
    const double period = radians > 0 ? std::numbers::pi * length_m / radians : length_m;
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
    if (s.SIDE.find("Antenna") != std::string::npos) {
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
    const Complex gamma = Complex{nepers, radians} / length_m;
    const Phasors in = along(zo, gamma, load, length_m);
    const double scale = std::sqrt(power_in_w / (in.v * std::conj(in.i)).real());
    const Peak v = line_peak([&](double d) { return std::abs(along(zo, gamma, load, d).v); },
                             length_m, radians);
    const Peak i = line_peak([&](double d) { return std::abs(along(zo, gamma, load, d).i); },
                             length_m, radians);
    return {v.value * scale, v.at, i.value * scale, i.at};
}

std::optional<PowerFlow> power_flow(const SystemState& s, double transmitter_w, double coil_q) {
    if (s.SIDE.find("Antenna") == std::string::npos && s.SIDE.find("Xmitter") == std::string::npos)
        return std::nullopt;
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
