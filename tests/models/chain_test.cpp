#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "export/result_fields.h"
#include "model_support.h"
#include "models/chain.h"
#include "state/inputs.h"
#include "models/radiation.h"

namespace {

SystemState computed(void (*preset)(SystemState&)) {
    SystemState s;
    preset(s);
    CALCULATEALL(s);
    return s;
}

// The end-effect step's worked lengths at 1.9 and 14.15 MHz, on both sides of half a
// wavelength, to the digits they are given to.
TEST(Chain, EndEffectAndElectricalLength) {
    const struct {
        double FREQ, D1, LX;
        const char *LAMBDA, *J, *L1;
    } cases[] = {
        {1.9, 1.65, 80, "157.895", "0.0296115", "82.3377"},
        {1.9, 1.65, 40, "157.895", "0.0296115", "40.6001"},
        {1.9, 1.65, 300 / 1.9 / 2, "157.895", "0.0296115", "81.2851"},
        {14.15, 1.63, 31.401, "21.2014", "0.0365858", "31.7888"},
        {14.15, 1.63, 10, "21.2014", "0.0365858", "10.3451"},
    };
    for (const auto& c : cases) {
        SystemState s;
        topband_inputs(s);
        s.FREQ = c.FREQ, s.D1 = c.D1, s.LX = c.LX;
        CALCULATEALL(s);
        SCOPED_TRACE(testing::Message() << "FREQ " << c.FREQ << " LX " << c.LX);
        EXPECT_TRUE(matches_printed(s.LAMBDA, c.LAMBDA));
        EXPECT_TRUE(matches_printed(s.J, c.J));
        EXPECT_TRUE(matches_printed(s.L1, c.L1));
        EXPECT_EQ(s.LX, c.LX);  // the entered length is never changed
    }
    SystemState half_wave;  // both formulas meet at half a wavelength
    topband_inputs(half_wave);
    half_wave.LX = 300 / 1.9 / 2;
    CALCULATEALL(half_wave);
    EXPECT_NEAR(half_wave.L1, half_wave.LX + half_wave.J * half_wave.LAMBDA / 2, 1e-12);
}

// The tuner design's closing example: what the whole chain hands it for the 160-metre preset.
TEST(Chain, TopbandTunerSeesTheCoaxInput) {
    const SystemState s = computed(topband_inputs);
    EXPECT_EQ(s.SIDE, TunerOutcome::shunt_at_antenna);
    expect_printed(s, std::array<PrintedField, 6>{{{"RIN3", &SystemState::RIN3, "412.49"},
                                                   {"XIN3", &SystemState::XIN3, "886.78"},
                                                   {"XS", &SystemState::XS, "336.82"},
                                                   {"XP", &SystemState::XP, "-260.96"},
                                                   {"E4", &SystemState::E4, "96.94"},
                                                   {"DB4", &SystemState::DB4, "0.1351"}}});
}

// What the results screen shows, at its decimals. The values are the results table's own
// worked readings for the two presets.
struct ScreenValue {
    const char* what;
    std::function<double(const SystemState&)> value;
    const char* shown;
};

// A value the screen derives from the computed state (the dipole's electrical length, the
// tuner's components, the overall efficiency and S-units), as the program's named
// results define it for every output.
std::function<double(const SystemState&)> result(std::string_view name) {
    const ResultField* field = find_result(name);
    if (field == nullptr || field->number == nullptr) {
        ADD_FAILURE() << "no numeric result " << name;
        return [](const SystemState&) { return std::nan(""); };
    }
    return field->number;
}

void expect_screen(const SystemState& s, const std::vector<ScreenValue>& rows) {
    for (const ScreenValue& row : rows) EXPECT_TRUE(matches_printed(row.value(s), row.shown)) << row.what;
}

#define FIELD(name) [](const SystemState& s) { return s.name; }

TEST(Chain, TopbandResultsScreen) {
    const SystemState s = computed(topband_inputs);
    EXPECT_EQ(s.SIDE, TunerOutcome::shunt_at_antenna);
    EXPECT_GT(s.XS, 0);
    EXPECT_LT(s.XP, 0);
    expect_screen(s, {
        {"WAV3", FIELD(WAV3), "0.0095"}, {"WAV2", FIELD(WAV2), "0.0990"},
        {"dipole length", result("dipole_wavelengths"), "0.5215"},
        {"RIN3", FIELD(RIN3), "412.5"}, {"RIN2", FIELD(RIN2), "95.9"}, {"RIN1", FIELD(RIN1), "45.3"},
        {"XIN3", FIELD(XIN3), "886.8"}, {"XIN2", FIELD(XIN2), "459.8"}, {"XIN1", FIELD(XIN1), "83.3"},
        {"SWR3", FIELD(SWR3), "53.3"}, {"SWR2", FIELD(SWR2), "10.4"},
        {"DB30M3", FIELD(DB30M3), "0.52"}, {"DB30M2", FIELD(DB30M2), "0.07"},
        {"E3", FIELD(E3), "99.9"}, {"E2", FIELD(E2), "94.4"}, {"E1", FIELD(E1), "72.7"},
        {"DB3", FIELD(DB3), "0.01"}, {"DB2", FIELD(DB2), "0.25"}, {"DB1", FIELD(DB1), "1.39"},
        {"series uH", result("tuner_series_uh"), "28.21"}, {"shunt pF", result("tuner_shunt_pf"), "321"},
        {"E4", FIELD(E4), "96.9"}, {"overall efficiency", result("overall_eff_pct"), "66.4"},
        {"DBTOT", FIELD(DBTOT), "1.8"}, {"S-units", result("overall_s_units"), "0.3"},
    });
}

TEST(Chain, G5rvResultsScreen) {
    const SystemState s = computed(g5rv_inputs);
    EXPECT_EQ(s.SIDE, TunerOutcome::shunt_at_antenna);
    EXPECT_GT(s.XS, 0);
    EXPECT_LT(s.XP, 0);
    EXPECT_LT(s.XIN3, 0);  // shown in the capacitive colours
    expect_screen(s, {
        {"WAV3", FIELD(WAV3), "0.7532"}, {"WAV2", FIELD(WAV2), "0.5000"},
        {"dipole length", result("dipole_wavelengths"), "1.4994"},
        {"RIN3", FIELD(RIN3), "52.4"}, {"RIN2", FIELD(RIN2), "110.4"}, {"RIN1", FIELD(RIN1), "108.0"},
        {"XIN3", FIELD(XIN3), "-0.1"}, {"XIN2", FIELD(XIN2), "0.3"}, {"XIN1", FIELD(XIN1), "0.3"},
        {"SWR3", FIELD(SWR3), "1.5"}, {"SWR2", FIELD(SWR2), "4.2"},
        {"DB30M3", FIELD(DB30M3), "0.90"}, {"DB30M2", FIELD(DB30M2), "0.14"},
        {"E3", FIELD(E3), "92.5"}, {"E2", FIELD(E2), "97.6"}, {"E1", FIELD(E1), "97.2"},
        {"DB3", FIELD(DB3), "0.34"}, {"DB2", FIELD(DB2), "0.11"}, {"DB1", FIELD(DB1), "0.12"},
        {"series uH", result("tuner_series_uh"), "0.12"}, {"shunt pF", result("tuner_shunt_pf"), "47"},
        {"E4", FIELD(E4), "99.9"}, {"overall efficiency", result("overall_eff_pct"), "87.6"},
        {"DBTOT", FIELD(DBTOT), "0.6"}, {"S-units", result("overall_s_units"), "0.1"},
    });
}

#undef FIELD

::testing::AssertionResult bit_identical(const SystemState& a, const SystemState& b) {
    for (const auto& [name, field] : kAllDoubles)
        if (std::memcmp(&(a.*field), &(b.*field), sizeof(double)) != 0)
            return ::testing::AssertionFailure() << name << ": " << a.*field << " vs " << b.*field;
    if (a.SIDE != b.SIDE) return ::testing::AssertionFailure() << "SIDE";
    return ::testing::AssertionSuccess();
}

TEST(Chain, RecomputationDependsOnTheInputsAlone) {
    const SystemState first = computed(topband_inputs);
    SystemState s = first;
    g5rv_inputs(s);
    CALCULATEALL(s);
    s.D1 = 1e9;  // a chain full of NaN in between
    CALCULATEALL(s);
    s.LX = 1000000, s.FREQ = 60;  // and the closed-form radiation resistance
    CALCULATEALL(s);
    topband_inputs(s);
    CALCULATEALL(s);
    EXPECT_TRUE(bit_identical(s, first));
}

TEST(Chain, NoDerivedValueIsReadBeforeItIsWritten) {
    for (auto preset : {topband_inputs, g5rv_inputs}) {
        const SystemState clean = computed(preset);
        SystemState poisoned;
        for (const auto& entry : kAllDoubles) poisoned.*entry.second = std::nan("");
        poisoned.SIDE = TunerOutcome::shunt_at_transmitter;  // stale from before
        preset(poisoned);
        for (auto stored : kStoredOrder) poisoned.*stored = clean.*stored;
        CALCULATEALL(poisoned);
        EXPECT_TRUE(bit_identical(poisoned, clean));
    }
}

TEST(Chain, MillionMetreDipoleAtSixtyMegahertzTakesTheClosedForm) {
    SystemState s;
    topband_inputs(s);
    s.LX = 1000000, s.FREQ = 60;
    CALCULATEALL(s);
    EXPECT_EQ(radohms_strips(s.WAV1 / 2), 0);
    EXPECT_DOUBLE_EQ(s.RR, 2 * radohms_closed_form(s.WAV1 / 2) * std::pow(std::sin(s.THETA), 2));
    for (double v : {s.RR, s.RIN1, s.XIN1, s.E1, s.RIN3, s.XIN3, s.DBTOT})
        EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
