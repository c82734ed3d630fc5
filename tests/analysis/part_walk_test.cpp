// The walk of a listed chain against an independent cascade of two-ports written here:
// each line by its ABCD matrix (its complex Zo and propagation from its figures, the
// model's conductor loss), a balun by its equivalent circuit (the magnetising impedance
// across an ideal transformer; the current balun's winding lines in parallel at the
// input and in series at the output), a choke by its coax, the tuner by its designed
// parts. Every figure agrees within 1e-9.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <tuple>
#include <string>
#include <vector>

#include "analysis/part_walk.h"
#include "models/chain.h"
#include "models/ferrite.h"
#include "state/presets.h"

namespace {

using Complex = std::complex<double>;

struct Abcd {
    Complex a, b, c, d;
};

Abcd operator*(const Abcd& x, const Abcd& y) {
    return {x.a * y.a + x.b * y.c, x.a * y.b + x.b * y.d, x.c * y.a + x.d * y.c, x.c * y.b + x.d * y.d};
}

Abcd series(Complex z) { return {1.0, z, 0.0, 1.0}; }
Abcd shunt(Complex z) { return {1.0, 0.0, 1.0 / z, 1.0}; }
/// V_in = V_out / n, I_in = I_out n: an ideal transformer stepping the voltage up by n.
Abcd transformer(double n) { return {1.0 / n, 0.0, 0.0, n}; }

// A line of the series-R-and-L, shunt-C model: RW of the whole line, its nominal Zo and
// velocity setting L and C, the attenuation RW / 2 Re(Zc) and the phase 2 pi l / lambda / v.
Abcd line(double length, double zo, double velocity, double rw, double mhz) {
    const double omega = 2 * std::numbers::pi * mhz;  // rad/us
    const double uh = length * zo / 300 / velocity;
    const double pf = uh * 1e6 / (zo * zo);
    const Complex zc = std::sqrt(Complex(rw, omega * uh) / Complex(0, omega * pf * 1e-6));
    const Complex gl(rw / zc.real() / 2, 2 * std::numbers::pi * length * mhz / 300 / velocity);
    return {std::cosh(gl), zc * std::sinh(gl), std::sinh(gl) / zc, std::cosh(gl)};
}

double coax_rw(double length, double mhz, double inner, double zo, double v) {
    return length * std::sqrt(mhz) * (1 / inner + std::exp(-zo / 60 / v) / inner) / 12;
}
double twin_rw(double length, double mhz, double wire) { return length * std::sqrt(mhz) / 6 / wire; }

double turn_m(const PartSpec& p) {
    const ToroidSize& t = *find_size(p.core->size);
    return ((t.od_mm - t.id_mm) + 2 * t.height_mm * p.core->stack) * 1e-3;
}

Complex magnetising(const PartSpec& p, double mhz) {
    const ToroidSize& t = *find_size(p.core->size);
    const double l0 = 4e-7 * std::numbers::pi * p.core->turns * p.core->turns * t.height_mm * 1e-3 * p.core->stack *
                      std::log(t.od_mm / t.id_mm) / (2 * std::numbers::pi);
    return Complex(0, 2 * std::numbers::pi * mhz * 1e6 * l0) * permeability(*find_mix(p.core->mix), mhz);
}

Complex input_of(const Abcd& m, Complex load) { return (m.a * load + m.b) / (m.c * load + m.d); }

// The two-port of one part on its load; the tuner's comes from its design on that load
// (the walk's own step), cascaded here part by part.
Abcd two_port(const PartSpec& p, const PartFigures& walked, double mhz) {
    switch (p.kind) {
        case PartKind::coax:
            return line(p.line.length_m, p.line.zo_ohm, p.line.velocity,
                        coax_rw(p.line.length_m, mhz, p.line.conductor_mm, p.line.zo_ohm, p.line.velocity), mhz);
        case PartKind::twinline:
            return line(p.line.length_m, p.line.zo_ohm, p.line.velocity,
                        twin_rw(p.line.length_m, mhz, p.line.conductor_mm), mhz);
        case PartKind::choke: {
            const double l = p.core->turns * turn_m(p);
            return line(l, p.line.zo_ohm, p.line.velocity, coax_rw(l, mhz, p.line.conductor_mm, p.line.zo_ohm, p.line.velocity), mhz);
        }
        case PartKind::balun: {
            const double n = std::sqrt(p.ratio);
            if (p.balun == BalunModel::ideal) return transformer(n);
            if (p.balun == BalunModel::voltage) return shunt(magnetising(p, mhz)) * transformer(n);
            const double l = p.core->turns * turn_m(p);
            const Abcd w = line(l, std::isnan(p.winding_zo_ohm) ? 50 * n : p.winding_zo_ohm, p.winding_velocity,
                                twin_rw(l, mhz, p.winding_wire_mm), mhz);
            // n lines: inputs in parallel (n times the current), outputs in series (n times the voltage).
            return Abcd{1.0, 0.0, 0.0, n} * w * Abcd{1.0 / n, 0.0, 0.0, 1.0};
        }
        case PartKind::tuner: {
            Abcd m{1.0, 0.0, 0.0, 1.0};
            const NetworkParts& net = walked.step.tuner.network;
            for (std::size_t k = 0; k < net.count; ++k) {
                const Complex z(net.part[k].r_ohm, net.part[k].x_ohm);
                m = m * (net.part[k].role == PartRole::series ? series(z) : shunt(z));
            }
            return m;
        }
    }
    return {};
}

PartSpec coax(std::string name, double length) {
    PartSpec p;
    p.kind = PartKind::coax;
    p.name = std::move(name);
    p.line = {length, 50, 2.26, 0.66};
    return p;
}
PartSpec twin(std::string name, double length) {
    PartSpec p;
    p.kind = PartKind::twinline;
    p.name = std::move(name);
    p.line = {length, 450, 1.3, 0.91};
    return p;
}
PartSpec balun(BalunModel model, double ratio, std::string mix = "43") {
    PartSpec p;
    p.kind = PartKind::balun;
    p.name = "balun";
    p.balun = model;
    p.ratio = ratio;
    if (model != BalunModel::ideal) p.core = CoreInputs{mix, "FT-240", 1, 10};
    return p;
}
PartSpec choke() {
    PartSpec p;
    p.kind = PartKind::choke;
    p.name = "choke";
    p.line = {0, 50, 2.95, 0.66};
    p.core = CoreInputs{"31", "FT-240", 2, 12};
    return p;
}
PartSpec tuner(TunerNetwork network) {
    PartSpec p;
    p.kind = PartKind::tuner;
    p.name = "tuner";
    p.tuner.network = network;
    return p;
}

SystemState dipole_at(double mhz) {
    SystemState s;
    G5RV(s);
    s.FREQ = mhz;
    CALCULATEALL(s);
    return s;
}

bool near(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); }

