#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "model_support.h"
#include "models/tuner.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

SystemState tuned(double RIN3, double XIN3) {
    SystemState s;
    s.RIN3 = RIN3, s.XIN3 = XIN3;
    CALCULATETUNER(s);
    return s;
}

// The worked loads of the tuner's design, each to the digits its table gives.
TEST(Tuner, WorkedLoads) {
    const struct {
        double RIN3, XIN3;
        TunerOutcome side;
        const char *XS, *XP, *E4, *DB4;
    } rows[] = {
        {100, 100, TunerOutcome::shunt_at_antenna, "86.6025", "-73.2051", "99.2127", "0.0343"},
        {10, -50, TunerOutcome::shunt_at_antenna, "102.470", "88.1174", "97.7398", "0.0993"},
        // The root of 50/RIN3 - 1 is exactly 1 here, so both reactances are exact.
        {25, 10, TunerOutcome::shunt_at_transmitter, "15.0000000", "-50.0000000", "99.7273", "0.0119"},
        {25, 40, TunerOutcome::shunt_at_antenna, "44.1588", "-35.8412", "99.5986", "0.0175"},
        {10000000, 1000, TunerOutcome::shunt_at_antenna, "22360.6", "-22360.7", "0.01", "40.0005"},
    };
    for (const auto& row : rows) {
        const SystemState s = tuned(row.RIN3, row.XIN3);
        SCOPED_TRACE(testing::Message() << "RIN3 " << row.RIN3 << " XIN3 " << row.XIN3);
        EXPECT_EQ(s.SIDE, row.side);
        EXPECT_TRUE(matches_printed(s.XS, row.XS)) << "XS";
        EXPECT_TRUE(matches_printed(s.XP, row.XP)) << "XP";
        EXPECT_TRUE(matches_printed(s.E4, row.E4)) << "E4";
        EXPECT_TRUE(matches_printed(s.DB4, row.DB4)) << "DB4";
    }
    EXPECT_EQ(tuned(10000000, 1000).E4, 0.01);  // the series coil alone takes everything
}

TEST(Tuner, CapacitiveLoadOfHugeParallelResistanceEndsAtTheFloor) {
    const SystemState s = tuned(10, -100000);
    EXPECT_EQ(s.SIDE, TunerOutcome::shunt_at_antenna);
    EXPECT_GT(s.XP, 0);  // a shunt coil, whose own loss no longer matters
    EXPECT_EQ(s.E4, 0.01);
    EXPECT_TRUE(matches_printed(s.DB4, "40.0005"));
}

// XIN3^2/RIN3 overflows: the shunt element still cancels the load's own reactance.
TEST(Tuner, ParallelResistanceTooLargeForADoubleStillGivesTheShuntLimit) {
    const SystemState s = tuned(1e-300, 1e10);
    EXPECT_EQ(s.SIDE, TunerOutcome::shunt_at_antenna);
    EXPECT_EQ(s.XS, kInf);
    EXPECT_NEAR(s.XP, -1e10, 1e-3);
    EXPECT_EQ(s.E4, 0.01);
}

TEST(Tuner, EfficiencyAndLossStayInTheirRangeForAnyMatchableLoad) {
    for (double RIN3 : {1e-3, 0.5, 12.0, 49.9, 50.0, 51.0, 300.0, 1e4, 1e8})
        for (double XIN3 : {-1e6, -500.0, -50.0, -1.0, 0.0, 1.0, 50.0, 500.0, 1e6}) {
            const SystemState s = tuned(RIN3, XIN3);
            SCOPED_TRACE(testing::Message() << "RIN3 " << RIN3 << " XIN3 " << XIN3);
            EXPECT_GE(s.E4, 0.01);
            EXPECT_LE(s.E4, 100);
            EXPECT_GE(s.DB4, 0);
            EXPECT_LE(s.DB4, 40.0006);
            if (s.SIDE == TunerOutcome::shunt_at_antenna)
                EXPECT_GE(s.XS, 0);  // the series element is a coil
            else
                EXPECT_LT(s.XP, 0);  // the shunt element is a capacitor
        }
}

