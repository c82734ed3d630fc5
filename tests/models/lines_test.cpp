#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "model_support.h"
#include "models/lines.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A state at FREQ MHz with the frequency values the chain would derive.
SystemState at_frequency(double FREQ) {
    SystemState s;
    s.FREQ = FREQ;
    s.OMEGA = 2 * std::numbers::pi * FREQ;
    s.LAMBDA = 300 / FREQ;
    return s;
}

SystemState twin_line(double FREQ, double L2, double ZO2, double D2, double V2, double R,
                      double X) {
    SystemState s = at_frequency(FREQ);
    s.L2 = L2, s.ZO2 = ZO2, s.D2 = D2, s.V2 = V2, s.RIN1 = R, s.XIN1 = X;
    CALCULATETWINLINEZIN(s);
    CALCULATETWINLINEEFFCY(s);
    return s;
}

// The example cable of the coaxial worked example, loaded by a twin-line input.
SystemState coax_line(double L3, double ZR, double RIN2, double XIN2) {
    SystemState s = at_frequency(14);
    s.L3 = L3, s.ZO3 = 50, s.D3 = 1.0, s.V3 = 0.66, s.ZR = ZR, s.RIN2 = RIN2, s.XIN2 = XIN2;
    CALCULATECOAXZIN(s);
    CALCULATECOAXEFFCY(s);
    return s;
}

// The line design's worked example: 20 m of 450-ohm line, 1.0 mm wire, velocity 0.9,
// into 75 - j120 ohms at 14 MHz, at the displayed precision.
TEST(TwinLine, WorkedExample) {
    const SystemState s = twin_line(14, 20, 450, 1.0, 0.9, 75, -120);
    expect_printed(s, std::array<PrintedField, 12>{{
                          {"WAV2", &SystemState::WAV2, "1.0370"},
                          {"RW2", &SystemState::RW2, "12.472"},
                          {"RO2", &SystemState::RO2, "450.001"},
                          {"XO2", &SystemState::XO2, "-0.957"},
                          {"N2", &SystemState::N2, "0.013858"},
                          {"DB30M2", &SystemState::DB30M2, "0.18"},
                          {"RIN2", &SystemState::RIN2, "76.3"},
                          {"XIN2", &SystemState::XIN2, "-15.1"},
                          {"GAMMA2", &SystemState::GAMMA2, "0.7303"},
                          {"SWR2", &SystemState::SWR2, "6.4"},
                          {"E2", &SystemState::E2, "91.3"},
                          {"DB2", &SystemState::DB2, "0.39"},
                      }});
}

TEST(TwinLine, ZeroLengthPassesTheLoadButStillShowsMismatchAndCableLoss) {
    const SystemState s = twin_line(14, 0.0001, 450, 1, 0.95, 60, 25);
    expect_printed(s, std::array<PrintedField, 7>{{{"WAV2", &SystemState::WAV2, "0.0000"},
                                                   {"RIN2", &SystemState::RIN2, "60.0"},
                                                   {"XIN2", &SystemState::XIN2, "25.0"},
                                                   {"SWR2", &SystemState::SWR2, "7.5"},
                                                   {"DB30M2", &SystemState::DB30M2, "0.18"},
                                                   {"E2", &SystemState::E2, "100.0"},
                                                   {"DB2", &SystemState::DB2, "0.00"}}});
}

TEST(TwinLine, HalfWaveReturnsNearlyItsLoad) {
    const SystemState s = twin_line(14.15, 10.389, 450, 1.3, 0.98, 100, 0);
    expect_printed(s, std::array<PrintedField, 4>{{{"WAV2", &SystemState::WAV2, "0.5000"},
                                                   {"RIN2", &SystemState::RIN2, "102.4"},
                                                   {"XIN2", &SystemState::XIN2, "0.0"},
                                                   {"E2", &SystemState::E2, "97.4"}}});
}

TEST(TwinLine, MatchedLoadSeesZoAndOnlyTheMatchedLoss) {
    const SystemState probe = twin_line(14, 20, 450, 1.0, 0.9, 75, -120);
    const SystemState s = twin_line(14, 20, 450, 1.0, 0.9, probe.RO2, probe.XO2);
    EXPECT_EQ(s.GAMMA2, 0.0);
    EXPECT_EQ(s.SWR2, 1.0);
    EXPECT_NEAR(s.RIN2, s.RO2, 1e-9 * s.RO2);
    EXPECT_NEAR(s.XIN2, s.XO2, 1e-9 * s.RO2);
    EXPECT_NEAR(s.E2, 100 * std::exp(-2 * s.N2), 1e-12 * 100);
    EXPECT_NEAR(s.DB2, 4.342945 * 2 * s.N2, 1e-12);
    EXPECT_NEAR(s.DB30M2 * s.L2 / 30, 8.686 * s.N2, 1e-15);
}

TEST(TwinLine, AttenuationCapAtEightNepers) {
    const SystemState s = twin_line(60, 1000, 450, 0.1, 0.95, 60, 25);
    EXPECT_TRUE(matches_printed(s.RW2 / s.RO2 / 2, "14.34")) << "uncapped nepers";
    EXPECT_EQ(s.N2, 8);
    expect_printed(s, std::array<PrintedField, 4>{{{"DB30M2", &SystemState::DB30M2, "3.74"},
                                                   {"RIN2", &SystemState::RIN2, "450.0"},
                                                   {"XIN2", &SystemState::XIN2, "-4.9"},
                                                   {"DB2", &SystemState::DB2, "73.31"}}});
}

