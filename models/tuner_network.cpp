#include "models/tuner_network.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

using Complex = std::complex<double>;

constexpr double kR0 = 50;  // the transmitter's load, ohms
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct NetworkName {
    TunerNetwork network;
    std::string_view name;
};
constexpr NetworkName kNetworkNames[] = {{TunerNetwork::any_l, "any-l"}, {TunerNetwork::lc, "lc"},
                                         {TunerNetwork::cl, "cl"},       {TunerNetwork::t, "t"},
                                         {TunerNetwork::pi, "pi"}};

/// Loss per ohm of reactance of each kind of part.
struct PartLosses {
    double coil, capacitor;  // 1/Q, 0 for a lossless part
    double of(double x) const { return x >= 0 ? coil : capacitor; }
};

// a / b without the library's care for infinite parts (a tenth of its cost): the
// values here are finite, and one that is not still ends as NaN, which every check
// refuses.
Complex quotient(Complex a, Complex b) {
    const double d = b.real() * b.real() + b.imag() * b.imag();
    return {(a.real() * b.real() + a.imag() * b.imag()) / d, (a.imag() * b.real() - a.real() * b.imag()) / d};
}
Complex inverse(Complex b) { return quotient(1.0, b); }

Complex impedance(double x, const PartLosses& eps) { return {std::fabs(x) * eps.of(x), x}; }

// ---- The L-network on a load, lossy, of one kind of series part --------------------

enum class ShuntEnd { transmitter, antenna };

struct LDesign {
    bool ok = false;
    double xs = kNaN, xp = kNaN;
};

// Secant steps on g(u) = 0 from u, u keeping its sign; false when they do not settle.
// The lossless start is close, so a few steps suffice and each costs one g.
template <class G>
bool settle(const G& g, double& u, double tolerance) {
    const double sign = u >= 0 ? 1 : -1;
    double before = u * (1 + 1e-6), g_before = g(before);
    for (int k = 0; k < 60; ++k) {
        const double value = g(u);
        if (!std::isfinite(value)) return false;
        if (std::fabs(value) < tolerance) return true;
        const double slope = (value - g_before) / (u - before);
        if (!(std::fabs(slope) > 0) || !std::isfinite(slope)) return false;
        double next = u - value / slope;
        if (!(next * sign > 0)) next = u / 2;  // kept on its own side of zero
        const bool still = std::fabs(next - u) <= 1e-11 * std::fabs(u);  // settled past any need
        before = u, g_before = value, u = next;
        if (still) break;
    }
    return std::fabs(g(u)) < 1e4 * tolerance;
}

// Residual of the lossy part that must take the rest: its resistance must be its
// reactance's |x|/Q exactly.
double residual(Complex needed, const PartLosses& eps) {
    return needed.real() - std::fabs(needed.imag()) * eps.of(needed.imag());
}

// The lossy design has up to two roots, one near each lossless one; both are tried,
// since near a resistance of 50 ohms the parts' own loss can give the same kinds of
// part on both.
using LDesigns = std::array<LDesign, 2>;

// tx - shunt - series - load: the series part's reactance is the unknown.
LDesigns shunt_at_transmitter(Complex zl, bool series_coil, const PartLosses& eps) {
    LDesigns out{};
    const double rl = zl.real(), xl = zl.imag();
    if (!(rl > 0) || !(rl < kR0)) return out;
    const double root = std::sqrt(rl * (kR0 - rl));
    // The shunt's admittance that is left; its conductance must be its susceptance's
    // share of loss, |B|/Q, which is the same root as its impedance's R = |X|/Q and
    // needs one division less.
    const auto left = [&](double u) { return 1.0 / kR0 - inverse(zl + impedance(u, eps)); };
    const auto g = [&](double u) {
        const Complex y = left(u);
        return y.real() - std::fabs(y.imag()) * eps.of(-y.imag());
    };
    for (int n = 0; n < 2; ++n) {
        double xs = (n == 0 ? root : -root) * (series_coil ? 1 : -1) - xl;
        if (series_coil ? !(xs > 0) : !(xs < 0)) continue;
        if (!settle(g, xs, 1e-13 / kR0)) continue;
        const double xp = inverse(left(xs)).imag();
        if (series_coil ? !(xp < 0) : !(xp > 0)) continue;
        out[std::size_t(n)] = {true, xs, xp};
    }
    return out;
}

