#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>

#include "analysis/power.h"
#include "analysis/tuner_limits.h"
#include "models/tuner.h"

namespace {

// A load whose design is a series coil of 15 ohms and a shunt capacitor of 25 ohms
// at the transmitter end, at 7 MHz.
SystemState designed() {
    SystemState s;
    s.RIN3 = 10, s.XIN3 = 5, s.FREQ = 7, s.OMEGA = 2 * std::numbers::pi * 7;
    CALCULATETUNER(s);
    return s;
}

bool mentions(const std::vector<std::string>& breaches, const std::string& text) {
    for (const std::string& b : breaches)
        if (b.find(text) != std::string::npos) return true;
    return false;
}

TEST(TunerLimits, JustInsideIsQuietJustOutsideIsFlaggedWithTheLimitNamed) {
    const SystemState s = designed();
    PowerFlow flow{};
    flow.transmitter_w = 100;
    const TunerPower parts = tuner_power(s, 100, kScreenCoilQ);
    flow.series = parts.series;
    flow.shunt = parts.shunt;
    const double coil_uh = s.XS / s.OMEGA;
    const double capacitor_pf = 1e6 / (-s.XP) / s.OMEGA;
    const double top_v = std::max(parts.series.v_rms, parts.shunt.v_rms);
    const double top_a = std::max(parts.series.i_rms, parts.shunt.i_rms);
    const struct {
        const char* limit;
        std::function<void(TunerSpec&, double)> set;
        double value;
        double outside;  ///< factor that puts the limit just past the value
        const char* breach;
    } cases[] = {
        {"inductor_uh_max", [](TunerSpec& t, double v) { t.inductor_uh_max = v; }, coil_uh,
         1 - 1e-9, "series coil"},
        {"inductor_uh_min", [](TunerSpec& t, double v) { t.inductor_uh_min = v; }, coil_uh,
         1 + 1e-9, "series coil 0.341046 uH below"},
        {"capacitor_pf_max", [](TunerSpec& t, double v) { t.capacitor_pf_max = v; },
         capacitor_pf, 1 - 1e-9, "shunt capacitor"},
        {"capacitor_pf_min", [](TunerSpec& t, double v) { t.capacitor_pf_min = v; },
         capacitor_pf, 1 + 1e-9, "shunt capacitor"},
        {"voltage_max_v", [](TunerSpec& t, double v) { t.voltage_max_v = v; }, top_v, 1 - 1e-9,
         " V RMS above its "},
        {"current_max_a", [](TunerSpec& t, double v) { t.current_max_a = v; }, top_a, 1 - 1e-9,
         " A RMS above its "},
    };
    for (const auto& c : cases) {
        TunerSpec inside, outside;
        c.set(inside, c.value * (2 - c.outside));  // the same distance on the other side
        c.set(outside, c.value * c.outside);
        EXPECT_TRUE(tuner_limit_breaches(s, flow, inside).empty()) << c.limit;
        const auto breaches = tuner_limit_breaches(s, flow, outside);
        ASSERT_EQ(breaches.size(), 1u) << c.limit;
        EXPECT_TRUE(mentions(breaches, c.breach)) << c.limit << ": " << breaches[0];
    }
}

TEST(TunerLimits, EveryBrokenLimitIsListedAndNoMatchIsNotChecked) {
    SystemState s = designed();
    TunerSpec tight;
    tight.inductor_uh_max = 0.01, tight.capacitor_pf_max = 1, tight.voltage_max_v = 1;
    tight.current_max_a = 0.1;
    PowerFlow flow{};
    flow.transmitter_w = 100;
    const TunerPower parts = tuner_power(s, 100, kScreenCoilQ);
    flow.series = parts.series;
    flow.shunt = parts.shunt;
    const auto breaches = tuner_limit_breaches(s, flow, tight);
    EXPECT_EQ(breaches.size(), 6u);  // the coil's uH, the capacitor's pF, V and A of each
    EXPECT_TRUE(mentions(breaches, "series coil 0.341"));
    EXPECT_TRUE(tuner_limit_breaches(s, flow, TunerSpec{}).empty());
    s.SIDE = TunerOutcome::no_match;
    EXPECT_TRUE(tuner_limit_breaches(s, std::nullopt, tight).empty());
}

}  // namespace
