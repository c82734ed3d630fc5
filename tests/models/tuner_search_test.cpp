// The T and pi's least-loss search against a dense search of its own over thousands of
// generated loads. The dense search solves the two dependent parts for each setting of
// the free capacitor in closed form (with losses, the match is a quadratic in the
// dependent coil's susceptance or reactance), so it shares nothing with the design's
// own iteration.
#include "models/tuner_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

using Complex = std::complex<double>;
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Ranges {
    const char* name;
    double uh_min, uh_max, pf_min, pf_max;
};

constexpr Ranges kRangeSets[] = {
    {"open", 0, kInf, 0, kInf},
    {"10-1000 pF, 0.1-30 uH", 0.1, 30, 10, 1000},
    {"25-250 pF, 0.5-8 uH", 0.5, 8, 25, 250},
};

struct Case {
    Complex load;
    double omega;  // rad/us
    double coil_q, capacitor_q;
};

// Loads of SWR 1 to about 1000 on 50 ohms, either sign of reactance, 1.8 to 30 MHz.
std::vector<Case> generated_cases(int count) {
    std::mt19937_64 random(27);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Case> cases;
    while (int(cases.size()) < count) {
        const double r = std::exp(std::log(0.5) + unit(random) * (std::log(5000) - std::log(0.5)));
        const double x = (unit(random) < 0.5 ? -1 : 1) * std::exp(unit(random) * std::log(5000.0));
        const Complex g = (Complex(r, x) - 50.0) / (Complex(r, x) + 50.0);
        if ((1 + std::abs(g)) / (1 - std::abs(g)) > 1000) continue;
        const double mhz = 1.8 + unit(random) * (30 - 1.8);
        cases.push_back({{r, x}, 2 * std::numbers::pi * mhz, unit(random) < 0.5 ? 150.0 : 300.0,
                         unit(random) < 0.5 ? 1000.0 : 5000.0});
    }
    return cases;
}

// A part of reactance x with its loss: coils at coil_q, capacitors at capacitor_q.
Complex lossy(double x, const Case& c) { return {std::fabs(x) / (x >= 0 ? c.coil_q : c.capacitor_q), x}; }

// Reactances from the transmitter side: T series-shunt-series, pi shunt-series-shunt.
struct Setting {
    double x[3];
};

// Power into the load over power in, and the reflection the transmitter sees.
std::pair<double, double> worked(bool tee, const Setting& s, const Case& c) {
    Complex v = c.load, i = 1;
    for (int k = 2; k >= 0; --k) {
        const Complex z = lossy(s.x[k], c);
        if ((k == 1) != tee)
            v += i * z;  // series
        else
            i += v / z;  // shunt
    }
    const Complex zin = v / i;
    return {c.load.real() / (v * std::conj(i)).real(), std::abs((zin - 50.0) / (zin + 50.0))};
}

// Real roots of a2 w^2 + a1 w + a0.
std::vector<double> quadratic_roots(double a2, double a1, double a0) {
    const double d = a1 * a1 - 4 * a2 * a0;
    if (!(d >= 0)) return {};
    const double q = -0.5 * (a1 + std::copysign(std::sqrt(d), a1));
    return {q / a2, a0 / q};
}

// Every setting with the free (antenna-side) capacitor at reactance x2 that turns the
// load into exactly 50 ohms.
std::vector<Setting> settings_at(bool tee, double x2, const Case& c) {
    const double el = 1 / c.coil_q, ec = 1 / c.capacitor_q;
    std::vector<Setting> out;
    if (tee) {
        // Y = 1/(load + z2) + w k, w = 1/xp, k = 1/(el + j); input 50 needs
        // Re(conj Y (1 - j ec)) = 50 |Y|^2 and C1 = -Im(1/Y).
        const Complex y1 = 1.0 / (c.load + lossy(x2, c)), k = 1.0 / Complex(el, 1);
        const double p = y1.real(), q = y1.imag(), kr = k.real(), ki = k.imag();
        for (double w : quadratic_roots(50 * std::norm(k), 100 * (p * kr + q * ki) - kr + ec * ki,
                                        50 * std::norm(y1) - p + ec * q)) {
            if (!(w > 0)) continue;
            const Complex z = 1.0 / (y1 + w * k);
            if (z.imag() > 0) out.push_back({{-z.imag(), 1 / w, x2}});
        }
    } else {
        // Z = 1/(1/load + 1/z2) + xs (el + j); input 50 needs 50 (Re Z + ec Im Z) = |Z|^2
        // and C1 from the admittance left over.
        const Complex z1 = 1.0 / (1.0 / c.load + 1.0 / lossy(x2, c));
        const double p = z1.real(), q = z1.imag();
        for (double xs : quadratic_roots(el * el + 1, 2 * (p * el + q) - 50 * (el + ec),
                                         std::norm(z1) - 50 * (p + ec * q))) {
            if (!(xs > 0)) continue;
            const Complex z = z1 + xs * Complex(el, 1);
            if (!(z.imag() > 0)) continue;
            const Complex left = 1.0 / (1.0 / 50.0 - 1.0 / z);
            if (left.imag() < 0) out.push_back({{left.imag(), xs, x2}});
        }
    }
    return out;
}

