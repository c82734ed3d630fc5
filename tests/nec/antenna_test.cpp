// The chain on NEC-2's antenna: the feed table replaces only the dipole's feed values,
// and the rest of the chain is the usual one computed on them.

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "analysis/evaluate.h"
#include "export/result_fields.h"
#include "models/lines.h"
#include "models/tuner.h"
#include "nec/cross_check.h"
#include "state/presets.h"

namespace {

SystemState preset(void (*load)(SystemState&)) {
    SystemState s;
    load(s);
    return s;
}

// Everything the chain computes after the dipole, as one comparable row.
std::vector<double> after_dipole(const SystemState& s) {
    return {s.RIN2, s.XIN2, s.SWR2, s.E2, s.DB2, s.RIN3, s.XIN3, s.SWR3, s.E3, s.DB3,
            s.XS,   s.XP,   s.E4,   s.DB4, s.DBTOT};
}

}  // namespace

TEST(AntennaFeed, TheModelsOwnDipoleThroughTheTableGivesTheSameChain) {
    for (auto load : {&G5RV, &TOPBAND}) {
        const SystemState inputs = preset(load);
        for (double mhz : {1.85, 3.7, 7.1, 14.15, 28.5}) {
            const SystemState plain = evaluate(inputs, mhz);
            DipoleFeedTable table;
            table.add(inputs, mhz, {plain.RIN1, plain.XIN1, plain.E1});
            const SystemState fed = evaluate(inputs, mhz, {.dipole_feed = &table});
            EXPECT_EQ(after_dipole(fed), after_dipole(plain)) << mhz;
            EXPECT_EQ(fed.SIDE, plain.SIDE);
        }
    }
}

TEST(AntennaFeed, APointMissingFromTheTableIsRefused) {
    const SystemState inputs = preset(&G5RV);
    DipoleFeedTable table;
    table.add(inputs, 14.15, {50, 0, 80});
    EXPECT_NO_THROW(evaluate(inputs, 14.15, {.dipole_feed = &table}));
    EXPECT_THROW(evaluate(inputs, 14.2, {.dipole_feed = &table}), std::out_of_range);
    SystemState higher = inputs;
    higher.H1 = 12;
    EXPECT_THROW(evaluate(higher, 14.15, {.dipole_feed = &table}), std::out_of_range);
}

TEST(AntennaFeed, OnNecsDipoleTheLinesAndTunerWorkOnNecsImpedance) {
    const SystemState inputs = preset(&G5RV);
    const std::vector<double> mhz = {3.6, 7.1, 14.15, 21.2};
    const DipoleFeedTable table = nec_feed_table(station_points(inputs, mhz), {}, {}, {});
    ASSERT_EQ(table.size(), mhz.size());
    for (double f : mhz) {
        const DipoleFeed& feed = *table.find(inputs, f);
        const SystemState s = evaluate(inputs, f, {.dipole_feed = &table});
        EXPECT_EQ(s.RIN1, feed.r_in_ohm);
        EXPECT_EQ(s.XIN1, feed.x_in_ohm);
        EXPECT_EQ(s.E1, feed.eff_pct);
        // The twin line, coax and tuner stages by themselves, loaded with NEC's feed.
        SystemState stages = evaluate(inputs, f);
        stages.RIN1 = feed.r_in_ohm;
        stages.XIN1 = feed.x_in_ohm;
        CALCULATETWINLINEZIN(stages);
        CALCULATETWINLINEEFFCY(stages);
        CALCULATECOAXZIN(stages);
        CALCULATECOAXEFFCY(stages);
        CALCULATETUNER(stages);
        EXPECT_EQ(after_dipole(s), [&] {
            std::vector<double> v = after_dipole(stages);
            v.back() = s.DBTOT;  // the total also holds NEC's dipole loss, checked below
            return v;
        }()) << f;
        const double overall = feed.eff_pct * stages.E2 * stages.E3 * stages.E4 / 1e6;
        EXPECT_NEAR(overall_efficiency(s), overall, 1e-9 * overall) << f;
    }
}
