#include "models/tuner_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

namespace {

using Complex = std::complex<double>;

constexpr double kOmega = 2 * 3.14159265358979323846 * 7.1;  // rad/us at 7.1 MHz
constexpr double kCoilQ = 150, kCapacitorQ = 1000;
constexpr double kUhMin = 0.1, kUhMax = 20, kPfMin = 10, kPfMax = 1000;

TunerSpec spec(TunerNetwork network) {
    TunerSpec t;
    t.network = network;
    t.coil_q = kCoilQ;
    t.capacitor_q = kCapacitorQ;
    t.inductor_uh_min = kUhMin;
    t.inductor_uh_max = kUhMax;
    t.capacitor_pf_min = kPfMin;
    t.capacitor_pf_max = kPfMax;
    return t;
}

// ---- The test's own cascade: ABCD matrices of the listed parts, each with its Q ------

struct Element {
    bool series;
    bool coil;
    double value;  // uH or pF
};

Complex element_z(const Element& e) {
    if (e.coil) return {e.value * kOmega / kCoilQ, e.value * kOmega};
    const double x = -1e6 / (e.value * kOmega);
    return {-x / kCapacitorQ, x};
}

struct Worked {
    Complex z_in;
    double ratio;  // power into the load over power in
};

// Parts listed from the transmitter side; one ampere into the load.
Worked work(const std::vector<Element>& parts, Complex load) {
    Complex a = 1, b = 0, c = 0, d = 1;  // the product of the parts' matrices
    for (const Element& e : parts) {
        const Complex z = element_z(e);
        const Complex na = e.series ? a : a + b / z, nb = e.series ? a * z + b : b;
        const Complex nc = e.series ? c : c + d / z, nd = e.series ? c * z + d : d;
        a = na, b = nb, c = nc, d = nd;
    }
    const Complex v = a * load + b, i = c * load + d;
    return {v / i, load.real() / (v * std::conj(i)).real()};
}

double reflection(Complex z) { return std::abs((z - 50.0) / (z + 50.0)); }

bool within(const Element& e) {
    const double lo = e.coil ? kUhMin : kPfMin, hi = e.coil ? kUhMax : kPfMax;
    return e.value >= lo * (1 - 1e-9) && e.value <= hi * (1 + 1e-9);
}

// Newton's steps in the logarithms of two values so that the cascade shows 50 + j0.
bool solve_two(std::vector<Element>& parts, std::size_t first, Complex load) {
    double u[2] = {std::log(parts[first].value), std::log(parts[first + 1].value)};
    const auto residual = [&](const double* w) {
        parts[first].value = std::exp(w[0]), parts[first + 1].value = std::exp(w[1]);
        return work(parts, load).z_in - 50.0;
    };
    for (int k = 0; k < 80; ++k) {
        const Complex f = residual(u);
        if (!std::isfinite(f.real()) || !std::isfinite(f.imag())) return false;
        if (std::abs(f) < 1e-9) return true;
        Complex j[2];
        for (int n = 0; n < 2; ++n) {
            double w[2] = {u[0], u[1]};
            w[n] += 1e-7;
            j[n] = (residual(w) - f) / 1e-7;
        }
        const double det = j[0].real() * j[1].imag() - j[1].real() * j[0].imag();
        if (!(std::fabs(det) > 0)) return false;
        double du0 = (f.real() * j[1].imag() - j[1].real() * f.imag()) / det;
        double du1 = (j[0].real() * f.imag() - f.real() * j[0].imag()) / det;
        const double step = std::max(std::fabs(du0), std::fabs(du1));
        if (step > 1) du0 /= step, du1 /= step;  // at most a factor e at a time
        u[0] -= du0, u[1] -= du1;
    }
    residual(u);
    return std::abs(work(parts, load).z_in - 50.0) < 1e-9;
}

std::vector<std::vector<Element>> shapes(TunerNetwork n) {
    const Element L{true, true, 1}, C{true, false, 100};
    const auto shunt = [](Element e) { return e.series = false, e; };
    switch (n) {
        case TunerNetwork::lc: return {{shunt(C), L}, {L, shunt(C)}};
        case TunerNetwork::cl: return {{shunt(L), C}, {C, shunt(L)}};
        case TunerNetwork::t: return {{C, shunt(L), C}};
        case TunerNetwork::pi: return {{shunt(C), L, shunt(C)}};
        default: return {};
    }
}

// The least loss (dB) of any setting the grid finds within the ranges; infinity when none.
// A three-part network steps its antenna-side capacitor densely over its range and
// solves the other two from many starts; an L solves both from many starts.
double grid_least_loss_db(TunerNetwork n, Complex load) {
    double best = INFINITY;
    for (std::vector<Element> shape : shapes(n)) {
        const bool three = shape.size() == 3;
        const int free_steps = three ? 600 : 1;
        for (int f = 0; f < free_steps; ++f) {
            if (three) shape[2].value = kPfMin * std::pow(kPfMax / kPfMin, f / double(free_steps - 1));
            for (int a = 0; a < 5; ++a)
                for (int b = 0; b < 5; ++b) {
                    std::vector<Element> p = shape;
                    const auto start = [](Element& e, int k) {
                        const double lo = e.coil ? kUhMin : kPfMin, hi = e.coil ? kUhMax : kPfMax;
                        e.value = lo * std::pow(hi / lo, (k + 0.5) / 5);
                    };
                    start(p[0], a), start(p[1], b);
                    if (!solve_two(p, 0, load)) continue;
                    if (!within(p[0]) || !within(p[1])) continue;
                    best = std::min(best, -10 * std::log10(work(p, load).ratio));
                }
        }
    }
    return best;
}

// Loads in all four quadrants about 50 ohms (below and above in R, either sign of X)
// and at the table's ends, times the four networks: each design is checked by the
// cascade above, and against the grid.
TEST(TunerNetwork, DesignsMatchExactlyWithinRangesAtTheLeastLoss) {
    const Complex loads[] = {{2, -30},   {2, 150},     {12, -3000}, {20, 40},   {300, -500},
                             {200, 600}, {5000, 3000}, {900, -3000}, {5000, -200}, {60, 10}};
    const TunerNetwork networks[] = {TunerNetwork::lc, TunerNetwork::cl, TunerNetwork::t, TunerNetwork::pi};
    int matched_count = 0, unmatched_count = 0;
    for (TunerNetwork n : networks)
        for (Complex load : loads) {
            SCOPED_TRACE(testing::Message() << network_name(n) << " on " << load);
            SystemState s;
            s.RIN3 = load.real(), s.XIN3 = load.imag(), s.OMEGA = kOmega;
            design_network(s, spec(n));
            const double grid = grid_least_loss_db(n, load);
            if (!matched(s.SIDE)) {
                ++unmatched_count;
                EXPECT_FALSE(std::isfinite(grid)) << "the grid finds a setting losing " << grid << " dB";
                EXPECT_FALSE(s.network.no_match_reason.empty());
                continue;
            }
            ++matched_count;
            std::vector<Element> parts;
            for (std::size_t k = 0; k < s.network.count; ++k) {
                const NetworkPart& p = s.network.part[k];
                const PartSetting set = part_setting(p.x_ohm, kOmega);
                parts.push_back({p.role == PartRole::series, set.coil, set.value});
                EXPECT_TRUE(within(parts.back())) << "part " << k + 1 << " " << set.value;
            }
            const Worked w = work(parts, load);
            EXPECT_LE(reflection(w.z_in), 1e-6);
            EXPECT_NEAR(s.E4 / 100, w.ratio, 1e-6);
            ASSERT_TRUE(std::isfinite(grid)) << "the grid finds no setting";
            EXPECT_GE(grid, s.DB4 - 0.01) << "a grid setting loses less";
        }
    // The table must exercise both answers.
    EXPECT_GT(matched_count, 10);
    EXPECT_GT(unmatched_count, 0);
}

TEST(TunerNetwork, NamesReadBackAndAnyLListsTheScreensParts) {
    for (TunerNetwork n : {TunerNetwork::any_l, TunerNetwork::lc, TunerNetwork::cl, TunerNetwork::t,
                           TunerNetwork::pi})
        EXPECT_EQ(network_by_name(network_name(n)), n);
    EXPECT_FALSE(network_by_name("L"));
    SystemState s;
    s.RIN3 = 100, s.XIN3 = 100, s.OMEGA = kOmega;
    CALCULATETUNER(s);
    const SystemState screen = s;
    design_network(s, TunerSpec{});
    EXPECT_EQ(std::memcmp(&s.E4, &screen.E4, sizeof s.E4), 0);  // any-l leaves the screen's figures
    ASSERT_EQ(s.network.count, 2);
    EXPECT_EQ(s.network.part[0].role, PartRole::series);  // shunt at the antenna end
    EXPECT_EQ(s.network.part[0].x_ohm, screen.XS);
    EXPECT_EQ(s.network.part[1].x_ohm, screen.XP);
}

}  // namespace
