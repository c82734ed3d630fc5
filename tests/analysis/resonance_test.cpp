#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "analysis/evaluate.h"
#include "analysis/resonance.h"
#include "analysis/sweep.h"
#include "state/presets.h"

namespace {

TEST(Resonance, InterpolatesEachSignChangeOnceWithItsDirection) {
    ResonanceFinder finder;
    // Dipole: -10, +10 (zero at 1.5), then +10 to -30 (zero at 2.25). Coax: touches 0
    // exactly at 3, which counts once; NaN on one side finds nothing.
    finder.add(1, -10, -2);
    finder.add(2, 10, -1);
    finder.add(3, -30, 0);
    finder.add(4, -20, 1);  // 0 to 1: not again
    finder.add(5, NAN, 1);
    finder.add(6, 5, 1);
    const std::vector<Resonance>& found = finder.found();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_DOUBLE_EQ(found[0].mhz, 1.5);
    EXPECT_EQ(found[0].at, ResonanceAt::Dipole);
    EXPECT_EQ(resonance_kind_name(found[0]), "series");
    EXPECT_DOUBLE_EQ(found[1].mhz, 2.25);
    EXPECT_EQ(resonance_kind_name(found[1]), "parallel");
    EXPECT_DOUBLE_EQ(found[2].mhz, 3);
    EXPECT_EQ(found[2].at, ResonanceAt::CoaxInput);
}

TEST(Resonance, SweepAcrossTheTopBandDipolesSeriesResonanceFindsItWithinOneStep) {
    SystemState topband;
    TOPBAND(topband);
    const double step = 0.01;
    const SweepPlan plan = SweepPlan::by_step(1.5, 2.2, step);
    ResonanceFinder finder;
    run_sweep(
        topband, plan, {}, [](double mhz, const SystemState& s) { return std::pair(mhz, s); },
        [&](std::size_t, std::pair<double, SystemState>&& p) { finder.add(p.first, p.second); });
    int dipole_series = 0;
    for (const Resonance& r : finder.found()) {
        if (r.at != ResonanceAt::Dipole) continue;
        ++dipole_series;
        EXPECT_TRUE(r.rising);
        // The reactance really changes sign within one step either side of the estimate.
        EXPECT_LT(evaluate(topband, r.mhz - step).XIN1, 0) << r.mhz;
        EXPECT_GT(evaluate(topband, r.mhz + step).XIN1, 0) << r.mhz;
        EXPECT_GT(r.mhz, 1.5);
        EXPECT_LT(r.mhz, 2.2);
    }
    EXPECT_EQ(dipole_series, 1);
}

}  // namespace
