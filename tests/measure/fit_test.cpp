// Fitting a station to measurements made from a changed copy of it: the changed inputs
// come back, within their own uncertainty and within 1 %, from the unchanged station.

#include <gtest/gtest.h>

#include <random>

#include "measure/compare.h"
#include "measure/fit.h"
#include "state/presets.h"

namespace {

SystemState g5rv() {
    SystemState s;
    G5RV(s);
    return s;
}

/// The shack end of `truth` at 201 points from 3 to 30 MHz, with Gaussian noise of
/// `noise` on the real and imaginary parts of the reflection.
Measurement measured(const SystemState& truth, double noise, unsigned seed) {
    Measurement m;
    for (int i = 0; i <= 200; ++i) m.points.push_back({3 + 27.0 * i / 200, {}});
    const auto z = model_impedances(truth, m, {});
    std::mt19937 random(seed);
    std::normal_distribution<double> n(0, noise);
    for (std::size_t i = 0; i < z.size(); ++i)
        m.points[i].z_ohm = impedance_of(reflection_of(z[i], 50) + std::complex<double>(n(random), n(random)), 50);
    return m;
}

struct Change {
    double SystemState::*member;
    const char* key;
    double value;
};

TEST(Fit, ChangedInputsAreRecoveredFromTheUnchangedStation) {
    const std::vector<std::vector<Change>> cases = {
        {{&SystemState::L3, "coax.length_m", 12.9}},
        // Several half-waves of 30 MHz away: a local search from 10.62 m ends in a wrong valley.
        {{&SystemState::L3, "coax.length_m", 17.5}},
        {{&SystemState::LX, "dipole.length_m", 29.8}, {&SystemState::H1, "dipole.height_m", 12.5}},
        {{&SystemState::L2, "twinline.length_m", 9.1}, {&SystemState::LX, "dipole.length_m", 32.6}},
        {{&SystemState::L3, "coax.length_m", 8.7}, {&SystemState::L2, "twinline.length_m", 11.4},
         {&SystemState::H1, "dipole.height_m", 8.0}},
    };
    const SystemState station = g5rv();
    unsigned seed = 1;
    for (const auto& changes : cases) {
        SystemState truth = station;
        std::vector<FitVary> vary;
        for (const Change& c : changes) {
            SCOPED_TRACE(c.key);
            truth.*c.member = c.value;
            vary.push_back(parse_fit_vary(c.key, station.*c.member));
        }
        const FitResult r = fit_station(station, measured(truth, 0.002, seed++), {}, vary, 50);
        ASSERT_EQ(r.fitted.size(), changes.size());
        EXPECT_LT(r.rms_after, 0.004);
        EXPECT_GT(r.rms_before, 10 * r.rms_after);
        for (std::size_t i = 0; i < changes.size(); ++i) {
            SCOPED_TRACE(changes[i].key);
            const FittedValue& f = r.fitted[i];
            EXPECT_EQ(f.start, station.*changes[i].member);
            EXPECT_GT(f.sigma, 0);
            EXPECT_LT(std::abs(f.value - changes[i].value), 3 * f.sigma) << f.value << " +- " << f.sigma;
            EXPECT_LT(std::abs(f.value - changes[i].value), 0.01 * changes[i].value) << f.value;
        }
    }
}

}  // namespace