struct CascadeCase {
    std::string what;
    std::vector<PartSpec> parts;
    double mhz;
};

}  // namespace

TEST(PartWalk, EveryKindAtThreePlacesAgreesWithAnIndependentCascade) {
    const std::vector<CascadeCase> cases = {
        {"tuner first, balun between", {tuner(TunerNetwork::t), coax("feed", 20), balun(BalunModel::voltage, 4), twin("ladder", 12)}, 7.1},
        {"tuner between lines", {coax("jumper", 5), tuner(TunerNetwork::lc), balun(BalunModel::current, 4), twin("ladder", 15)}, 14.2},
        {"tuner at the feed point", {choke(), coax("feed", 25), twin("ladder", 8), tuner(TunerNetwork::t)}, 3.6},
        {"no tuner, balun first", {balun(BalunModel::current, 1), coax("feed", 30), choke()}, 10.1},
        {"choke between", {twin("ladder", 6), choke(), coax("feed", 18)}, 21.2},
        {"balun at the antenna", {coax("feed", 10), twin("ladder", 9), balun(BalunModel::voltage, 1, "61")}, 28.5},
        {"ideal 9:1 at the antenna", {tuner(TunerNetwork::pi), coax("feed", 12), balun(BalunModel::ideal, 9)}, 5.3},
    };
    for (const CascadeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SystemState s = dipole_at(c.mhz);
        const ChainWalk walk = walk_parts(s, c.parts, {}, 100);
        ASSERT_TRUE(walk.matched);
        // Impedances from the antenna back, then the waves for one ampere into the dipole.
        const std::size_t n = c.parts.size();
        std::vector<Complex> v(n + 1), i(n + 1);
        v[n] = Complex(s.RIN1, s.XIN1);
        i[n] = 1;
        for (std::size_t k = n; k-- > 0;) {
            const Abcd m = two_port(c.parts[k], walk.parts[k], c.mhz);
            EXPECT_TRUE(std::abs(input_of(m, v[k + 1] / i[k + 1]) - walk.parts[k].z_in) <=
                        1e-9 * std::abs(walk.parts[k].z_in))
                << c.parts[k].name << " " << input_of(m, v[k + 1] / i[k + 1]) << " " << walk.parts[k].z_in;
            v[k] = m.a * v[k + 1] + m.b * i[k + 1];
            i[k] = m.c * v[k + 1] + m.d * i[k + 1];
        }
        EXPECT_TRUE(std::abs(v[0] / i[0] - walk.z_in) <= 1e-9 * std::abs(walk.z_in));
        const double scale = 100 / (v[0] * std::conj(i[0])).real();
        for (std::size_t k = 0; k < n; ++k) {
            const double in_w = (v[k] * std::conj(i[k])).real() * scale;
            const double out_w = (v[k + 1] * std::conj(i[k + 1])).real() * scale;
            EXPECT_PRED2(near, walk.parts[k].in_w, in_w) << c.parts[k].name;
            EXPECT_PRED2(near, walk.parts[k].lost_w, in_w - out_w) << c.parts[k].name;
        }
        const double load_w = (v[n] * std::conj(i[n])).real() * scale;
        EXPECT_PRED2(near, walk.eff_pct, load_w * s.E1 / 100);
        EXPECT_PRED2(near, walk.radiated_w, load_w * s.E1 / 100);
    }
}

