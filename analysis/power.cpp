#include "analysis/power.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <numbers>

namespace {

using Complex = std::complex<double>;

// The standing wave as forward and reflected waves: V(d) = A e^(gamma d) + B e^(-gamma d)
// and Zo I(d) = A e^(gamma d) - B e^(-gamma d), d metres from the load, for one ampere
// into the load. Their squared magnitudes need only real exponentials and a turn:
// |A|^2 e^(2 alpha d) + |B|^2 e^(-2 alpha d) +- 2 Re(A B* e^(2j beta d)); the voltage
// takes the plus sign, the current the minus, so one sample serves both.
struct StandingWave {
    double alpha, beta;         // per metre
    double forward, reflected;  // |A|^2, |B|^2
    Complex cross;              // A B*
};

// The parts of |V|^2 and |Zo I|^2 at one place and their slopes along the line.
struct WaveSample {
    double common, cross;              // |V|^2 = common + cross, |Zo I|^2 = common - cross
    double common_slope, cross_slope;  // d/dd of each
    double common_curve, cross_curve;  // d2/dd2 of each

    double value(double sign) const { return common + sign * cross; }
    double slope(double sign) const { return common_slope + sign * cross_slope; }
    double curve(double sign) const { return common_curve + sign * cross_curve; }
};

// `grow` is e^(2 alpha d), `shrink` its inverse, `turn` e^(2j beta d).
WaveSample wave_at(const StandingWave& w, double grow, double shrink, Complex turn) {
    const double f = w.forward * grow, r = w.reflected * shrink;
    const Complex ct = w.cross * turn;
    return {f + r,
            2 * ct.real(),
            2 * w.alpha * (f - r),
            -4 * w.beta * ct.imag(),
            4 * w.alpha * w.alpha * (f + r),
            -8 * w.beta * w.beta * ct.real()};
}

// e^(j phi) for |phi| up to pi/8, by its Taylor series to the 13th power (the next
// term is below 3e-17): a refinement's places lie within half a sample step of their
// midpoint, where the turn is never more than pi / kSamples from the midpoint's.
Complex small_turn(double phi) {
    const double p2 = phi * phi;
    const double c =
        1 + p2 * (-1.0 / 2 + p2 * (1.0 / 24 + p2 * (-1.0 / 720 + p2 * (1.0 / 40320 +
        p2 * (-1.0 / 3628800 + p2 * (1.0 / 479001600))))));
    const double s =
        phi * (1 + p2 * (-1.0 / 6 + p2 * (1.0 / 120 + p2 * (-1.0 / 5040 + p2 * (1.0 / 362880 +
        p2 * (-1.0 / 39916800 + p2 * (1.0 / 6227020800)))))));
    return {c, s};
}

// e^u: a refinement's offsets keep u within alpha times half a sample step, on most
// lines far below 0.05, where ten terms of the series are exact to rounding.
double small_grow(double u) {
    if (!(std::abs(u) < 0.05)) return std::exp(u);
    return 1 + u * (1 + u * (1.0 / 2 + u * (1.0 / 6 + u * (1.0 / 24 + u * (1.0 / 120 +
           u * (1.0 / 720 + u * (1.0 / 5040 + u * (1.0 / 40320 + u * (1.0 / 362880 +
           u * (1.0 / 3628800))))))))));
}

// A place on the line with its exponential e^(2 alpha d) and turn e^(2j beta d), from
// which places within half a sample step are reached by one exponential and a series.
struct Frame {
    double at, grow;
    Complex turn;
};

WaveSample wave_near(const StandingWave& w, const Frame& f, double offset) {
    const double grow = f.grow * small_grow(2 * w.alpha * offset);
    return wave_at(w, grow, 1 / grow, f.turn * small_turn(2 * w.beta * offset));
}

struct Peak {
    double at, value;
};

// Evenly spaced samples of one stretch of line: where the voltage's and the current's
// best samples lie, the slopes on either side of them, and the frames of the samples.
constexpr int kSamples = 8;
static_assert(kSamples >= 8, "the series of small_turn holds to pi/8");

struct Stretch {
    double step = 0;
    std::array<Frame, kSamples + 1> frame{};
    std::array<double, kSamples + 1> v_slope{}, i_slope{};
    int v_best = 0, i_best = 0;
    double v_value = 0, i_value = 0;
};

// What every stretch of one line shares: its sample step and the factors that move a
// frame by one step and by half a step.
struct Steps {
    double grow, half_grow;
    Complex turn, half_turn;
};

// Samples [from, to] from one end, stepping the exponentials and the turn by
// multiplication from their values there (`end`: at `to` when `backward`, else at
// `from`), so a stretch costs no exponential or turn of its own.
Stretch sample_stretch(const StandingWave& w, double from, double to, const Steps& steps,
                       const Frame& end, bool backward) {
    Stretch s;
    s.step = (to - from) / kSamples;
    double grow = end.grow;
    const double grow_step = backward ? 1 / steps.grow : steps.grow;
    const Complex turn_step = backward ? std::conj(steps.turn) : steps.turn;
    Complex turn = end.turn;
    for (int n = 0; n <= kSamples; ++n) {
        const int k = backward ? kSamples - n : n;
        s.frame[k] = {k == kSamples ? to : from + k * s.step, grow, turn};
        grow *= grow_step, turn *= turn_step;
    }
    for (int k = 0; k <= kSamples; ++k) {
        const Frame& f = s.frame[k];
        const WaveSample x = wave_at(w, f.grow, 1 / f.grow, f.turn);
        s.v_slope[k] = x.slope(+1), s.i_slope[k] = x.slope(-1);
        if (k == 0 || x.value(+1) > s.v_value) s.v_best = k, s.v_value = x.value(+1);
        if (k == 0 || x.value(-1) > s.i_value) s.i_best = k, s.i_value = x.value(-1);
    }
    return s;
}

// The maximum between sample k and k + 1, across which the slope falls through zero:
// Newton's steps on the slope from their midpoint, kept inside the bracket by halving
// it whenever a step would leave it. The peak lies within half a step of the
// midpoint, where the wave is close to a cosine, so three or four steps reach it; the
// last step's value comes from the quadratic through the last place evaluated.
Peak refine(const StandingWave& w, const Stretch& st, int k, const Steps& steps, double sign) {
    const Frame mid{(st.frame[k].at + st.frame[k + 1].at) / 2, st.frame[k].grow * steps.half_grow,
                    st.frame[k].turn * steps.half_turn};
    double lo = st.frame[k].at - mid.at, hi = st.frame[k + 1].at - mid.at;
    const double tolerance = 1e-6 * (hi - lo);
    double x = 0;
    for (int n = 0; n < 60; ++n) {
        const WaveSample s = wave_near(w, mid, x);
        const double slope = s.slope(sign), curve = s.curve(sign);
        if (slope == 0) return {mid.at + x, s.value(sign)};
        (slope > 0 ? lo : hi) = x;
        const double newton = x - slope / curve;
        if (curve < 0 && newton > lo && newton < hi) {
            if (std::abs(newton - x) <= tolerance)
                return {mid.at + newton, s.value(sign) - slope * slope / (2 * curve)};
            x = newton;
        } else {
            x = (lo + hi) / 2;
        }
    }
    return {mid.at + x, wave_near(w, mid, x).value(sign)};
}

// The best sample of a stretch, refined where the slope changes sign beside it; a best
// sample at the stretch's end with the slope running on stays where it is.
Peak stretch_peak(const StandingWave& w, const Stretch& s, const Steps& steps, double sign) {
    const int k = sign > 0 ? s.v_best : s.i_best;
    const auto& slope = sign > 0 ? s.v_slope : s.i_slope;
    const Peak sampled{s.frame[k].at, sign > 0 ? s.v_value : s.i_value};
    Peak refined = sampled;
    if (slope[k] > 0 && k < kSamples && slope[k + 1] < 0)
        refined = refine(w, s, k, steps, sign);
    else if (slope[k] < 0 && k > 0 && slope[k - 1] > 0)
        refined = refine(w, s, k - 1, steps, sign);
    return refined.value > sampled.value ? refined : sampled;
}

// How far the peak of a stretch may rise above its best sample, at most. The peak lies
// within half a step of a sample. There the cross term 2|A B*| cos(...), whose phase
// moves 2 pi / kSamples a step, is at most 1 - cos(pi / kSamples) of its amplitude
// below the peak's, and each exponential differs from the peak's by at most a factor
// e^(alpha step). A stretch whose best sample lies further below the other stretch's
// peak cannot hold the line's peak and is not refined.
double sampling_margin(const StandingWave& w, double largest, const Steps& steps) {
    return 2 * std::abs(w.cross) * (1 - std::cos(std::numbers::pi / kSamples)) +
           largest * (steps.half_grow - 1) + 1e-12 * largest;
}

// |V(d)|^2 is a convex sum of growing and decaying exponentials plus a term periodic in
// half a wavelength; moving a point by one period toward the larger exponential never
// lowers it, so the largest value lies within half a wavelength of either end.
// `input_end` is the frame of the line's input, e^(2 gamma length) as grow and turn.
std::pair<Peak, Peak> line_peaks(const StandingWave& w, double length_m, const Frame& input_end) {
    const double period = w.beta > 0 ? std::numbers::pi / w.beta : length_m;
    const double width = period < length_m ? period : length_m;
    const double step = width / kSamples;
    const double half_grow = std::exp(w.alpha * step);
    const Complex half_turn = std::polar(1.0, w.beta * step);
    const Steps steps{half_grow * half_grow, half_grow, half_turn * half_turn, half_turn};
    const Stretch near_load = sample_stretch(w, 0, width, steps, {0, 1, 1}, false);
    if (!(width < length_m))
        return {stretch_peak(w, near_load, steps, +1), stretch_peak(w, near_load, steps, -1)};
    const Stretch near_input =
        sample_stretch(w, length_m - width, length_m, steps, input_end, true);
    const double largest = w.forward * input_end.grow + w.reflected;
    const double margin = sampling_margin(w, largest, steps);
    // The stretch with the better sample first; the other only if it might beat it.
    const auto best = [&](double sign, double load_value, double input_value) {
        const bool input_first = input_value > load_value;
        const Stretch& first = input_first ? near_input : near_load;
        const Stretch& second = input_first ? near_load : near_input;
        const Peak one = stretch_peak(w, first, steps, sign);
        if (std::min(load_value, input_value) + margin < one.value) return one;
        const Peak two = stretch_peak(w, second, steps, sign);
        // Equal peaks: the one nearer the load, as the samples' order would have it.
        if (two.value == one.value) return input_first ? two : one;
        return two.value > one.value ? two : one;
    };
    return {best(+1, near_load.v_value, near_input.v_value),
            best(-1, near_load.i_value, near_input.i_value)};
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
    const Complex rise = std::exp(gl), fall = 1.0 / rise;
    const Complex v_in = a * rise + b * fall;
    const Complex i_in = (a * rise - b * fall) / zo;
    const double scale = std::sqrt(power_in_w / (v_in * std::conj(i_in)).real());
    const double grow = std::norm(rise);
    const auto [v, i] = line_peaks(wave, length_m, {length_m, grow, rise * rise / grow});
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
