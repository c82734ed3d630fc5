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
    constexpr double c2 = -1.0 / 2, c4 = 1.0 / 24, c6 = -1.0 / 720, c8 = 1.0 / 40320,
                     c10 = -1.0 / 3628800, c12 = 1.0 / 479001600;
    constexpr double s2 = -1.0 / 6, s4 = 1.0 / 120, s6 = -1.0 / 5040, s8 = 1.0 / 362880,
                     s10 = -1.0 / 39916800, s12 = 1.0 / 6227020800;
    const double p2 = phi * phi, p4 = p2 * p2, p8 = p4 * p4;
    // Estrin's grouping: the powers meet in three levels, not a chain of seven.
    const double c = (1 + c2 * p2) + p4 * (c4 + c6 * p2) + p8 * ((c8 + c10 * p2) + c12 * p4);
    const double s = phi * ((1 + s2 * p2) + p4 * (s4 + s6 * p2) + p8 * ((s8 + s10 * p2) + s12 * p4));
    return {c, s};
}

// e^u: a refinement's offsets keep u within alpha times half a sample step, on most
// lines far below 0.05, where ten terms of the series are exact to rounding.
double small_grow(double u) {
    if (!(std::abs(u) < 0.05)) return std::exp(u);
    constexpr double e3 = 1.0 / 6, e4 = 1.0 / 24, e5 = 1.0 / 120, e6 = 1.0 / 720, e7 = 1.0 / 5040,
                     e8 = 1.0 / 40320, e9 = 1.0 / 362880, e10 = 1.0 / 3628800;
    const double u2 = u * u, u4 = u2 * u2, u8 = u4 * u4;
    return ((1 + u) + u2 * (0.5 + e3 * u)) + u4 * ((e4 + e5 * u) + u2 * (e6 + e7 * u)) +
           u8 * ((e8 + e9 * u) + e10 * u2);
}

// A place on the line with its exponential e^(2 alpha d) and turn e^(2j beta d), from
// which places within half a sample step are reached by one exponential and a series.
struct Frame {
    double at, grow, shrink;  // shrink: 1 / grow
    Complex turn;
};

WaveSample wave_near(const StandingWave& w, const Frame& f, double offset) {
    const double factor = small_grow(2 * w.alpha * offset);
    return wave_at(w, f.grow * factor, f.shrink / factor, f.turn * small_turn(2 * w.beta * offset));
}

struct Peak {
    double at, value;
};

// Two peaks equal to within this part of their value and further apart than a sample
// step are one peak repeated (as a line without loss repeats it every half wavelength);
// the place given is then the one nearer the load.
constexpr double kTie = 1e-12;

// Evenly spaced samples of one stretch of line and the frames they were taken at.
constexpr int kSamples = 8;
static_assert(kSamples >= 8, "the series of small_turn holds to pi/8");

// Filled in place by sample_stretch: nothing in it is read before it is written.
struct Stretch {
    double step;
    std::array<Frame, kSamples + 1> frame;
    std::array<WaveSample, kSamples + 1> sample;
};

// What every stretch of one line shares: its sample step and the factors that move a
// frame by one step and by half a step.
struct Steps {
    double grow, half_grow, shrink, half_shrink;
    Complex turn, half_turn;
};

// Samples [from, to] into `s` from one end, stepping the exponentials and the turn by
// multiplication from their values there (`end`: at `to` when `backward`, else at
// `from`), so a stretch costs no exponential or turn of its own.
void sample_stretch(Stretch& s, const StandingWave& w, double from, double to, const Steps& steps,
                    const Frame& end, bool backward) {
    s.step = (to - from) / kSamples;
    double grow = end.grow, shrink = end.shrink;
    Complex turn = end.turn;
    const auto take = [&](int k) {
        s.frame[k] = {k == kSamples ? to : from + k * s.step, grow, shrink, turn};
        s.sample[k] = wave_at(w, grow, shrink, turn);
    };
    if (backward) {
        const Complex turn_step = std::conj(steps.turn);
        for (int k = kSamples; k > 0; --k) {
            take(k);
            grow *= steps.shrink, shrink *= steps.grow, turn *= turn_step;
        }
        take(0);
    } else {
        for (int k = 0; k < kSamples; ++k) {
            take(k);
            grow *= steps.grow, shrink *= steps.shrink, turn *= steps.turn;
        }
        take(kSamples);
    }
}