// tx - series - shunt - load: the shunt part's reactance is the unknown.
LDesigns shunt_at_antenna(Complex zl, bool series_coil, const PartLosses& eps) {
    LDesigns out{};
    const Complex yl = inverse(zl);
    const double g = yl.real(), bl = yl.imag();
    if (!(g > 0) || !(g < 1 / kR0)) return out;
    const double root = std::sqrt(g / kR0 - g * g);
    const auto needed = [&](double u) { return kR0 - inverse(yl + inverse(impedance(u, eps))); };
    for (int n = 0; n < 2; ++n) {
        const double bp = (n == 0 ? root : -root) * (series_coil ? 1 : -1) - bl;
        if (series_coil ? !(bp > 0) : !(bp < 0)) continue;  // a capacitor's susceptance is positive
        double xp = -1 / bp;
        if (!settle([&](double u) { return residual(needed(u), eps); }, xp, 1e-13 * kR0)) continue;
        const double xs = needed(xp).imag();
        if (series_coil ? !(xs > 0) : !(xs < 0)) continue;
        out[std::size_t(n)] = {true, xs, xp};
    }
    return out;
}

// ---- Ranges ---------------------------------------------------------------------------

struct Range {
    double min, max;  // uH or pF
};

struct PartRanges {
    Range coil, capacitor;
    const Range& of(double x) const { return x >= 0 ? coil : capacitor; }
};

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, v >= 100 && v < 1e7 ? "%.0f" : "%.3g", v);
    return text;
}

std::string range_text(const Range& r, const char* unit) {
    if (r.min > 0 && std::isfinite(r.max)) return number(r.min) + "-" + number(r.max) + " " + unit;
    if (std::isfinite(r.max)) return "at most " + number(r.max) + " " + unit;
    return "at least " + number(r.min) + " " + unit;
}

// How far a part's value lies outside its range: 0 inside, else the log of the ratio.
double violation(double x, double omega, const PartRanges& ranges) {
    const PartSetting p = part_setting(x, omega);
    const Range& r = ranges.of(x);
    if (!std::isfinite(p.value) || p.value <= 0) return p.value >= r.min && p.value <= r.max ? 0 : kInf;
    if (p.value > r.max) return std::log(p.value / r.max);
    if (p.value < r.min) return std::log(r.min / p.value);
    return 0;
}

// ---- A design: its parts, its efficiency, its worst part ------------------------------

struct Candidate {
    bool ok = false;
    NetworkParts parts;
    TunerOutcome outcome = TunerOutcome::no_match;
    double efficiency = -kInf;
    double worst = kInf;      // the largest violation of any part
    int worst_part = -1;
};

const char* part_name(TunerNetwork network, int position, const NetworkPart& p) {
    const bool coil = p.x_ohm >= 0;
    switch (network) {
        case TunerNetwork::t:
            return position == 0 ? "transmitter-side series capacitor"
                   : position == 1 ? "shunt coil" : "antenna-side series capacitor";
        case TunerNetwork::pi:
            return position == 0 ? "transmitter-side shunt capacitor"
                   : position == 1 ? "series coil" : "antenna-side shunt capacitor";
        default: break;
    }
    if (p.role == PartRole::series) return coil ? "series coil" : "series capacitor";
    return coil ? "shunt coil" : "shunt capacitor";
}

