// Random installations, within the entry limits and beyond them where only the sweep
// keys reach: the chain always finishes, the screen stays sound, efficiencies stay in
// range and the integration never exceeds its strip bound.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "models/chain.h"
#include "models/radiation.h"
#include "screens/main_screen.h"
#include "screens/panels.h"
#include "screens/results.h"
#include "screens/windows.h"
#include "tests/support/invariants.h"

namespace {

struct Range {
    double SystemState::*field;
    double low, high;
};

// Typed values: every input anywhere within its entry limits (open ends given a
// generous top), sampled on a log scale so small and large values both occur.
const Range kTyped[] = {
    {&SystemState::L3, 0.0001, 1000}, {&SystemState::ZO3, 20, 2000},
    {&SystemState::D3, 0.1, 100},     {&SystemState::V3, 0.2, 1},
    {&SystemState::ZR, 1, 100},       {&SystemState::L2, 0.0001, 1000},
    {&SystemState::ZO2, 40, 2000},    {&SystemState::D2, 0.1, 100},
    {&SystemState::V2, 0.2, 1},       {&SystemState::LX, 0.5, 2000},
    {&SystemState::H1, 0.1, 1000},    {&SystemState::D1, 0.1, 100},
    {&SystemState::GRND, 0.22, 20000}, {&SystemState::FREQ, 1, 60},
};

// Where only the sweep keys (or absurd typing) take a value: no upper bound at all.
const Range kSwept[] = {
    {&SystemState::FREQ, 1, 1e7},   {&SystemState::LX, 0.5, 1e7},
    {&SystemState::L2, 0.0001, 1e7}, {&SystemState::L3, 0.0001, 1e7},
    {&SystemState::ZO2, 40, 1e6},   {&SystemState::ZO3, 20, 1e6},
    {&SystemState::D1, 0.1, 1e6},   {&SystemState::ZR, 1, 1e9},
};

double log_uniform(std::mt19937_64& rng, double low, double high) {
    std::uniform_real_distribution<double> u(std::log(low), std::log(high));
    return std::exp(u(rng));
}

SystemState random_installation(std::mt19937_64& rng, bool beyond) {
    SystemState s;
    for (const Range& r : kTyped) s.*r.field = log_uniform(rng, r.low, r.high);
    if (beyond)
        for (const Range& r : kSwept)
            if (rng() % 2) s.*r.field = log_uniform(rng, r.low, r.high);
    return s;
}

void expect_efficiency(double e, const char* name, const SystemState& s) {
    if (std::isfinite(e)) {
        EXPECT_GE(e, 0.0) << name << " FREQ=" << s.FREQ << " LX=" << s.LX << " D1=" << s.D1;
        EXPECT_LE(e, 100.0) << name << " FREQ=" << s.FREQ << " LX=" << s.LX;
    }
}

// `typed`: every input within its entry limits, where the dipole is always computable.
void check_installation(SystemState& s, bool typed) {
    CALCULATEALL(s);
    EXPECT_LE(radohms_strips(s.WAV1 / 2), kRadohmsMaxStrips);
    if (typed && !std::isfinite(s.RIN1))
        ADD_FAILURE_AT(__FILE__, __LINE__) << "RIN1=" << s.RIN1 << " FREQ=" << s.FREQ << " LX=" << s.LX
                                           << " H1=" << s.H1 << " D1=" << s.D1 << " U=" << s.U
                                           << " J=" << s.J << " GRND=" << s.GRND;
    expect_efficiency(s.E1, "E1", s);
    expect_efficiency(s.E2, "E2", s);
    expect_efficiency(s.E3, "E3", s);
    // The tuner's efficiency has its floor; it has no value only when there is nothing to match.
    if (std::isfinite(s.RIN3) && s.RIN3 > 0) {
        EXPECT_GE(s.E4, 0.01) << "RIN3=" << s.RIN3 << " XIN3=" << s.XIN3;
        EXPECT_LE(s.E4, 100.0) << "RIN3=" << s.RIN3 << " XIN3=" << s.XIN3;
    } else {
        EXPECT_TRUE(std::isnan(s.E4));
    }
    EXPECT_FALSE(s.SWR2 < 1) << "SWR2 " << s.SWR2;
    EXPECT_FALSE(s.SWR3 < 1) << "SWR3 " << s.SWR3;

    Console con;
    draw_main_screen(con);
    WRITEALL(s, con);
    W7(con);
    WRITERESULTS(s, con);
    for (const std::string& why :
         {invariants::printable_screen(con), invariants::panels_intact(con),
          invariants::result_labels_intact(con), invariants::no_c_library_nonfinite(con)})
        EXPECT_EQ(why, "") << "FREQ=" << s.FREQ << " LX=" << s.LX << " D1=" << s.D1;
    // Nothing of the results reaches the status line or wraps onto it.
    EXPECT_EQ(con.row_text(21), std::string(80, ' '));
    EXPECT_EQ(con.row_text(22), std::string(80, ' '));
}

TEST(Property, InstallationsWithinTheEntryLimits) {
    std::mt19937_64 rng(20261222);
    for (int i = 0; i < 3000 && !HasFailure(); ++i) {
        SystemState s = random_installation(rng, false);
        check_installation(s, true);
    }
}

TEST(Property, InstallationsOnlyTheSweepKeysReach) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 3000 && !HasFailure(); ++i) {
        SystemState s = random_installation(rng, true);
        check_installation(s, false);
    }
}

}  // namespace