namespace {

// A load straight at the part: the walk's dipole is only its feed impedance and efficiency.
SystemState feed_of(Complex z, double mhz) {
    SystemState s;
    s.FREQ = mhz;
    s.LAMBDA = 300 / mhz;
    s.OMEGA = 2 * std::numbers::pi * mhz;
    s.RIN1 = z.real();
    s.XIN1 = z.imag();
    s.E1 = 100;
    return s;
}

}  // namespace

// 603 - j719 ohm on 40 m: a G5RV's ladder line at the balun.
TEST(PartWalk, AVoltageBalunOnAHighImpedanceLoadLosesMoreThanACurrentBalun) {
    const SystemState s = feed_of({603, -719}, 7.1);
    const PartFigures voltage = walk_parts(s, std::vector{balun(BalunModel::voltage, 4)}, {}, 100).parts[0];
    const PartFigures current = walk_parts(s, std::vector{balun(BalunModel::current, 4)}, {}, 100).parts[0];
    EXPECT_GT(voltage.loss_db, 0.1);
    EXPECT_GT(voltage.loss_db, 10 * current.loss_db);
    EXPECT_GT(voltage.core_w, 1);
    EXPECT_EQ(current.core_w, 0);
    EXPECT_EQ(current.flux_mt, 0);
}

TEST(PartWalk, TheVoltageBalunsCoreTakesWhatItsMagnetisingCurrentDissipates) {
    for (const auto& [z, mhz, mix] : {std::tuple{Complex(603, -719), 7.1, "43"}, std::tuple{Complex(40, 25), 3.6, "31"},
                                      std::tuple{Complex(2000, 900), 14.2, "61"}}) {
        SCOPED_TRACE(mix);
        const PartSpec b = balun(BalunModel::voltage, 4, mix);
        const PartFigures f = walk_parts(feed_of(z, mhz), std::vector{b}, {}, 400).parts[0];
        // The input voltage that puts 400 W into the input, across the magnetising impedance.
        const double v_in = std::sqrt(400 / (1.0 / f.z_in).real());
        const Complex zm = magnetising(b, mhz);
        const double i_m = v_in / std::abs(zm);
        EXPECT_PRED2(near, f.core_w, i_m * i_m * zm.real());
        EXPECT_PRED2(near, f.core_w, f.lost_w);  // nothing else in it loses
        // B = sqrt(2) V / (omega N A), A the core's cross-section.
        const ToroidSize& t = *find_size("FT-240");
        const double area = (t.od_mm - t.id_mm) / 2 * t.height_mm * 1e-6;
        EXPECT_PRED2(near, f.flux_mt, std::sqrt(2.0) * v_in / (2 * std::numbers::pi * mhz * 1e6 * 10 * area) * 1e3);
    }
}

TEST(PartWalk, AOneToOneCurrentBalunOnTheSymmetricDipoleLosesOnlyItsWindingLine) {
    const SystemState s = dipole_at(14.2);
    const PartSpec b = balun(BalunModel::current, 1);
    const ChainWalk walk = walk_parts(s, std::vector{coax("feed", 20), b}, {}, 100);
    const PartFigures& f = walk.parts[1];
    // The winding: a 50-ohm line of 10 turns around the FT-240, loaded by the dipole.
    const double l = 10 * turn_m(b);
    const Abcd w = line(l, 50, 0.7, twin_rw(l, 14.2, 1.63), 14.2);
    const Complex zl(s.RIN1, s.XIN1);
    const Complex v_in = w.a * zl + w.b, i_in = w.c * zl + w.d;
    const double line_eff = zl.real() / (v_in * std::conj(i_in)).real() * 100;
    EXPECT_PRED2(near, f.eff_pct, line_eff);
    EXPECT_GT(f.loss_db, 0);
    EXPECT_LT(f.loss_db, 0.05);
    EXPECT_EQ(f.core_w, 0);
}

TEST(PartWalk, ACoreAboveItsFluxLimitIsWarnedOfAndOneBelowIsNot) {
    const SystemState s = feed_of({603, -719}, 7.1);
    const std::vector parts{balun(BalunModel::voltage, 4)};
    const ChainWalk quiet = walk_parts(s, parts, {}, 10);
    const ChainWalk loud = walk_parts(s, parts, {}, 1500);
    EXPECT_LT(quiet.parts[0].flux_mt, quiet.parts[0].flux_limit_mt);
    EXPECT_TRUE(quiet.warnings.empty());
    EXPECT_GT(loud.parts[0].flux_mt, loud.parts[0].flux_limit_mt);
    ASSERT_EQ(loud.warnings.size(), 1u);
    EXPECT_NE(loud.warnings[0].find("balun: flux density"), std::string::npos) << loud.warnings[0];
}