Candidate candidate(TunerNetwork network, TunerOutcome outcome, std::array<NetworkPart, 3> list,
                    int count, Complex zl, double omega, const PartRanges& ranges,
                    const PartLosses& eps) {
    Candidate c;
    c.outcome = outcome;
    c.parts.network = network;
    c.parts.count = static_cast<std::uint8_t>(count);
    c.parts.part = list;
    c.worst = 0;
    for (int k = 0; k < count; ++k) {
        NetworkPart& p = c.parts.part[std::size_t(k)];
        p.r_ohm = std::fabs(p.x_ohm) * eps.of(p.x_ohm);
        const double v = violation(p.x_ohm, omega, ranges);
        if (v > c.worst) c.worst = v, c.worst_part = k;
    }
    // A setting outside the ranges is a match all the same (the solver settled on it);
    // only one inside them is worked for its loss and checked for its reflection.
    c.ok = true;
    if (c.worst > 0) return c;
    const NetworkWaves w = network_waves(c.parts, zl);
    c.ok = std::abs(quotient(w.z_in - kR0, w.z_in + kR0)) <= 1e-6 && std::isfinite(w.efficiency);
    c.efficiency = c.ok ? w.efficiency : -kInf;
    return c;
}

// Of two designs, the one inside the ranges with less loss, else the nearer to them.
const Candidate& better(const Candidate& a, const Candidate& b) {
    if (a.ok != b.ok) return a.ok ? a : b;
    if (a.efficiency != b.efficiency) return a.efficiency > b.efficiency ? a : b;
    return b.worst < a.worst ? b : a;
}

Candidate l_design(TunerNetwork network, ShuntEnd end, bool series_coil, Complex zl, double omega,
                   const PartRanges& ranges, const PartLosses& eps) {
    const LDesigns designs = end == ShuntEnd::transmitter ? shunt_at_transmitter(zl, series_coil, eps)
                                                          : shunt_at_antenna(zl, series_coil, eps);
    Candidate best;
    for (const LDesign& d : designs) {
        if (!d.ok) continue;
        const NetworkPart series{PartRole::series, d.xs, 0}, shunt{PartRole::shunt, d.xp, 0};
        const Candidate c =
            end == ShuntEnd::transmitter
                ? candidate(network, TunerOutcome::shunt_at_transmitter, {shunt, series, {}}, 2, zl,
                            omega, ranges, eps)
                : candidate(network, TunerOutcome::shunt_at_antenna, {series, shunt, {}}, 2, zl, omega,
                            ranges, eps);
        if (&better(best, c) == &c) best = c;
    }
    return best;
}

// T with its antenna-side capacitor of reactance x2: the rest is a cl with its shunt
// coil across that capacitor and the load. Pi with its antenna-side shunt capacitor:
// the rest is an lc with its shunt capacitor at the transmitter.
Candidate three_part(TunerNetwork network, double x2, Complex zl, double omega,
                     const PartRanges& ranges, const PartLosses& eps) {
    const Complex z2 = impedance(x2, eps);
    const bool tee = network == TunerNetwork::t;
    const LDesigns designs = tee ? shunt_at_antenna(zl + z2, false, eps)
                                 : shunt_at_transmitter(inverse(inverse(zl) + inverse(z2)), true, eps);
    Candidate best;
    for (const LDesign& d : designs) {
        if (!d.ok) continue;
        const Candidate c =
            tee ? candidate(network, TunerOutcome::tee,
                            {NetworkPart{PartRole::series, d.xs, 0}, NetworkPart{PartRole::shunt, d.xp, 0},
                             NetworkPart{PartRole::series, x2, 0}},
                            3, zl, omega, ranges, eps)
                : candidate(network, TunerOutcome::pi,
                            {NetworkPart{PartRole::shunt, d.xp, 0}, NetworkPart{PartRole::series, d.xs, 0},
                             NetworkPart{PartRole::shunt, x2, 0}},
                            3, zl, omega, ranges, eps);
        if (&better(best, c) == &c) best = c;
    }
    return best;
}

