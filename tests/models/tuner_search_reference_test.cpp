// The T and pi's least-loss search against the earlier, slower search it replaced (kept
// in the test tree), over tens of thousands of generated loads and several sets of
// ranges: the same verdict everywhere, never more than a hundredth of a decibel more
// loss, every design a true setting inside its ranges, and the same refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "models/tuner_network.h"
#include "tests/models/earlier_tuner_search.h"

namespace {

using Complex = std::complex<double>;
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Ranges {
    const char* name;
    std::optional<double> uh_min, uh_max, pf_min, pf_max;
};

const Ranges kRangeSets[] = {
    {"open", {}, {}, {}, {}},
    {"10-1000 pF, 0.1-30 uH", 0.1, 30, 10, 1000},
    {"25-250 pF, 0.5-8 uH", 0.5, 8, 25, 250},
    {"at most 500 pF, at most 20 uH", {}, 20, {}, 500},
    {"at least 20 pF, at least 0.3 uH", 0.3, {}, 20, {}},
};

struct Case {
    Complex load;
    double omega;  // rad/us
    std::optional<double> coil_q, capacitor_q;
};

// Loads of SWR 1 to about 1000 on 50 ohms, either sign of reactance, 1.8 to 54 MHz;
// the default coil Q or a given one, lossless capacitors or lossy ones.
std::vector<Case> generated_cases(int count) {
    std::mt19937_64 random(30);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Case> cases;
    while (int(cases.size()) < count) {
        const double r = std::exp(std::log(0.5) + unit(random) * (std::log(5000) - std::log(0.5)));
        const double x = (unit(random) < 0.5 ? -1 : 1) * std::exp(unit(random) * std::log(5000.0));
        const Complex g = (Complex(r, x) - 50.0) / (Complex(r, x) + 50.0);
        if ((1 + std::abs(g)) / (1 - std::abs(g)) > 1000) continue;
        const double mhz = 1.8 + unit(random) * (54 - 1.8);
        const double q_pick = unit(random), c_pick = unit(random);
        cases.push_back({{r, x},
                         2 * std::numbers::pi * mhz,
                         q_pick < 0.4 ? std::nullopt : std::optional<double>(q_pick < 0.7 ? 150 : 300),
                         c_pick < 0.5 ? std::nullopt : std::optional<double>(c_pick < 0.75 ? 1000 : 5000)});
    }
    return cases;
}

// The parts worked as a cascade from the load: power into the load over power in, and
// the reflection the transmitter sees.
std::pair<double, double> worked(const NetworkParts& parts, Complex load) {
    Complex v = load, i = 1;
    for (int k = int(parts.count) - 1; k >= 0; --k) {
        const NetworkPart& p = parts.part[std::size_t(k)];
        const Complex z{p.r_ohm, p.x_ohm};
        if (p.role == PartRole::series)
            v += i * z;
        else
            i += v / z;
    }
    const Complex zin = v / i;
    return {load.real() / (v * std::conj(i)).real(), std::abs((zin - 50.0) / (zin + 50.0))};
}

bool inside(const NetworkParts& parts, double omega, const Ranges& r) {
    for (std::size_t k = 0; k < parts.count; ++k) {
        const PartSetting p = part_setting(parts.part[k].x_ohm, omega);
        const double lo = (p.coil ? r.uh_min : r.pf_min).value_or(0);
        const double hi = (p.coil ? r.uh_max : r.pf_max).value_or(kInf);
        if (!(p.value >= lo * (1 - 1e-9) && p.value <= hi * (1 + 1e-9))) return false;
    }
    return true;
}

TEST(TunerSearch, TAndPiMatchWhereTheEarlierSearchDidAndNeverLoseAHundredthOfADecibelMore) {
    const std::vector<Case> cases = generated_cases(20000);
    for (TunerNetwork network : {TunerNetwork::t, TunerNetwork::pi})
        for (const Ranges& r : kRangeSets) {
            TunerSpec tuner;
            tuner.network = network;
            tuner.inductor_uh_min = r.uh_min, tuner.inductor_uh_max = r.uh_max;
            tuner.capacitor_pf_min = r.pf_min, tuner.capacitor_pf_max = r.pf_max;
            int failures = 0, matched_count = 0, unmatched_count = 0;
            double worst_gap = -kInf;
            for (const Case& c : cases) {
                tuner.coil_q = c.coil_q, tuner.capacitor_q = c.capacitor_q;
                SystemState ours, earlier;
                ours.RIN3 = earlier.RIN3 = c.load.real();
                ours.XIN3 = earlier.XIN3 = c.load.imag();
                ours.OMEGA = earlier.OMEGA = c.omega;
                design_network(ours, tuner);
                earlier_search::design_network(earlier, tuner);
                std::string why;
                if (matched(ours.SIDE) != matched(earlier.SIDE)) {
                    why = matched(ours.SIDE) ? "a match the earlier search did not find" : "no match";
                } else if (matched(ours.SIDE)) {
                    ++matched_count;
                    worst_gap = std::max(worst_gap, ours.DB4 - earlier.DB4);
                    const auto [ratio, reflection] = worked(ours.network, c.load);
                    if (!(ours.DB4 <= earlier.DB4 + 0.01)) why = "more loss";
                    if (!inside(ours.network, c.omega, r)) why = "a part outside its range";
                    if (!(reflection <= 1e-6)) why = "a reflection of " + std::to_string(reflection);
                    if (!(std::fabs(ratio - ours.E4 / 100) <= 1e-6)) why = "an efficiency other than its own";
                } else {
                    ++unmatched_count;
                    // A refusal names the part, the value it needs and its range: the same.
                    if (ours.network.no_match_reason != earlier.network.no_match_reason)
                        why = "the refusal \"" + ours.network.no_match_reason + "\" for \"" +
                              earlier.network.no_match_reason + "\"";
                }
                if (!why.empty() && ++failures <= 5)
                    ADD_FAILURE() << network_name(network) << ", " << r.name << ", load " << c.load << " at "
                                  << c.omega / (2 * std::numbers::pi) << " MHz, Q " << tuner.q() << "/"
                                  << c.capacitor_q.value_or(kInf) << ": " << why << ", design " << ours.DB4
                                  << " dB, earlier " << earlier.DB4 << " dB";
            }
            EXPECT_EQ(failures, 0) << network_name(network) << ", " << r.name << ": worst gap " << worst_gap;
            // Each set of ranges must leave matches to compare; the tight ones also refusals.
            EXPECT_GT(matched_count, 2000) << r.name;
            if (r.pf_min && r.pf_max) {
                EXPECT_GT(unmatched_count, 200) << r.name;
            }
        }
}

}  // namespace