// A place inside one sample interval, as its offset from the interval's midpoint frame.
struct Knot {
    double x;
    WaveSample s;
};

// The search for the largest |V|^2 (Sign +1) or |Zo I|^2 (Sign -1) along one line, the
// best place found so far kept with the rule for equal peaks. The sign is the type's, so
// each quantity's search is compiled with its own sum or difference.
template <int Sign>
struct PeakSearch {
    static constexpr double sign = Sign;
    const StandingWave& w;
    double bend;  // no curvature of the quantity falls below -bend: 8 beta^2 |A B*|

    double apart;  // a sample step: peaks further apart are distinct
    Peak best;

    bool beats(double value, double at) const {
        if (value > best.value * (1 + kTie)) return true;
        if (!(value >= best.value * (1 - kTie))) return false;
        if (std::abs(at - best.at) > apart) return at < best.at;
        return value > best.value;
    }
    void offer(const Peak& p) {
        if (beats(p.value, p.at)) best = p;
    }
};

// The exponentials' part has a positive curvature that grows toward either end, so on
// [a, b] it is largest at an end; the cross term 2|A B*| cos(...) turns less than pi/4
// across an interval, so where it is positive at both ends it is least at one of them.
// Their difference bounds the curvature from above: below zero, the interval holds at
// most one maximum.
template <int Sign>
bool concave(const PeakSearch<Sign>& q, const Knot& a, const Knot& b) {
    const double least_cross = std::min(q.sign * a.s.cross, q.sign * b.s.cross);
    if (!(least_cross > 0)) return false;
    return std::max(a.s.common_curve, b.s.common_curve) < 4 * q.w.beta * q.w.beta * least_cross;
}

// The one maximum of a concave interval [a, b] whose slope falls through zero:
// Newton's steps on the slope from where the slope's chord crosses zero, kept inside
// the bracket by halving it whenever a step would leave it. The wave is close to a
// cosine there, so two or three steps reach it; the last step's value comes from the quadratic through the last place evaluated.
template <int Sign>
Peak refine(const PeakSearch<Sign>& q, const Frame& mid, const Knot& a, const Knot& b) {
    double lo = a.x, hi = b.x;
    const double tolerance = 1e-6 * (hi - lo);
    // The first place where the slope, taken as straight between the ends, is zero.
    const double slope_a = a.s.slope(q.sign), slope_b = b.s.slope(q.sign);
    double x = lo + (hi - lo) * (slope_a / (slope_a - slope_b));
    if (!(x > lo && x < hi)) x = (lo + hi) / 2;
    for (int n = 0; n < 60; ++n) {
        const WaveSample s = wave_near(q.w, mid, x);
        const double slope = s.slope(q.sign), curve = s.curve(q.sign);
        if (slope == 0) return {mid.at + x, s.value(q.sign)};
        (slope > 0 ? lo : hi) = x;
        const double newton = x - slope / curve;
        if (curve < 0 && newton > lo && newton < hi) {
            if (std::abs(newton - x) <= tolerance)
                return {mid.at + newton, s.value(q.sign) - slope * slope / (2 * curve)};
            x = newton;
        } else {
            x = (lo + hi) / 2;
        }
    }
    return {mid.at + x, wave_near(q.w, mid, x).value(q.sign)};
}

// Every maximum of [a, b] that could beat the best so far (its ends are already
// offered). Since the curvature never falls below -bend, nothing in the interval rises
// more than bend (b - a)^2 / 8 above its higher end; an interval that cannot beat the
// best is left, a concave one holds its one maximum or none, any other is halved.
template <int Sign>
void search_interval(PeakSearch<Sign>& q, const Frame& mid, const Knot& a, const Knot& b, int depth) {
    const double top = std::max(a.s.value(q.sign), b.s.value(q.sign));
    const double rise = q.bend * (b.x - a.x) * (b.x - a.x) / 8;
    if (!(top + rise > q.best.value * (1 - kTie))) return;
    if (concave(q, a, b)) {
        const double slope_a = a.s.slope(q.sign), slope_b = b.s.slope(q.sign);
        if (!(slope_a > 0 && slope_b < 0)) return;
        // A concave stretch lies below its end tangents, so below where they meet.
        const double meet = (b.s.value(q.sign) - a.s.value(q.sign) - slope_b * (b.x - a.x)) /
                            (slope_a - slope_b);
        if (!(a.s.value(q.sign) + slope_a * meet > q.best.value * (1 - kTie))) return;
        q.offer(refine(q, mid, a, b));
        return;
    }
    if (rise <= kTie * top || depth == 40) return;
    const Knot m{(a.x + b.x) / 2, wave_near(q.w, mid, (a.x + b.x) / 2)};
    q.offer({mid.at + m.x, m.s.value(q.sign)});
    search_interval(q, mid, a, m, depth + 1);
    search_interval(q, mid, m, b, depth + 1);
}