// The exact cases take their limits; each is checked against loads a hair away.
TEST(Tuner, PurelyResistiveLoadTakesTheRequiredShuntItself) {
    const double XI = -200 / std::sqrt(3.0);
    for (double zero : {0.0, -0.0}) {
        const SystemState s = tuned(200, zero);
        EXPECT_EQ(s.XP, XI);
        EXPECT_DOUBLE_EQ(s.XS, 50 * std::sqrt(3.0));
    }
    for (double hair : {1e-9, -1e-9}) EXPECT_NEAR(tuned(200, hair).XP, XI, 1e-6) << hair;
}

TEST(Tuner, ParallelResistanceOfFiftyNeedsNoSeriesElement) {
    const struct {
        double XIN3, XP, E4;
    } cases[] = {
        {25, -50, 100},                        // a capacitor cancels the load's +50
        {-25, 50, 100 * (1 - 0.2272727273 / 50)},  // a lossy coil cancels its -50
    };
    for (const auto& c : cases) {
        const SystemState s = tuned(25, c.XIN3);
        EXPECT_EQ(s.SIDE, TunerOutcome::shunt_at_antenna) << c.XIN3;
        EXPECT_EQ(s.XS, 0) << c.XIN3;
        EXPECT_EQ(s.XP, c.XP) << c.XIN3;
        EXPECT_DOUBLE_EQ(s.E4, c.E4) << c.XIN3;
        const SystemState near = tuned(25, c.XIN3 * (1 + 1e-10));
        EXPECT_NEAR(near.XP, c.XP, 1e-3) << c.XIN3;
        EXPECT_NEAR(near.XS, 0, 1e-3) << c.XIN3;
    }
}

TEST(Tuner, MatchedLoadNeedsNeitherElement) {
    const SystemState s = tuned(50, 0);
    EXPECT_EQ(s.XS, 0);
    EXPECT_EQ(s.XP, kInf);
    EXPECT_EQ(s.E4, 100);
    EXPECT_EQ(s.DB4, 0);
    EXPECT_GT(std::fabs(tuned(50 * (1 + 1e-12), 0).XP), 1e6);
}

TEST(Tuner, LoadAlreadyHoldingTheRequiredShuntNeedsOnlyTheSeriesCoil) {
    // 50 - j50 is 100 in parallel with -j100, exactly the shunt a 100-ohm match needs.
    const SystemState s = tuned(50, -50);
    EXPECT_EQ(s.SIDE, TunerOutcome::shunt_at_antenna);
    EXPECT_EQ(s.XS, 50);
    EXPECT_EQ(s.XP, kInf);
    EXPECT_DOUBLE_EQ(s.E4, 100 * (1 - 1.0 / 220));
    EXPECT_DOUBLE_EQ(s.DB4, 4.343 * std::log(100 / s.E4));
    for (double hair : {1e-7, -1e-7}) EXPECT_GT(std::fabs(tuned(50, -50 + hair).XP), 1e6) << hair;
}

TEST(Tuner, LoadWithoutPositiveFiniteResistanceHasNoMatch) {
    const double nan = std::nan("");
    const struct {
        double RIN3, XIN3;
    } loads[] = {{0, 10}, {-0.0, 10}, {-5, 10}, {nan, 10}, {kInf, 10},
                 {-kInf, 10}, {10, nan}, {10, kInf}, {10, -kInf}};
    for (const auto& load : loads) {
        const SystemState s = tuned(load.RIN3, load.XIN3);
        SCOPED_TRACE(testing::Message() << "RIN3 " << load.RIN3 << " XIN3 " << load.XIN3);
        EXPECT_EQ(s.SIDE, TunerOutcome::no_match);
        for (double v : {s.XS, s.XP, s.E4, s.DB4}) EXPECT_TRUE(std::isnan(v));
    }
}

}  // namespace
