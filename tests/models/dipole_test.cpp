#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "model_support.h"
#include "models/chain.h"
#include "models/radiation.h"

namespace {

// The dipole's inputs reach it through the chain's end-effect step, so each case runs
// the whole chain and reads the dipole's values.
SystemState computed(void (*preset)(SystemState&), double height = 0) {
    SystemState s;
    preset(s);
    if (height > 0) s.H1 = height;
    CALCULATEALL(s);
    return s;
}

const double kVelocityFactorCap = 1 - 0.5 * std::exp(-11.0);

// The dipole's design worked for the 160-metre preset (1.9 MHz, 80 m at 15 m over
// 200 ohm-metre soil), each value to the digits the worked example gives.
TEST(Dipole, TopbandWorkedExample) {
    const SystemState s = computed(topband_inputs);
    EXPECT_TRUE(matches_printed(2 * RADOHMS(s.WAV1 / 2), "82.6025")) << "RR before height";
    expect_printed(s, std::array<PrintedField, 19>{{
                          {"WAV1", &SystemState::WAV1, "0.521472"},
                          {"U", &SystemState::U, "10.1568"},
                          {"ZO1", &SystemState::ZO1, "1218.82"},
                          {"L", &SystemState::L, "167.258"},
                          {"RR", &SystemState::RR, "34.1976"},
                          {"SD", &SystemState::SD, "5.12989"},
                          {"THETA", &SystemState::THETA, "0.698971"},
                          {"RW1", &SystemState::RW1, "5.73206"},
                          {"RGRND", &SystemState::RGRND, "19.9935"},
                          {"RTOT", &SystemState::RTOT, "94.1209"},
                          {"RO1", &SystemState::RO1, "1218.48"},
                          {"XO1", &SystemState::XO1, "28.7021"},
                          {"N1", &SystemState::N1, "0.0386223"},
                          {"VF", &SystemState::VF, "0.999992"},
                          {"WAV4", &SystemState::WAV4, "0.260738"},
                          {"RIN1", &SystemState::RIN1, "45.31"},
                          {"XIN1", &SystemState::XIN1, "83.33"},
                          {"E1", &SystemState::E1, "72.67"},
                          {"DB1", &SystemState::DB1, "1.387"},
                      }});
    EXPECT_EQ(s.VF, kVelocityFactorCap);  // the height term is capped at 11
}

TEST(Dipole, G5rvIsAboveAQuarterWaveSoRadiatesAsInFreeSpace) {
    const SystemState s = computed(g5rv_inputs);
    EXPECT_EQ(s.THETA, std::numbers::pi / 2);
    EXPECT_EQ(s.RR, 2 * RADOHMS(s.WAV1 / 2) * (std::sin(s.THETA) * std::sin(s.THETA)));
    EXPECT_LT(std::fabs(s.RGRND), 1e-25);
    expect_printed(s, std::array<PrintedField, 6>{{{"RR", &SystemState::RR, "105.278"},
                                                   {"RTOT", &SystemState::RTOT, "216.670"},
                                                   {"RIN1", &SystemState::RIN1, "108.01"},
                                                   {"XIN1", &SystemState::XIN1, "0.28"},
                                                   {"E1", &SystemState::E1, "97.18"},
                                                   {"DB1", &SystemState::DB1, "0.1243"}}});
}

TEST(Dipole, TopbandLoweredToHalfAMetreLosesMostToTheSoil) {
    const SystemState s = computed(topband_inputs, 0.5);
    EXPECT_TRUE(matches_printed(-std::log(2 * (1 - s.VF)), "1.554")) << "height term, uncapped";
    expect_printed(s, std::array<PrintedField, 8>{{{"VF", &SystemState::VF, "0.894292"},
                                                   {"WAV4", &SystemState::WAV4, "0.291556"},
                                                   {"RR", &SystemState::RR, "1.22267"},
                                                   {"RGRND", &SystemState::RGRND, "77.08"},
                                                   {"E1", &SystemState::E1, "2.868"},
                                                   {"DB1", &SystemState::DB1, "15.42"},
                                                   {"RIN1", &SystemState::RIN1, "38.70"},
                                                   {"XIN1", &SystemState::XIN1, "227.9"}}});
}

TEST(Dipole, BeyondHalfAWaveZoStopsGrowingButInductanceDoesNot) {
    SystemState longer;
    topband_inputs(longer);
    longer.LX = 120;
    CALCULATEALL(longer);
    const SystemState preset = computed(topband_inputs);
    ASSERT_LT(preset.LAMBDA / 2, preset.L1);
    EXPECT_EQ(longer.U, preset.U);  // both use half a wavelength for the geometry
    EXPECT_EQ(longer.ZO1, preset.ZO1);
    EXPECT_NEAR(longer.L / preset.L, longer.L1 / preset.L1, 1e-15);
}

TEST(Dipole, CapsHoldForAVeryLossyDipoleAndAHighOne) {
    SystemState lossy;
    topband_inputs(lossy);
    lossy.LX = 10000, lossy.D1 = 0.1, lossy.FREQ = 60, lossy.H1 = 10;
    CALCULATEALL(lossy);
    EXPECT_EQ(lossy.N1, 7);
    EXPECT_TRUE(std::isfinite(lossy.RIN1) && std::isfinite(lossy.XIN1));

    SystemState high;
    topband_inputs(high);
    high.H1 = 1000, high.D1 = 0.1, high.LX = 0.5;
    CALCULATEALL(high);
    EXPECT_LE(high.VF, kVelocityFactorCap);
    EXPECT_GT(high.VF, 0.5);
}

// Geometries outside the thin-wire model: nothing that cannot be computed may come out
// as a finite number, all the way to the overall loss.
TEST(Dipole, DegenerateGeometryYieldsNoFiniteResult) {
    const struct {
        const char* why;
        double H1, D1, LX, FREQ;
    } cases[] = {
        {"conductor thicker than twice the height", 0.1, 250, 0.5, 1.9},
        {"geometry factor below zero", 0.1, 199.9, 0.5, 1.9},
        {"end-effect denominator negative", 15, 2000, 80, 60},
        {"end-effect denominator far below zero", 15, 1e9, 80, 1.9},
    };
    for (const auto& c : cases) {
        SystemState s;
        topband_inputs(s);
        s.H1 = c.H1, s.D1 = c.D1, s.LX = c.LX, s.FREQ = c.FREQ;
        CALCULATEALL(s);
        for (double v : {s.RIN1, s.XIN1, s.E1, s.DB1, s.RIN2, s.E2, s.RIN3, s.XS, s.DBTOT})
            EXPECT_FALSE(std::isfinite(v)) << c.why;
    }
}

}  // namespace