// The free capacitor's least-loss setting: samples over its span, log-spaced, then a
// golden-section search between the neighbours of the best.
Candidate search_free(TunerNetwork network, Complex zl, double omega, const PartRanges& ranges,
                      const PartLosses& eps) {
    // A range the user gives is searched whole; an open end stops at the reactance span.
    const double lo = ranges.capacitor.min > 0 ? ranges.capacitor.min
                                               : 1e6 / (kFreeReactanceMax * omega);
    const double hi = std::isfinite(ranges.capacitor.max) ? ranges.capacitor.max
                                                          : 1e6 / (kFreeReactanceMin * omega);
    const auto at = [&](double pf) {
        return three_part(network, capacitor_reactance(pf, omega), zl, omega, ranges, eps);
    };
    if (!(lo <= hi)) return at(std::isfinite(ranges.capacitor.max) ? ranges.capacitor.max : lo);
    constexpr int kSamples = 20;
    const double ratio = std::pow(hi / lo, 1.0 / (kSamples - 1));
    Candidate best = at(lo);
    int best_k = 0;
    for (int k = 1; k < kSamples; ++k) {
        const Candidate c = at(k == kSamples - 1 ? hi : lo * std::pow(ratio, k));
        if (&better(best, c) == &c) best = c, best_k = k;
    }
    if (!best.ok) {
        // Nothing in its range matches: the nearest setting over the whole span says
        // what the free capacitor would need.
        const double open_lo = 1e6 / (kFreeReactanceMax * omega), open_hi = 1e6 / (kFreeReactanceMin * omega);
        constexpr int kOpenSamples = 12;  // only for the reason's figure
        const double step = std::pow(open_hi / open_lo, 1.0 / (kOpenSamples - 1));
        for (int k = 0; k < kOpenSamples; ++k) {
            const Candidate c = at(open_lo * std::pow(step, k));
            if (&better(best, c) == &c) best = c;
        }
    }
    if (!(best.efficiency > -kInf)) return best;
    // Finer samples between the neighbours of the best, three times over: the loss may
    // fall steeply toward a setting where another part reaches its range, so no
    // assumption of one smooth minimum between samples is made.
    double centre = std::log(lo) + best_k * std::log(ratio), half = std::log(ratio);
    for (int level = 0; level < 3; ++level) {
        constexpr int kFine = 6;
        double best_at = centre;
        for (int k = 0; k <= kFine; ++k) {
            const double at_log = std::clamp(centre - half + 2 * half * k / kFine, std::log(lo), std::log(hi));
            const Candidate c = at(std::exp(at_log));
            if (&better(best, c) == &c) best = c, best_at = at_log;
        }
        centre = best_at, half = 2 * half / kFine;
    }
    return best;
}

std::string no_match_reason(const Candidate& c, double omega, const PartRanges& ranges) {
    const std::string name(network_name(c.parts.network));
    if (!c.ok || c.worst_part < 0)
        return "the " + name + " network cannot turn this load into 50 ohms";
    const NetworkPart& p = c.parts.part[std::size_t(c.worst_part)];
    const PartSetting set = part_setting(p.x_ohm, omega);
    const char* unit = set.coil ? "uH" : "pF";
    return std::string(part_name(c.parts.network, c.worst_part, p)) + " needs " +
           number(set.value) + " " + unit + ", " + (set.coil ? "coil " : "capacitor ") +
           range_text(ranges.of(p.x_ohm), unit);
}

NetworkParts screen_parts(const SystemState& s, double coil_q) {
    NetworkParts parts;
    if (!matched(s.SIDE)) {
        parts.no_match_reason = "no L-network turns this load into 50 ohms";
        return parts;
    }
    const auto part = [&](PartRole role, double x) { return NetworkPart{role, x, x > 0 ? x / coil_q : 0}; };
    const NetworkPart series = part(PartRole::series, s.XS), shunt = part(PartRole::shunt, s.XP);
    const bool has_shunt = std::isfinite(s.XP);
    if (s.SIDE == TunerOutcome::shunt_at_transmitter && has_shunt)
        parts.part = {shunt, series, {}};
    else
        parts.part = {series, shunt, {}};
    parts.count = has_shunt ? 2 : 1;
    return parts;
}