TEST(TwinLine, OnlyAStronglyInductiveLoadReflectsMoreThanAll) {
    // Against a complex Zo the magnitude passes 1 exactly when RIN1 RO2 + XIN1 XO2 < 0.
    const SystemState over = twin_line(14, 20, 450, 1.0, 0.9, 1, 1000);
    ASSERT_LT(over.RIN1 * over.RO2 + over.XIN1 * over.XO2, 0);
    EXPECT_GT(over.GAMMA2, 1);
    EXPECT_EQ(over.SWR2, kInf);
    for (double X : {-1000.0, 0.0, 100.0}) {
        const SystemState s = twin_line(14, 20, 450, 1.0, 0.9, 1, X);
        EXPECT_LT(s.GAMMA2, 1) << X;
        EXPECT_GT(s.SWR2, 1) << X;
        EXPECT_TRUE(std::isfinite(s.SWR2)) << X;
    }
}

TEST(StandingWaveRatio, FromReflectionMagnitude) {
    const struct {
        double gamma, swr;
    } cases[] = {{0, 1}, {0.5, 3}, {0.7303, 1.7303 / 0.2697}, {1, kInf}, {1.0002, kInf}, {7, kInf}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(swr_from_gamma(c.gamma), c.swr) << c.gamma;
    EXPECT_TRUE(std::isnan(swr_from_gamma(std::nan(""))));
}

// The coaxial line's worked example, continuing the twin line's: 15 m of 50-ohm cable,
// 1.0 mm inner, velocity 0.66, behind a 4:1 balun at 14 MHz, at the displayed precision.
TEST(CoaxLine, WorkedExampleBehindAFourToOneBalun) {
    const SystemState s = coax_line(15, 4, 76.2727, -15.1176);
    const double inverse_dout = 1 / 3.5347;
    EXPECT_NEAR(s.RW3, 15 * std::sqrt(14.0) * (1 / 1.0 + inverse_dout) / 12, 5e-5);
    expect_printed(s, std::array<PrintedField, 12>{{
                          {"RW3", &SystemState::RW3, "6.0003"},
                          {"RO3", &SystemState::RO3, "50.002"},
                          {"XO3", &SystemState::XO3, "-0.450"},
                          {"N3", &SystemState::N3, "0.060000"},
                          {"WAV3", &SystemState::WAV3, "1.0606"},
                          {"DB30M3", &SystemState::DB30M3, "1.04"},
                          {"RIN3", &SystemState::RIN3, "23.2"},
                          {"XIN3", &SystemState::XIN3, "12.0"},
                          {"GAMMA3", &SystemState::GAMMA3, "0.4496"},
                          {"SWR3", &SystemState::SWR3, "2.6"},
                          {"E3", &SystemState::E3, "83.6"},
                          {"DB3", &SystemState::DB3, "0.78"},
                      }});
}

TEST(CoaxLine, ZeroLengthShowsTheTwinLineInputDividedByTheBalunRatio) {
    const SystemState s = coax_line(0.0001, 4, 600, -300);
    expect_printed(s, std::array<PrintedField, 6>{{{"RIN3", &SystemState::RIN3, "150.0"},
                                                   {"XIN3", &SystemState::XIN3, "-75.0"},
                                                   {"SWR3", &SystemState::SWR3, "3.8"},
                                                   {"E3", &SystemState::E3, "100.0"},
                                                   {"DB3", &SystemState::DB3, "0.00"},
                                                   {"DB30M3", &SystemState::DB30M3, "1.04"}}});
}

TEST(CoaxLine, OneToOneBalunIsTheTwinLineModelWithCoaxResistance) {
    SystemState coax = coax_line(15, 1, 76.2727, -15.1176);
    SystemState twin = at_frequency(14);
    twin.L2 = 15, twin.ZO2 = 50, twin.V2 = 0.66, twin.RIN1 = 76.2727, twin.XIN1 = -15.1176;
    twin.D2 = 2 / (1 + std::exp(-50 / 60.0 / 0.66));  // same conductor resistance
    CALCULATETWINLINEZIN(twin);
    CALCULATETWINLINEEFFCY(twin);
    EXPECT_NEAR(twin.RW2, coax.RW3, 1e-12);
    EXPECT_NEAR(twin.RIN2, coax.RIN3, 1e-9);
    EXPECT_NEAR(twin.XIN2, coax.XIN3, 1e-9);
    EXPECT_NEAR(twin.E2, coax.E3, 1e-9);
}

TEST(CoaxLine, StrongInductiveTwinLineInputPassesUnitReflection) {
    const SystemState s = coax_line(15, 4, 10, 1200);
    EXPECT_TRUE(matches_printed(s.GAMMA3, "1.0002"));
    EXPECT_EQ(s.SWR3, kInf);
    EXPECT_TRUE(std::isfinite(s.RIN3) && std::isfinite(s.E3));
}

TEST(CoaxLine, HugeImpedanceLeavesOnlyTheInnerConductorResistance) {
    for (double ZO3 : {9000.0, 1e5, 1e6}) {
        ASSERT_EQ(std::exp(ZO3 / 60 / 0.2), kInf);  // the outer diameter itself overflows
        SystemState s = coax_line(15, 4, 76.2727, -15.1176);
        s.ZO3 = ZO3, s.V3 = 0.2;
        CALCULATECOAXZIN(s);
        CALCULATECOAXEFFCY(s);
        EXPECT_NEAR(s.RW3, 15 * std::sqrt(14.0) / 1.0 / 12, 1e-12) << ZO3;
        for (double v : {s.RO3, s.N3, s.RIN3, s.XIN3, s.GAMMA3, s.E3})
            EXPECT_TRUE(std::isfinite(v)) << ZO3;
    }
}

}  // namespace
