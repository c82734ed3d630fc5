#include "models/tuner_network.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory_resource>
#include <string>
#include <vector>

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

// Real roots of a2 w^2 + a1 w + a0 by the stable formula, in increasing order.
int real_roots(double a2, double a1, double a0, double (&root)[2], double& d) {
    d = a1 * a1 - 4 * a2 * a0;
    if (!(d >= 0) || !(a2 != 0)) return 0;
    const double q = -0.5 * (a1 + std::copysign(std::sqrt(d), a1));
    root[0] = q / a2, root[1] = a0 / q;
    if (root[0] > root[1]) std::swap(root[0], root[1]);
    return 2;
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

// How far a part's value lies outside its range, signed: the log of the ratio to the
// nearer end, negative inside (minus infinity where both ends are open), infinite for
// a value that cannot be set. A search follows it toward a range it has not reached.
double margin(double x, double omega, const PartRanges& ranges) {
    const PartSetting p = part_setting(x, omega);
    const Range& r = ranges.of(x);
    if (!std::isfinite(p.value) || !(p.value > 0)) return kInf;
    return std::log(std::max(p.value / r.max, r.min / p.value));  // one log: it keeps the order
}

// Whether a part's margin is measured from the top of its range (else from the bottom).
bool nearer_top(double x, double omega, const PartRanges& ranges) {
    const PartSetting p = part_setting(x, omega);
    const Range& r = ranges.of(x);
    return p.value / r.max >= r.min / p.value;
}

NetworkWaves waves_of(const std::array<NetworkPart, 3>& part, int count, Complex load) {
    NetworkWaves w;
    Complex v = load, i = 1;
    for (int k = count - 1; k >= 0; --k) {
        const NetworkPart& p = part[std::size_t(k)];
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

// ---- A design: its parts, its efficiency, its worst part ------------------------------

// A design's parts without the no-match text, so that the search copies plain values.
struct DesignParts {
    TunerNetwork network = TunerNetwork::any_l;
    std::uint8_t count = 0;
    std::array<NetworkPart, 3> part{};
};

struct Candidate {
    bool ok = false;
    DesignParts parts;
    TunerOutcome outcome = TunerOutcome::no_match;
    double efficiency = -kInf;
    double margin = kInf;     // the largest signed margin of any part: at most 0 inside
    double worst = kInf;      // the largest violation of any part, 0 inside
    int worst_part = -1;
    int worst_limit = -1;     // which end of which part's range sets the margin: 2 part + top
};

Candidate candidate(TunerNetwork network, TunerOutcome outcome, std::array<NetworkPart, 3> list,
                    int count, Complex zl, double omega, const PartRanges& ranges,
                    const PartLosses& eps) {
    Candidate c;
    c.outcome = outcome;
    c.parts.network = network;
    c.parts.count = static_cast<std::uint8_t>(count);
    c.parts.part = list;
    c.margin = -kInf;
    for (int k = 0; k < count; ++k) {
        NetworkPart& p = c.parts.part[std::size_t(k)];
        p.r_ohm = std::fabs(p.x_ohm) * eps.of(p.x_ohm);
        const double m = margin(p.x_ohm, omega, ranges);
        if (m > c.margin || c.worst_part < 0) c.margin = std::max(c.margin, m), c.worst_part = k;
    }
    c.worst = c.margin > 0 ? c.margin : 0;
    if (c.worst_part >= 0)
        c.worst_limit = 2 * c.worst_part + nearer_top(c.parts.part[std::size_t(c.worst_part)].x_ohm, omega, ranges);
    // A setting outside the ranges is a match all the same (the solver settled on it);
    // only one inside them is worked for its loss and checked for its reflection.
    c.ok = true;
    if (c.worst > 0) return c;
    const NetworkWaves w = waves_of(c.parts.part, c.parts.count, zl);
    c.ok = std::norm(quotient(w.z_in - kR0, w.z_in + kR0)) <= 1e-12 && std::isfinite(w.efficiency);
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

bool fits(const Candidate& c) { return c.efficiency > -kInf; }

// T with its antenna-side capacitor of reactance x2: the rest is a cl with its shunt
// coil across that capacitor and the load. Pi with its antenna-side shunt capacitor:
// the rest is an lc with its shunt capacitor at the transmitter. The rest has two
// roots, each followed on its own as x2 moves.
//
// With each part's loss a fixed share of its reactance, the rest's match is a quadratic
// in its unknown part, solved in closed form, and the network's efficiency follows from
// the same figures. T: with w = 1/xp and k = 1/(e_l + j) the shunt coil's share,
// Y = 1/(zl + z2) + w k must give Re Y + s_s e_s Im Y = 50 |Y|^2. Pi: with zl' the load
// and the antenna-side capacitor in parallel, |zl' + zs|^2 = 50 (R - s_p e_p X) in the
// series coil's reactance. The roots are labelled as the lossless ones are (root 0 is
// the larger shunt susceptance of the T, the larger series reactance of the pi), so each
// keeps its label as the free capacitor moves.
using RootCandidates = std::array<Candidate, 2>;

// The free capacitor of a T or pi as the log of its pF, on one root of the rest. What
// does not depend on it is worked once.
class FreeSetting {
public:
    TunerNetwork network;
    Complex zl;
    double omega;
    const PartRanges& ranges;
    const PartLosses& eps;

    FreeSetting(TunerNetwork n, Complex load, double w, const PartRanges& r, const PartLosses& e)
        : network(n), zl(load), omega(w), ranges(r), eps(e), tee_(n == TunerNetwork::t),
          open_(r.coil.min == 0 && r.capacitor.min == 0 && r.coil.max == kInf && r.capacitor.max == kInf) {
        if (tee_) {
            k_ = inverse({eps.coil, 1});
            a2_ = kR0 * std::norm(k_);
        } else {
            yl_ = inverse(zl);
            kc_ = inverse({-eps.capacitor, 1});  // a capacitor's admittance times its reactance
            a2_ = eps.coil * eps.coil + 1;
        }
    }

    bool open() const { return open_; }

    // Where the T's C1 runs to a short (or the pi's C1 to nothing), what is left is an L
    // of the free capacitor and the coil, which has its own closed form: the places
    // (log pF) where a root's design may end that way, up to two, NaN where none.
    std::array<double, 2> disguised_ends() const {
        std::array<double, 2> t{kNaN, kNaN};
        double u[2], d;
        if (tee_) {
            // tx - shunt coil - series C2 - load: |zl + z2|^2 = 50 (R + e_l X) in x2.
            const double a = zl.real(), b = zl.imag(), alpha = -eps.capacitor, tau = -eps.coil;
            if (!real_roots(alpha * alpha + 1, 2 * (a * alpha + b) - kR0 * (alpha + tau),
                            a * a + b * b - kR0 * (a + tau * b), u, d))
                return t;
            for (int n = 0; n < 2; ++n)
                if (u[n] < 0) t[std::size_t(n)] = std::log(capacitor_picofarads(u[n], omega));
        } else {
            // tx - series coil - shunt C2 - load: with w = 1/x2, Y = 1/zl + w k_c must
            // give Re Y + e_l Im Y = 50 |Y|^2.
            const double p = yl_.real(), q = yl_.imag(), kr = kc_.real(), ki = kc_.imag(), sigma = eps.coil;
            if (!real_roots(kR0 * std::norm(kc_), 2 * kR0 * (p * kr + q * ki) - kr - sigma * ki,
                            kR0 * (p * p + q * q) - p - sigma * q, u, d))
                return t;
            for (int n = 0; n < 2; ++n)
                if (u[n] < 0) t[std::size_t(n)] = std::log(capacitor_picofarads(1 / u[n], omega));
        }
        return t;
    }

    Candidate at(double t, int root) const {
        const Rest r = rest(reactance(t));
        return r.count ? worked(r, root) : Candidate{};
    }
    // Why `root` has no design at t (0: the rest's quadratic has no real roots, 1: the
    // root has the wrong sign, 2: the part it leaves has), -1 where it has one; and how
    // far each of those holds (positive where it does), smooth through the place where it
    // stops: the discriminant, the root, and the T's series C1 (its reactance runs to 0
    // there) or the pi's shunt C1 (its susceptance runs to 0).
    struct Existence {
        int failing;
        double slack[3];
    };
    Existence existence(double t, int root) const {
        const Rest r = rest(reactance(t));
        Root d;
        const bool ok = r.count && solve(r, root, d);
        return existence_of(r, root, d, ok);
    }
    RootCandidates both_at(double t) const {
        const Rest r = rest(reactance(t));
        if (!r.count) return {};
        return {worked(r, 0), worked(r, 1)};
    }
    // Both roots' designs at t and what their existence ends need.
    void sample(double t, RootCandidates& c, std::array<Existence, 2>& e) const {
        const Rest r = rest(reactance(t));
        for (int root = 0; root < 2; ++root) {
            Root d;
            const bool ok = r.count && solve(r, root, d);
            c[std::size_t(root)] = ok ? worked(r, d) : Candidate{};
            e[std::size_t(root)] = existence_of(r, root, d, ok);
        }
    }

private:
    bool tee_, open_;
    Complex k_, yl_, kc_;
    double a2_ = 0;

    // The rest's quadratic at one setting of the free capacitor.
    struct Rest {
        double x2;
        Complex z;     // T: load and C2 in series; pi: load and C2 in parallel
        Complex y;     // its admittance
        double u[2];   // the roots: T the shunt's w, pi the series reactance
        double d;      // the quadratic's discriminant
        int count;
    };
    // One root's parts and what its efficiency needs.
    struct Root {
        double xs = 0, xp = 0;
        Complex rest_z;  // T: the node at the shunt coil; pi: the series coil and what it feeds
        Complex rest_y;
    };

    double reactance(double t) const { return capacitor_reactance(std::exp(t), omega); }

    Rest rest(double x2) const {
        Rest r{};
        r.x2 = x2;
        const Complex z2{-x2 * eps.capacitor, x2};  // a capacitor: |x2| = -x2
        if (tee_) {
            r.z = zl + z2, r.y = inverse(r.z);
            const double p = r.y.real(), q = r.y.imag(), kr = k_.real(), ki = k_.imag();
            const double sigma = -eps.capacitor;  // the series capacitor's R over X
            r.count = real_roots(a2_, 2 * kR0 * (p * kr + q * ki) - kr - sigma * ki,
                                 kR0 * (p * p + q * q) - p - sigma * q, r.u, r.d);
        } else {
            r.y = yl_ + kc_ / x2, r.z = inverse(r.y);
            const double a = r.z.real(), b = r.z.imag(), alpha = eps.coil, tau = eps.capacitor;
            r.count = real_roots(a2_, 2 * (a * alpha + b) - kR0 * (alpha + tau),
                                 a * a + b * b - kR0 * (a + tau * b), r.u, r.d);
        }
        return r;
    }

    bool solve(const Rest& r, int root, Root& d) const {
        if (tee_) {
            // The series part is a capacitor: root 0 is the larger shunt susceptance -w.
            const double w = r.u[1 - root];
            if (!(w > 0)) return false;
            d.rest_y = r.y + w * k_, d.rest_z = inverse(d.rest_y);
            d.xs = -d.rest_z.imag(), d.xp = 1 / w;
            return d.xs < 0;
        }
        // The series part is a coil: root 0 is the larger series reactance.
        const double x = r.u[1 - root];
        if (!(x > 0)) return false;
        d.rest_z = r.z + Complex{x * eps.coil, x}, d.rest_y = inverse(d.rest_z);
        d.xs = x, d.xp = inverse(1.0 / kR0 - d.rest_y).imag();
        return d.xp < 0;
    }

    Existence existence_of(const Rest& r, int root, const Root& d, bool ok) const {
        Existence e{-1, {r.d, kNaN, kNaN}};
        if (!r.count) return e.failing = 0, e;
        e.slack[1] = r.u[1 - root];
        if (!(e.slack[1] > 0)) return e.failing = 1, e;
        e.slack[2] = tee_ ? -d.xs : -1 / d.xp;
        if (!ok) e.failing = 2;
        return e;
    }

    Candidate worked(const Rest& r, int root) const {
        Root d;
        return solve(r, root, d) ? worked(r, d) : Candidate{};
    }

    Candidate worked(const Rest& r, const Root& d) const {
        Candidate c;
        c.outcome = tee_ ? TunerOutcome::tee : TunerOutcome::pi;
        c.parts.network = network;
        c.parts.count = 3;
        c.parts.part = tee_ ? std::array<NetworkPart, 3>{NetworkPart{PartRole::series, d.xs, 0},
                                                        NetworkPart{PartRole::shunt, d.xp, 0},
                                                        NetworkPart{PartRole::series, r.x2, 0}}
                            : std::array<NetworkPart, 3>{NetworkPart{PartRole::shunt, d.xp, 0},
                                                        NetworkPart{PartRole::series, d.xs, 0},
                                                        NetworkPart{PartRole::shunt, r.x2, 0}};
        c.margin = -kInf;
        for (int k = 0; k < 3; ++k) {
            NetworkPart& p = c.parts.part[std::size_t(k)];
            p.r_ohm = std::fabs(p.x_ohm) * eps.of(p.x_ohm);
            double m;
            if (open_) {
                // Both ends open: inside wherever the part can be set at all.
                const PartSetting set = part_setting(p.x_ohm, omega);
                m = std::isfinite(set.value) && set.value > 0 ? -kInf : kInf;
            } else {
                m = margin(p.x_ohm, omega, ranges);
            }
            if (m > c.margin || c.worst_part < 0) c.margin = std::max(c.margin, m), c.worst_part = k;
        }
        c.worst = c.margin > 0 ? c.margin : 0;
        c.worst_limit = 2 * c.worst_part + nearer_top(c.parts.part[std::size_t(c.worst_part)].x_ohm, omega, ranges);
        // A setting outside the ranges is a match all the same (the solver settled on it);
        // only one inside them is worked for its loss and checked for its reflection.
        c.ok = true;
        if (c.worst > 0) return c;
        double efficiency, reflection;
        if (tee_) {
            // One ampere into the load: the coil's node sits at r.z, the input current is
            // r.z Y, and the input resistance is Re(1/Y) plus C1's loss (its reactance
            // cancels the rest's).
            const double r_in = d.rest_z.real() + c.parts.part[0].r_ohm;
            efficiency = zl.real() * std::norm(d.rest_z) / (r_in * std::norm(r.z));
            reflection = (r_in - kR0) * (r_in - kR0) - 1e-12 * (r_in + kR0) * (r_in + kR0);
        } else {
            // One ampere into the load: the current into the coil is zl / zl', its far
            // end's voltage that times zc, and the input admittance Yc + Y1.
            const Complex y_in = d.rest_y + kc_ / d.xp;
            efficiency = zl.real() / (std::norm(zl) * std::norm(r.y) * std::norm(d.rest_z) * y_in.real());
            reflection = std::norm(1.0 - kR0 * y_in) - 1e-12 * std::norm(1.0 + kR0 * y_in);
        }
        c.ok = reflection <= 0 && std::isfinite(efficiency);
        c.efficiency = c.ok ? efficiency : -kInf;
        return c;
    }
};

struct Probe {
    double t;
    Candidate c;
};

// One limit's signed margin (`limit` as Candidate::worst_limit counts them): the log of
// the part's value over the top of its range, or of the bottom over the value.
double limit_margin(const FreeSetting& f, const Candidate& c, int limit) {
    const double x = c.parts.part[std::size_t(limit / 2)].x_ohm;
    const PartSetting p = part_setting(x, f.omega);
    const Range& r = f.ranges.of(x);
    if (!std::isfinite(p.value) || !(p.value > 0)) return kInf;
    return limit % 2 ? std::log(p.value / r.max) : std::log(r.min / p.value);
}

// The end of a stretch that fits, between `in` (fits) and `out` (does not). Where
// `out` breaks one range, that limit's margin crosses zero smoothly and regula falsi
// (the Illinois form) finds the crossing in a few steps; elsewhere, and where another
// limit breaks on the way, bisection goes on. The loss often falls fastest right at
// such an end, so it is found to about 1e-13.
Probe edge(const FreeSetting& f, int root, Probe in, Probe out) {
    const int limit = out.c.worst_limit;
    bool secant = out.c.ok && out.c.margin > 0 && std::isfinite(out.c.margin) && limit >= 0;
    double m_in = secant ? limit_margin(f, in.c, limit) : 0, m_out = out.c.margin;
    secant = secant && std::isfinite(m_in) && m_in <= 0;
    int last = 0;  // which end the previous step replaced: +1 in, -1 out
    for (int n = 0; n < 48 && std::fabs(out.t - in.t) > 1e-13 * std::max(1.0, std::fabs(in.t)); ++n) {
        double t = (in.t + out.t) / 2;
        if (secant && m_out > m_in) {
            t = (in.t * m_out - out.t * m_in) / (m_out - m_in);
            if (!(t > std::min(in.t, out.t) && t < std::max(in.t, out.t))) t = (in.t + out.t) / 2;
        }
        if (t == in.t || t == out.t) break;
        const Probe p{t, f.at(t, root)};
        const double m = secant && p.c.ok ? limit_margin(f, p.c, limit) : kInf;
        // Illinois: an end that stays twice running has its weight halved.
        if (fits(p.c)) {
            in = p, m_in = m;
            if (secant && m_in > -1e-12) break;  // on that range's end to rounding
            if (secant && last > 0) m_out /= 2;
            last = 1;
        } else {
            secant = secant && p.c.ok && m > 0 && std::isfinite(m);
            out = p, m_out = m;
            if (secant && last < 0) m_in /= 2;
            last = -1;
        }
    }
    return in;
}

double margin_score(const Candidate& c) { return c.ok ? -c.margin : -kInf; }

// Golden-section search on [a, b] for the least margin, up to `steps` sections; it
// stops at the first setting that fits, which is all a search for a stretch that fits
// needs. The best design seen by `better` is returned.
Probe least_margin(const FreeSetting& f, int root, double a, double b, int steps) {
    constexpr double kInvPhi = 0.6180339887498949;
    const auto probe = [&](double t) { return Probe{t, f.at(t, root)}; };
    Probe pc = probe(b - kInvPhi * (b - a)), pd = probe(a + kInvPhi * (b - a));
    Probe best = &better(pc.c, pd.c) == &pd.c ? pd : pc;
    for (int n = 0; n < steps && !fits(best.c); ++n) {
        if (margin_score(pc.c) >= margin_score(pd.c)) {
            b = pd.t, pd = pc, pc = probe(b - kInvPhi * (b - a));
            if (&better(best.c, pc.c) == &pc.c) best = pc;
        } else {
            a = pc.t, pc = pd, pd = probe(a + kInvPhi * (b - a));
            if (&better(best.c, pd.c) == &pd.c) best = pd;
        }
    }
    return best;
}

double efficiency_score(const Candidate& c) { return c.efficiency; }

// The efficiency's peak on [a, b] from `start`, the best place known there, by Brent's
// method: parabolas through the three best places where the efficiency is smooth,
// golden sections where it is not (or where a place does not fit), to a bracket of
// about 1e-5 of the span: a few designs where golden sections alone take twenty. A
// start at an end of [a, b] that falls away inward is the peak itself (the efficiency
// has one peak between neighbouring places). The best design seen by `better` is
// returned.
Probe efficiency_peak(const FreeSetting& f, int root, double a, double b, const Probe& start) {
    constexpr double kGold = 0.3819660112501051;  // 2 - the golden ratio
    const double tol = 2.5e-6 * (b - a);
    Probe best = start;
    if (start.t <= a || start.t >= b) {
        const double t = start.t <= a ? a + 1e-6 * (b - a) : b - 1e-6 * (b - a);
        const Probe inward{t, f.at(t, root)};
        if (!(efficiency_score(inward.c) > efficiency_score(start.c))) return best;
        best = inward;
    }
    double x = best.t;
    double w = x, v = x;
    double fx = -efficiency_score(best.c), fw = fx, fv = fx;  // minimised: the loss side up
    double d = 0, e = 0;
    for (int n = 0; n < 40; ++n) {
        const double m = 0.5 * (a + b);
        if (std::fabs(x - m) <= 2 * tol - 0.5 * (b - a)) break;
        bool parabolic = false;
        if (std::fabs(e) > tol && std::isfinite(fx) && std::isfinite(fw) && std::isfinite(fv)) {
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (q > 0) p = -p;
            q = std::fabs(q);
            const double e_before = e;
            if (std::fabs(p) < std::fabs(0.5 * q * e_before) && p > q * (a - x) && p < q * (b - x)) {
                e = d, d = p / q, parabolic = true;
                const double u = x + d;
                if (u - a < 2 * tol || b - u < 2 * tol) d = std::copysign(tol, m - x);
            }
        }
        if (!parabolic) e = (x >= m ? a : b) - x, d = kGold * e;
        const double u = std::fabs(d) >= tol ? x + d : x + std::copysign(tol, d);
        const Probe pu{u, f.at(u, root)};
        if (&better(best.c, pu.c) == &pu.c) best = pu;
        const double fu = -efficiency_score(pu.c);
        if (fu <= fx) {
            (u >= x ? a : b) = x;
            v = w, fv = fw, w = x, fw = fx, x = u, fx = fu;
        } else {
            (u < x ? a : b) = u;
            if (fu <= fw || w == x) {
                v = w, fv = fw, w = u, fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u, fv = fu;
            }
        }
    }
    return best;
}

// The end of the stretch where the rest has a design at all, between `in` (has one)
// and `out` (has none): there the other capacitor runs to its end (T: C1 to infinity,
// pi: C1 to 0), where the least loss often lies.
// The search asks only whether the rest has a design (`at_in` and `at_out` say so for
// the two places given); the design is worked once, at the end, and a bisection on the
// full design runs on only where that design does not hold. Returns the last place
// with a design and the first without one beside it.
std::pair<Probe, double> existence_edge(const FreeSetting& f, int root, Probe in, double out,
                                        FreeSetting::Existence at_in, FreeSetting::Existence at_out) {
    // Regula falsi (Anderson and Bjorck's form) on the condition that fails at the nearer place
    // without a design, which crosses zero smoothly there, to the last double before the
    // end; bisection where that condition is not the one that changes between them.
    double in_t = in.t, out_t = out;
    int which = -1;
    double g_in = 0, g_out = 0;
    bool secant = false;
    const auto aim = [&](const FreeSetting::Existence& at_out) {
        which = at_out.failing;
        g_in = which >= 0 ? at_in.slack[which] : kNaN, g_out = which >= 0 ? at_out.slack[which] : kNaN;
        secant = std::isfinite(g_in) && std::isfinite(g_out) && g_in > 0 && g_out <= 0;
    };
    // Where the end is C1 running out of the network, the L left gives it in closed form:
    // a place there, then places a few doubles and more beyond it, close it in.
    const auto place = [&](double t) {
        if (!(t > std::min(in_t, out_t) && t < std::max(in_t, out_t))) return false;
        const FreeSetting::Existence e = f.existence(t, root);
        if (e.failing < 0) {
            in_t = t, at_in = e;
            return true;
        }
        out_t = t, at_out = e;
        return false;
    };
    for (double end : f.disguised_ends()) {
        if (!(end > std::min(in_t, out_t) && end < std::max(in_t, out_t))) continue;
        const bool inside = place(end);
        // Toward where the design is not (inside) or is (outside), by 4, 32 and 256 doubles.
        const double toward = inside ? out_t : in_t, ulp = std::fabs(std::nextafter(end, toward) - end);
        for (double step = 4 * ulp; step <= 256 * ulp; step *= 8)
            if (place(end + std::copysign(step, toward - end)) != inside) break;
        break;
    }
    aim(at_out);
    int last = 0;  // which end the previous step replaced: +1 in, -1 out
    for (int n = 0; n < 100; ++n) {
        const double mid = (in_t + out_t) / 2;
        if (mid == in_t || mid == out_t) break;
        double t = mid;
        if (secant) {
            t = (in_t * g_out - out_t * g_in) / (g_out - g_in);
            // A step that rounds onto an end goes one double past it instead: the end lies
            // within a few doubles there.
            if (t == in_t) t = std::nextafter(in_t, out_t);
            if (t == out_t) t = std::nextafter(out_t, in_t);
            if (!(t > std::min(in_t, out_t) && t < std::max(in_t, out_t))) t = mid;
        }
        const FreeSetting::Existence e = f.existence(t, root);
        // Anderson and Bjorck: an end kept twice running has its value scaled down by
        // how much the other end's value fell.
        const auto scale = [](double g_new, double g_old) {
            const double m = 1 - g_new / g_old;
            return m > 0 ? m : 0.5;
        };
        if (e.failing < 0) {
            const double g = which >= 0 ? e.slack[which] : kNaN;
            secant = secant && std::isfinite(g) && g > 0;
            if (secant && last > 0) g_out *= scale(g, g_in);
            in_t = t, at_in = e, g_in = g, last = 1;
        } else if (e.failing != which) {
            // Another condition fails nearer: follow that one.
            out_t = t, aim(e), last = 0;
        } else {
            const double g = e.slack[which];
            secant = secant && std::isfinite(g) && g <= 0;
            if (secant && last < 0) g_in *= scale(g, g_out);
            out_t = t, g_out = g, last = -1;
        }
    }
    if (in_t == in.t) return {in, out_t};
    const Candidate c = f.at(in_t, root);
    if (c.ok) return {{in_t, c}, out_t};
    for (int n = 0; n < 48; ++n) {
        const double mid = (in.t + out) / 2;
        if (mid == in.t || mid == out) break;
        const Candidate c = f.at(mid, root);
        if (c.ok)
            in = {mid, c};
        else
            out = mid;
    }
    return {in, out};
}

// How far the parts move between two designs: the largest change of a reactance's log.
double part_movement(const Candidate& a, const Candidate& b) {
    double most = 0;
    for (std::size_t k = 0; k < 3; ++k)
        most = std::max(most, std::fabs(std::log(std::fabs(a.parts.part[k].x_ohm) / std::fabs(b.parts.part[k].x_ohm))));
    return most;
}

// Places added where a part moves by more than a factor 1.5 between neighbours, halving
// the step up to 8 times: the transmitter-side capacitor can peak sharply where the rest
// is nearly resistive, and between places so close each part moves one way only.
void follow_between(const FreeSetting& f, int root, const Probe& a, const Probe& b, int depth,
                    std::pmr::vector<Probe>& out) {
    if (depth >= 8 || !a.c.ok || !b.c.ok || !(part_movement(a.c, b.c) > std::log(1.5))) return;
    const double mid = (a.t + b.t) / 2;
    const Probe m{mid, f.at(mid, root)};
    follow_between(f, root, a, m, depth + 1, out);
    out.push_back(m);
    follow_between(f, root, m, b, depth + 1, out);
}

std::pmr::vector<Probe> followed(const FreeSetting& f, int root, const std::pmr::vector<Probe>& probe) {
    std::pmr::vector<Probe> out(probe.get_allocator());
    out.reserve(2 * probe.size());  // room for the usual few places added, in one allocation
    for (std::size_t k = 0; k < probe.size(); ++k) {
        if (k > 0) follow_between(f, root, probe[k - 1], probe[k], 0, out);
        out.push_back(probe[k]);
    }
    return out;
}

// A stretch that fits narrower than the places about it, if one lies between `low` and
// `high`: found where the margin is least, then its ends and its peak.
void narrow_stretch(const FreeSetting& f, int root, double low, double high, Candidate& best) {
    const auto keep = [&](const Candidate& c) {
        if (&better(best, c) == &c) best = c;
    };
    const Probe found = least_margin(f, root, low, high, 40);
    if (!fits(found.c)) return;
    const Probe a = edge(f, root, found, {low, f.at(low, root)}), b = edge(f, root, found, {high, f.at(high, root)});
    keep(a.c), keep(b.c);
    if (a.t < b.t) keep(efficiency_peak(f, root, a.t, b.t, &better(a.c, b.c) == &b.c ? b : a).c);
}

// One root's samples refined. The places where the rest stops having a design join
// the samples; then the ends of every stretch that fits, the peak between neighbours
// where the efficiency is largest inside one, and a stretch narrower than a sample
// step where the margin dips toward the ranges between places that do not fit.
void refine_root(const FreeSetting& f, int root, const std::pmr::vector<Probe>& samples,
                 const std::pmr::vector<FreeSetting::Existence>& sampled, Candidate& best,
                 std::pmr::memory_resource* arena) {
    const auto keep = [&](const Candidate& c) {
        if (&better(best, c) == &c) best = c;
    };
    std::pmr::vector<Probe> probe(arena);
    probe.reserve(samples.size() + 24);  // the samples and up to two ends with their places
    for (std::size_t k = 0; k < samples.size(); ++k) {
        probe.push_back(samples[k]);
        if (k == 0 || samples[k - 1].c.ok == samples[k].c.ok) continue;
        // Toward that end the parts move as the square root of the distance to it, so
        // a coil may turn back into its range there: places spaced as squares follow it.
        const std::size_t in = samples[k].c.ok ? k : k - 1, out = samples[k].c.ok ? k - 1 : k;
        const Probe& inside = samples[in];
        const auto [e, beyond] = existence_edge(f, root, inside, samples[out].t, sampled[in], sampled[out]);
        probe.push_back(e);
        // The place just past it has no design: a stretch that fits ends there, found.
        probe.push_back({beyond, Candidate{}});
        constexpr int kNearEdge = 10;
        for (int j = 1; j < kNearEdge && !f.open(); ++j) {
            const double t = e.t + (inside.t - e.t) * (j * j) / double(kNearEdge * kNearEdge);
            probe.push_back({t, f.at(t, root)});
        }
    }
    // An edge found from the later sample lies before it: keep the places in order.
    // Insertion keeps equal places in order and costs nothing on the nearly sorted list.
    for (std::size_t k = 1; k < probe.size(); ++k)
        for (std::size_t j = k; j > 0 && probe[j].t < probe[j - 1].t; --j) std::swap(probe[j], probe[j - 1]);
    // Where every range is open no part can leave its range between places: nothing
    // to follow.
    if (!f.open()) probe = followed(f, root, probe);
    const std::size_t n = probe.size();
    // About each place: the stretch to its neighbours, or to the ends of the stretch
    // that fits.
    std::pmr::vector<double> low(n, arena), high(n, arena);
    // The best place known about each: itself, or an end of its stretch that does better.
    std::pmr::vector<Probe> from(arena);
    from.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        low[k] = k > 0 ? probe[k - 1].t : probe[k].t, high[k] = k + 1 < n ? probe[k + 1].t : probe[k].t;
        from.push_back(probe[k]);
        if (!fits(probe[k].c)) continue;
        keep(probe[k].c);
        const auto end_at = [&](const Probe& e, double& bound) {
            keep(e.c), bound = e.t;
            if (&better(from[k].c, e.c) == &e.c) from[k] = e;
        };
        if (k > 0 && !fits(probe[k - 1].c)) end_at(edge(f, root, probe[k], probe[k - 1]), low[k]);
        if (k + 1 < n && !fits(probe[k + 1].c)) end_at(edge(f, root, probe[k], probe[k + 1]), high[k]);
    }
    const auto score_of = [&](std::size_t k, auto score) { return k < n ? score(probe[k].c) : -kInf; };
    for (std::size_t k = 0; k < n; ++k) {
        // The best of its neighbours: the peak lies between them (or at an end that fits,
        // already kept; the search then runs toward it).
        const bool peak = score_of(k, efficiency_score) >= score_of(k - 1, efficiency_score) &&
                          score_of(k, efficiency_score) >= score_of(k + 1, efficiency_score);
        if (fits(probe[k].c) && peak && low[k] < high[k])
            keep(efficiency_peak(f, root, low[k], high[k], from[k]).c);
        const bool dip = score_of(k, margin_score) > -kInf &&
                         score_of(k, margin_score) >= score_of(k - 1, margin_score) &&
                         score_of(k, margin_score) >= score_of(k + 1, margin_score);
        if (!fits(probe[k].c) && dip && low[k] < high[k]) narrow_stretch(f, root, low[k], high[k], best);
        // Two places outside the ranges for different reasons (one part too large at one,
        // another too small or too large at the other): the parts may all be inside
        // between them, where the larger of the two margins is least.
        if (k + 1 < n && probe[k].c.ok && probe[k + 1].c.ok && !fits(probe[k].c) && !fits(probe[k + 1].c) &&
            probe[k].c.worst_limit != probe[k + 1].c.worst_limit)
            narrow_stretch(f, root, probe[k].t, probe[k + 1].t, best);
    }
}

// The free capacitor's least-loss setting over its span: log-spaced samples of both
// roots, each root then refined on its own.
Candidate search_free(TunerNetwork network, Complex zl, double omega, const PartRanges& ranges,
                      const PartLosses& eps) {
    // A range the user gives is searched whole; an open end stops at the reactance span.
    const double lo = ranges.capacitor.min > 0 ? ranges.capacitor.min
                                               : 1e6 / (kFreeReactanceMax * omega);
    const double hi = std::isfinite(ranges.capacitor.max) ? ranges.capacitor.max
                                                          : 1e6 / (kFreeReactanceMin * omega);
    const FreeSetting f(network, zl, omega, ranges, eps);
    Candidate best;
    const auto keep = [&](const Candidate& c) {
        if (&better(best, c) == &c) best = c;
    };
    if (!(lo <= hi)) {
        for (const Candidate& c : f.both_at(std::log(std::isfinite(ranges.capacitor.max) ? ranges.capacitor.max : lo)))
            keep(c);
        return best;
    }
    const double t_lo = std::log(lo), t_hi = std::log(hi);
    // The search's lists live in one buffer on the stack (more, if ever needed, from the heap).
    std::array<std::byte, 24576> buffer;
    std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
    const auto search = [&](int samples) {
        std::array<std::pmr::vector<Probe>, 2> probes{std::pmr::vector<Probe>(&arena),
                                                      std::pmr::vector<Probe>(&arena)};
        std::array<std::pmr::vector<FreeSetting::Existence>, 2> sampled{
            std::pmr::vector<FreeSetting::Existence>(&arena), std::pmr::vector<FreeSetting::Existence>(&arena)};
        for (std::size_t r = 0; r < 2; ++r)
            probes[r].reserve(std::size_t(samples)), sampled[r].reserve(std::size_t(samples));
        for (int k = 0; k < samples; ++k) {
            const double t = k == samples - 1 ? t_hi : t_lo + (t_hi - t_lo) * k / (samples - 1);
            RootCandidates c;
            std::array<FreeSetting::Existence, 2> e;
            f.sample(t, c, e);
            for (std::size_t r = 0; r < 2; ++r) probes[r].push_back({t, c[r]}), sampled[r].push_back(e[r]), keep(c[r]);
            if (lo == hi) break;
        }
        for (std::size_t r = 0; r < 2; ++r) refine_root(f, int(r), probes[r], sampled[r], best, &arena);
    };
    // With every range open the places need only find where each root has a design and
    // the neighbourhood of its peak: 8 a root, twice the fewest that gave the same designs
    // on every load tried; where none has a design the search looks again with 24. A
    // range given takes 24 a root from the start: the nearest setting a refusal names is
    // found among them.
    const int first = f.open() ? 8 : 24;
    search(first);
    if (!fits(best) && first < 24) search(24);
    if (!best.ok) {
        // Nothing in its range matches: the nearest setting over the whole span says
        // what the free capacitor would need.
        const double open_lo = 1e6 / (kFreeReactanceMax * omega), open_hi = 1e6 / (kFreeReactanceMin * omega);
        constexpr int kOpenSamples = 12;  // only for the reason's figure
        const double step = std::pow(open_hi / open_lo, 1.0 / (kOpenSamples - 1));
        for (int k = 0; k < kOpenSamples; ++k)
            for (const Candidate& c : f.both_at(std::log(open_lo * std::pow(step, k)))) keep(c);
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
    return std::string(network_part_name(c.parts.network, c.worst_part, p)) + " needs " +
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

const char* network_part_name(TunerNetwork network, int position, const NetworkPart& p) {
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
    return waves_of(parts.part, int(parts.count), load);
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
        s.network = NetworkParts{};
        s.network.network = c.parts.network, s.network.count = c.parts.count, s.network.part = c.parts.part;
        s.SIDE = c.outcome;
        const bool at_tx = c.outcome == TunerOutcome::shunt_at_transmitter;
        s.XS = l_network ? c.parts.part[at_tx ? 1 : 0].x_ohm : kNaN;
        s.XP = l_network ? c.parts.part[at_tx ? 0 : 1].x_ohm : kNaN;
        s.E4 = 100 * c.efficiency;
        s.DB4 = -10 * std::log10(c.efficiency);
    }
    s.DBTOT = ((s.DB1 + s.DB2) + s.DB3) + s.DB4;
}
