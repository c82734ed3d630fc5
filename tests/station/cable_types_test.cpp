// A line's `type` fills its figures from the cable library, explicit keys win, and
// the [tuner] table is read, checked and written back as given.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "station/cables.h"
#include "station/station.h"

namespace {

/// The G5RV station file with its coax and twin-line tables written by hand.
std::string g5rv_lines(const std::string& coax, const std::string& twinline,
                       const std::string& tail = "") {
    return "[coax]\nlength_m = 10.62\n" + coax + "\n[balun]\nratio = 1.0\n" +
           "[twinline]\nlength_m = 10.389\n" + twinline + "\n" +
           "[dipole]\nlength_m = 31.401\nheight_m = 10.0\nwire_mm = 1.63\n"
           "[ground]\nresistivity_ohm_m = 120.0\n[operating]\nfrequency_mhz = 14.15\n" + tail;
}

const std::string kG5rvCoax = "zo_ohm = 75.0\ninner_mm = 0.7\nvelocity = 0.665";
const std::string kG5rvTwin = "zo_ohm = 450.0\nwire_mm = 1.3\nvelocity = 0.98";

Station parsed(const std::string& text) {
    std::vector<std::string> warnings;
    return parse_station(text, "test.toml", warnings);
}

std::string refusal(const std::string& text) {
    try {
        parsed(text);
    } catch (const StationError& e) {
        return e.what();
    }
    ADD_FAILURE() << "accepted:\n" << text;
    return "";
}

TEST(CableTypes, TypeFillsZoVelocityAndConductorAndExplicitKeysWin) {
    const Cable& rg213 = *find_cable("RG-213");
    const Cable& ladder = *find_cable("Wireman-553");
    const struct {
        const char* what;
        std::string coax, twin;
        double zo3, v3, d3, zo2, v2, d2;
    } cases[] = {
        {"both types alone", "type = \"RG-213\"", "type = \"wireman-553\"", 50, 0.66,
         *rg213.conductor_mm, 395, 0.902, 1.024},
        {"explicit Zo wins, whatever the order", "zo_ohm = 52.0\ntype = \"RG-213\"",
         "type = \"Wireman-553\"\nvelocity = 0.91", 52, 0.66, *rg213.conductor_mm, 395, 0.91,
         *ladder.conductor_mm},
        {"every key explicit", "type = \"RG-213\"\n" + kG5rvCoax, kG5rvTwin, 75, 0.665, 0.7, 450,
         0.98, 1.3},
    };
    for (const auto& c : cases) {
        const Station st = parsed(g5rv_lines(c.coax, c.twin));
        SCOPED_TRACE(c.what);
        EXPECT_EQ(st.coax_type, "RG-213");
        EXPECT_EQ(st.inputs.ZO3, c.zo3);
        EXPECT_EQ(st.inputs.V3, c.v3);
        EXPECT_EQ(st.inputs.D3, c.d3);
        EXPECT_EQ(st.inputs.ZO2, c.zo2);
        EXPECT_EQ(st.inputs.V2, c.v2);
        EXPECT_EQ(st.inputs.D2, c.d2);
    }
}

TEST(CableTypes, WrongTypesAreRefusedNamingTheKnownOnes) {
    const struct {
        const char* what;
        std::string text, message;
    } cases[] = {
        {"unknown coax", g5rv_lines("type = \"RG-214\"", kG5rvTwin),
         "test.toml:3:1: coax.type \"RG-214\" is not in the cable library (known: RG-58, RG-8X, "
         "RG-213, Belden-9913, LMR-400, RG-59, RG-6, RG-11)"},
        {"coax in the twin line", g5rv_lines(kG5rvCoax, "type = \"RG-58\""),
         "twinline.type \"RG-58\" is a coaxial cable, not for [twinline] (known: Wireman-553, "
         "Twinlead-300, Window-450, Window-300, Open-wire-600)"},
        {"not a string", g5rv_lines("type = 213", kG5rvTwin), "coax.type must be a string"},
        {"a figure no source gives", g5rv_lines("type = \"RG-8X\"", kG5rvTwin),
         "test.toml: missing coax.inner_mm (RG-8X has no published inner diameter)"},
        {"a velocity no source gives", g5rv_lines("type = \"LMR-400\"\ninner_mm = 2.7", kG5rvTwin),
         "test.toml: missing coax.velocity (LMR-400 has no published velocity factor)"},
        {"type elsewhere", g5rv_lines(kG5rvCoax, kG5rvTwin, "[dipole_extra]\n"),
         "unknown table [dipole_extra]"},
    };
    for (const auto& c : cases) {
        const std::string message = refusal(c.text);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    }
    // What a source lacks, the file may give.
    EXPECT_EQ(parsed(g5rv_lines("type = \"RG-8X\"\ninner_mm = 1.0", kG5rvTwin)).inputs.V3, 0.78);
}

TEST(CableTypes, TypesAndTunerWriteBackAndReadTheSame) {
    const std::string tuner =
        "[tuner]\ncoil_q = 150\ninductor_uh_max = 20.0\ncapacitor_pf_max = 500.0\n";
    const Station st = parsed(g5rv_lines("type = \"RG-213\"", kG5rvTwin, tuner));
    const std::string text = station_toml(st);
    // The type's figures are not written: a later change of type must not keep them.
    EXPECT_NE(text.find("[coax]\ntype = 'RG-213'\nlength_m = 10.62\n\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n[tuner]\ncoil_q = 150.0\ninductor_uh_max = 20.0\ncapacitor_pf_max = 500.0\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("voltage_max_v"), std::string::npos);  // only the keys given
    const Station back = parsed(text);
    EXPECT_EQ(station_toml(back), text);
    EXPECT_EQ(back.inputs.D3, st.inputs.D3);
    ASSERT_TRUE(back.tuner);
    EXPECT_EQ(back.tuner->q(), 150);
    EXPECT_FALSE(back.tuner->current_max_a);
    EXPECT_FALSE(parsed(g5rv_lines(kG5rvCoax, kG5rvTwin)).tuner);
}

TEST(CableTypes, TunerTableIsChecked) {
    const struct {
        const char* tuner;
        const char* message;
    } cases[] = {
        {"coil_q = 0", "tuner.coil_q = 0 must be a number above 0"},
        {"voltage_max_v = -5", "tuner.voltage_max_v = -5 must be a number above 0"},
        {"current_max = 3", "unknown key tuner.current_max (keys of [tuner]: network, coil_q, "
                            "capacitor_q, inductor_uh_min, inductor_uh_max, capacitor_pf_min, capacitor_pf_max, voltage_max_v, "
                            "current_max_a, capacitor_voltage_peak_max_v, c1_voltage_peak_max_v, "
                            "c2_voltage_peak_max_v, coil_current_max_a, coil_dissipation_max_w)"},
        {"coil_q = \"high\"", "tuner.coil_q must be a number"},
        {"capacitor_pf_min = 300\ncapacitor_pf_max = 200",
         "tuner.capacitor_pf_min 300 is above tuner.capacitor_pf_max 200"},
    };
    for (const auto& c : cases) {
        const std::string message =
            refusal(g5rv_lines(kG5rvCoax, kG5rvTwin, std::string("[tuner]\n") + c.tuner + "\n"));
        EXPECT_NE(message.find(c.message), std::string::npos) << c.tuner << ": " << message;
    }
}

}  // namespace