template <int Sign>
void search_stretch(PeakSearch<Sign>& q, const Stretch& st, const Steps& steps) {
    const double rise = q.bend * st.step * st.step / 8;
    for (int k = 0; k < kSamples; ++k) {
        const double top = std::max(st.sample[k].value(q.sign), st.sample[k + 1].value(q.sign));
        if (!(top + rise > q.best.value * (1 - kTie))) continue;  // as search_interval would
        const Frame mid{(st.frame[k].at + st.frame[k + 1].at) / 2, st.frame[k].grow * steps.half_grow,
                        st.frame[k].shrink * steps.half_shrink, st.frame[k].turn * steps.half_turn};
        search_interval(q, mid, {st.frame[k].at - mid.at, st.sample[k]},
                        {st.frame[k + 1].at - mid.at, st.sample[k + 1]}, 0);
    }
}

// The largest value of one quantity over the stretches: their samples first, so that
// the intervals are measured against the best of them, then every interval that might
// hold more. `bend`: 8 beta^2 |A B*|, the same for both quantities.
template <int Sign>
Peak line_peak(const StandingWave& w, double bend, const Stretch* stretches, int count, const Steps& steps) {
    constexpr double sign = Sign;
    PeakSearch<Sign> q{w, bend, stretches[0].step, {stretches[0].frame[0].at, stretches[0].sample[0].value(sign)}};
    int best_stretch = 0;
    for (int n = 0; n < count; ++n)
        for (int k = 0; k <= kSamples; ++k)
            if (stretches[n].sample[k].value(sign) > q.best.value)
                q.best = {stretches[n].frame[k].at, stretches[n].sample[k].value(sign)}, best_stretch = n;
    // A sample nearer the load that equals the best one is the same peak repeated.
    if (best_stretch == 1)
        for (int k = 0; k <= kSamples; ++k) q.offer({stretches[0].frame[k].at, stretches[0].sample[k].value(sign)});
    // The stretch of the best sample first: its peak then prunes the other's intervals.
    search_stretch(q, stretches[best_stretch], steps);
    if (count > 1) search_stretch(q, stretches[1 - best_stretch], steps);
    return q.best;
}

// |V(d)|^2 is a convex sum of growing and decaying exponentials plus a term periodic in
// half a wavelength; of a point and the two a period either side of it, the middle one
// is never the largest, so the largest value lies within half a wavelength of either end.
// `input_end` is the frame of the line's input, e^(2 gamma length) as grow and turn.
std::pair<Peak, Peak> line_peaks(const StandingWave& w, double length_m, const Frame& input_end) {
    const double period = w.beta > 0 ? std::numbers::pi / w.beta : length_m;
    const double width = period < length_m ? period : length_m;
    const double step = width / kSamples;
    const double half_grow = std::exp(w.alpha * step);
    const Complex half_turn = std::polar(1.0, w.beta * step);
    const Steps steps{half_grow * half_grow, half_grow, 1 / (half_grow * half_grow), 1 / half_grow,
                      half_turn * half_turn, half_turn};
    std::array<Stretch, 2> stretches;
    sample_stretch(stretches[0], w, 0, width, steps, {0, 1, 1, 1}, false);
    int count = 1;
    if (width < length_m) sample_stretch(stretches[count++], w, length_m - width, length_m, steps, input_end, true);
    const double bend = 8 * w.beta * w.beta * std::abs(w.cross);
    return {line_peak<+1>(w, bend, stretches.data(), count, steps),
            line_peak<-1>(w, bend, stretches.data(), count, steps)};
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
    const auto [v, i] = line_peaks(wave, length_m, {length_m, grow, 1 / grow, rise * rise / grow});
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