bool inside(const Setting& s, const Case& c, const Ranges& r) {
    for (double x : s.x) {
        const PartSetting p = part_setting(x, c.omega);
        const double lo = p.coil ? r.uh_min : r.pf_min, hi = p.coil ? r.uh_max : r.pf_max;
        if (!(p.value >= lo * (1 - 1e-9) && p.value <= hi * (1 + 1e-9))) return false;
    }
    return true;
}

// The least loss (dB) over a dense log grid of the free capacitor's span, zoomed twice
// about the best; infinity when no setting fits.
double dense_least_loss_db(bool tee, const Case& c, const Ranges& r) {
    const double lo = r.pf_min > 0 ? r.pf_min : 1e6 / (kFreeReactanceMax * c.omega);
    const double hi = std::isfinite(r.pf_max) ? r.pf_max : 1e6 / (kFreeReactanceMin * c.omega);
    double best = 0, best_t = 0;
    const auto try_at = [&](double t) {
        for (const Setting& s : settings_at(tee, capacitor_reactance(std::exp(t), c.omega), c)) {
            const auto [ratio, reflection] = worked(tee, s, c);
            if (inside(s, c, r) && reflection < 1e-6 && ratio > best) best = ratio, best_t = t;
        }
    };
    constexpr int kGrid = 2000, kZoom = 60;
    const double a = std::log(lo), b = std::log(hi), step = (b - a) / (kGrid - 1);
    for (int k = 0; k < kGrid; ++k) try_at(a + step * k);
    double half = step;
    for (int level = 0; level < 2 && best > 0; ++level) {
        const double centre = best_t;
        for (int k = 0; k <= kZoom; ++k) try_at(std::clamp(centre - half + 2 * half * k / kZoom, a, b));
        half *= 2.0 / kZoom;
    }
    return best > 0 ? -10 * std::log10(best) : kInf;
}

// The design, checked as a setting of its own: every part inside its range and the
// transmitter seeing 50 ohms; its loss as the test's own cascade works it.
double designed_loss_db(bool tee, const Case& c, const Ranges& r, std::string& why) {
    TunerSpec t;
    t.network = tee ? TunerNetwork::t : TunerNetwork::pi;
    t.coil_q = c.coil_q, t.capacitor_q = c.capacitor_q;
    if (r.uh_min > 0) t.inductor_uh_min = r.uh_min;
    if (std::isfinite(r.uh_max)) t.inductor_uh_max = r.uh_max;
    if (r.pf_min > 0) t.capacitor_pf_min = r.pf_min;
    if (std::isfinite(r.pf_max)) t.capacitor_pf_max = r.pf_max;
    SystemState s;
    s.RIN3 = c.load.real(), s.XIN3 = c.load.imag(), s.OMEGA = c.omega;
    design_network(s, t);
    if (!matched(s.SIDE)) return kInf;
    const Setting got{{s.network.part[0].x_ohm, s.network.part[1].x_ohm, s.network.part[2].x_ohm}};
    const auto [ratio, reflection] = worked(tee, got, c);
    if (!inside(got, c, r)) why = "a part outside its range";
    if (!(reflection <= 1e-6)) why = "a reflection of " + std::to_string(reflection);
    if (std::fabs(ratio - s.E4 / 100) > 1e-6) why = "an efficiency other than its own";
    return -10 * std::log10(ratio);
}

// Over 2,000 loads and three sets of ranges, for the T and the pi: a match wherever the
// dense search finds a setting, never more than 0.01 dB above its loss, and every
// design a true setting inside the ranges.
TEST(TunerSearch, TAndPiLoseAtMostAHundredthOfADecibelMoreThanADenseSearch) {
    const std::vector<Case> cases = generated_cases(2000);
    for (bool tee : {true, false})
        for (const Ranges& r : kRangeSets) {
            int matched_count = 0, unmatched_count = 0, failures = 0;
            double worst_gap = 0;
            for (const Case& c : cases) {
                std::string why;
                const double ours = designed_loss_db(tee, c, r, why);
                const double dense = dense_least_loss_db(tee, c, r);
                (std::isfinite(ours) ? matched_count : unmatched_count) += 1;
                if (std::isfinite(dense)) worst_gap = std::max(worst_gap, ours - dense);
                const bool wrong = !why.empty() || (std::isfinite(dense) && !(ours <= dense + 0.01));
                if (wrong && ++failures <= 5) {
                    ADD_FAILURE() << (tee ? "t" : "pi") << ", " << r.name << ", load " << c.load << " at "
                                  << c.omega / (2 * std::numbers::pi) << " MHz, Q " << c.coil_q << "/"
                                  << c.capacitor_q << ": design " << ours << " dB, dense " << dense << " dB"
                                  << (why.empty() ? "" : ", " + why);
                }
            }
            EXPECT_EQ(failures, 0) << (tee ? "t" : "pi") << ", " << r.name << ": worst gap " << worst_gap;
            // The ranges must leave both answers to be checked.
            if (r.pf_min > 0) {
                EXPECT_GT(unmatched_count, 20) << r.name;
            }
            EXPECT_GT(matched_count, 500) << r.name;
        }
}

}  // namespace