Candidate designed(const TunerSpec& t, Complex zl, double omega, const PartRanges& ranges,
                   const PartLosses& eps) {
    switch (t.network) {
        case TunerNetwork::lc:
        case TunerNetwork::cl: {
            const bool series_coil = t.network == TunerNetwork::lc;
            const Candidate a = l_design(t.network, ShuntEnd::transmitter, series_coil, zl, omega, ranges, eps);
            const Candidate b = l_design(t.network, ShuntEnd::antenna, series_coil, zl, omega, ranges, eps);
            Candidate c = better(a, b);
            c.parts.network = t.network;
            return c;
        }
        case TunerNetwork::t:
        case TunerNetwork::pi: {
            Candidate c = search_free(t.network, zl, omega, ranges, eps);
            c.parts.network = t.network;
            return c;
        }
        case TunerNetwork::any_l: break;
    }
    return {};
}

}  // namespace

std::string_view network_name(TunerNetwork network) {
    for (const NetworkName& n : kNetworkNames)
        if (n.network == network) return n.name;
    return "any-l";
}

std::optional<TunerNetwork> network_by_name(std::string_view name) {
    for (const NetworkName& n : kNetworkNames)
        if (n.name == name) return n.network;
    return std::nullopt;
}

NetworkWaves network_waves(const NetworkParts& parts, Complex load) {
    NetworkWaves w;
    Complex v = load, i = 1;
    for (int k = int(parts.count) - 1; k >= 0; --k) {
        const NetworkPart& p = parts.part[std::size_t(k)];
        const Complex z{p.r_ohm, p.x_ohm};
        if (p.role == PartRole::series) {
            w.part[std::size_t(k)] = {i * z, i};
            v += i * z;
        } else {
            const Complex through = quotient(v, z);
            w.part[std::size_t(k)] = {v, through};
            i += through;
        }
    }
    w.v_in = v, w.i_in = i;
    w.z_in = quotient(v, i);
    w.efficiency = load.real() / (v * std::conj(i)).real();
    return w;
}

void design_network(SystemState& s, const TunerSpec& tuner) {
    if (tuner.network == TunerNetwork::any_l) {
        s.network = screen_parts(s, tuner.q());
        return;
    }
    const PartRanges ranges{{tuner.inductor_uh_min.value_or(0), tuner.inductor_uh_max.value_or(kInf)},
                            {tuner.capacitor_pf_min.value_or(0), tuner.capacitor_pf_max.value_or(kInf)}};
    const PartLosses eps{1 / tuner.q(), tuner.capacitor_q ? 1 / *tuner.capacitor_q : 0};
    const Complex zl{s.RIN3, s.XIN3};
    const bool computable = s.RIN3 > 0 && std::isfinite(s.RIN3) && std::isfinite(s.XIN3) &&
                            s.OMEGA > 0 && std::isfinite(s.OMEGA);
    const Candidate c = computable ? designed(tuner, zl, s.OMEGA, ranges, eps) : Candidate{};
    const bool l_network = tuner.network == TunerNetwork::lc || tuner.network == TunerNetwork::cl;
    if (!(c.efficiency > -kInf)) {
        s.network = NetworkParts{};
        s.network.network = tuner.network;
        s.network.no_match_reason = computable ? no_match_reason(c, s.OMEGA, ranges)
                                               : "the load at the tuner cannot be computed";
        s.SIDE = TunerOutcome::no_match;
        s.XS = s.XP = s.E4 = s.DB4 = kNaN;
    } else {
        s.network = c.parts;
        s.SIDE = c.outcome;
        const bool at_tx = c.outcome == TunerOutcome::shunt_at_transmitter;
        s.XS = l_network ? c.parts.part[at_tx ? 1 : 0].x_ohm : kNaN;
        s.XP = l_network ? c.parts.part[at_tx ? 0 : 1].x_ohm : kNaN;
        s.E4 = 100 * c.efficiency;
        s.DB4 = -10 * std::log10(c.efficiency);
    }
    s.DBTOT = ((s.DB1 + s.DB2) + s.DB3) + s.DB4;
}
