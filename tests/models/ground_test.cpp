#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "model_support.h"
#include "models/ground.h"

namespace {

// The values the 160-metre dipole hands to the ground loss.
SystemState topband_ground() {
    SystemState s;
    s.GRND = 200, s.L1 = 82.3377, s.H1 = 15, s.D1 = 1.65, s.SD = 5.12989;
    s.OMEGA = 11.9381, s.L = 167.258, s.THETA = 0.698971;
    return s;
}

// The ground-loss design worked for those inputs, to the digits the example gives.
TEST(GroundLoss, TopbandWorkedExample) {
    SystemState s = topband_ground();
    CALCULATEINDUCEDGROUNDLOSSRESISTANCE(s);
    expect_printed(s, std::array<PrintedField, 8>{{{"RSLAB", &SystemState::RSLAB, "105.6"},
                                                   {"M", &SystemState::M, "15.27"},
                                                   {"XM", &SystemState::XM, "182.2"},
                                                   {"RG", &SystemState::RG, "79.07"},
                                                   {"CG", &SystemState::CG, "435.5"},
                                                   {"RC", &SystemState::RC, "6.228"},
                                                   {"XL", &SystemState::XL, "1997"},
                                                   {"RGRND", &SystemState::RGRND, "19.99"}}});
}

TEST(GroundLoss, VanishesForADipoleAQuarterWaveAboveTheEffectiveGround) {
    for (double soil : {0.22, 200.0, 20000.0}) {
        SystemState s = topband_ground();
        s.GRND = soil;
        s.THETA = std::numbers::pi / 2;
        CALCULATEINDUCEDGROUNDLOSSRESISTANCE(s);
        EXPECT_GT(s.RG + s.RC, 1e-3) << soil;  // the paths themselves still lose
        EXPECT_LT(std::fabs(s.RGRND), 1e-25) << soil;
    }
}

}  // namespace
