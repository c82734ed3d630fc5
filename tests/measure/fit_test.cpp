// Fitting a station to measurements made from a changed copy of it: the changed inputs
// come back, within their own uncertainty and within 1 %, from the unchanged station.

#include <gtest/gtest.h>

#include <random>

#include "measure/compare.h"
#include "measure/fit.h"
#include "state/inputs.h"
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

TEST(Fit, FiveKeysReachTheMisfitThreeOfThemReach) {
    // Three inputs changed; the fit of those three and the fit of five (two more, not
    // changed, with ranges of their own) on the same noise-free measurement.
    const SystemState station = g5rv();
    SystemState truth = station;
    truth.L3 = 12.9;
    truth.L2 = 11.4;
    truth.H1 = 8;
    const Measurement m = measured(truth, 0, 1);
    std::vector<FitVary> three = {parse_fit_vary("coax.length_m=5:20", station.L3),
                                  parse_fit_vary("twinline.length_m=5:20", station.L2),
                                  parse_fit_vary("dipole.height_m=5:15", station.H1)};
    std::vector<FitVary> five = three;
    five.push_back(parse_fit_vary("twinline.zo_ohm=300:600", station.ZO2));
    five.push_back(parse_fit_vary("coax.zo_ohm=50:100", station.ZO3));
    const FitResult r3 = fit_station(station, m, {}, three, 50);
    const FitResult r5 = fit_station(station, m, {}, five, 50);
    EXPECT_LT(r3.rms_after, 1e-6);
    EXPECT_LE(r5.rms_after, r3.rms_after + 1e-6);
    EXPECT_NEAR(r5.fitted[0].value, 12.9, 1e-4);
    EXPECT_NEAR(r5.fitted[1].value, 11.4, 1e-4);
    EXPECT_NEAR(r5.fitted[2].value, 8, 1e-3);
}

TEST(Fit, KeysWithoutAPeriodAddNoGridBeyondItsBudget) {
    // Twelve keys: the six with a period in narrow ranges fill the coarse grid, and the six
    // without one (impedances, diameters, balun, soil) stay at the station's own values
    // there; the search's cost no longer grows ninefold a key.
    const SystemState station = g5rv();
    const Measurement m = measured(station, 0.001, 3);
    const std::vector<std::string> periodic = {"coax.length_m=10:11",     "twinline.length_m=10:11",
                                               "coax.velocity=0.64:0.68", "twinline.velocity=0.95:0.99",
                                               "dipole.length_m=31:32",   "dipole.height_m=9.5:10.5"};
    const std::vector<std::string> flat = {"coax.zo_ohm",    "coax.inner_mm", "twinline.zo_ohm",
                                           "twinline.wire_mm", "balun.ratio", "ground.resistivity_ohm_m"};
    std::vector<FitVary> vary, with_period;
    for (const std::string& k : periodic) {
        const InputSpec* in = find_input(k.substr(0, k.find('=')));
        vary.push_back(parse_fit_vary(k, station.*in->member));
    }
    with_period = vary;
    for (const std::string& k : flat) vary.push_back(parse_fit_vary(k, station.*find_input(k)->member));
    ASSERT_EQ(vary.size(), 12u);
    EXPECT_EQ(fit_evaluations(station, m, vary), fit_evaluations(station, m, with_period));
    EXPECT_LT(fit_evaluations(station, m, vary), 1e7);
    const FitResult r = fit_station(station, m, {}, vary, 50);
    EXPECT_LT(r.rms_after, r.rms_before + 1e-12);
    EXPECT_LT(r.rms_after, 0.003);
}

TEST(Fit, TheNoiseOfAMeasurementIsFoundFromItsScatter) {
    // Noise of 0.01 on each part of the reflection: an RMS |dGamma| of 0.014 between
    // points, which the curve's own bending (a long feed at 201 points) only adds to.
    const SystemState station = g5rv();
    const double quiet = measurement_noise(measured(station, 0, 1), 50);
    const double noisy = measurement_noise(measured(station, 0.01, 1), 50);
    EXPECT_GT(noisy, 0.0141 * 0.85);
    EXPECT_LT(noisy, std::hypot(0.0141 * 1.15, quiet));
    Measurement four;
    four.points.assign(4, {7, {50, 0}});
    EXPECT_TRUE(std::isnan(measurement_noise(four, 50)));
}

}  // namespace
