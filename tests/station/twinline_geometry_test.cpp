// A twin line given by its wire and spacing: Zo from the two-wire formula times the
// line's velocity factor (its dielectric's share), refused where the geometry cannot
// be, and written back by its spacing.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "station/cables.h"
#include "station/station.h"

namespace {

std::string doublet(const std::string& twinline) {
    return "[coax]\nlength_m = 10.62\nzo_ohm = 50.0\ninner_mm = 2.159\nvelocity = 0.66\n"
           "[balun]\nratio = 4.0\n[twinline]\nlength_m = 15.0\n" + twinline + "\n" +
           "[dipole]\nlength_m = 40.0\nheight_m = 12.0\nwire_mm = 2.0\n"
           "[ground]\nresistivity_ohm_m = 120.0\n[operating]\nfrequency_mhz = 7.1\n";
}

Station parsed(const std::string& text) {
    std::vector<std::string> warnings;
    return parse_station(text, "test.toml", warnings);
}

// acosh written out, so the check does not lean on the code's own call.
double air_line_zo(double spacing, double wire) {
    const double r = spacing / wire;
    return 120 * std::log(r + std::sqrt(r * r - 1));
}

TEST(TwinlineGeometry, SpacingGivesTheTwoWireZoTimesTheVelocityFactor) {
    const struct {
        double wire_mm, spacing_mm, velocity;
    } cases[] = {{2.0, 150.0, 1.0}, {2.0, 150.0, 0.97}, {1.3, 25.4, 0.91}, {1.024, 10.0, 0.8}};
    for (const auto& c : cases) {
        const Station st = parsed(doublet("wire_mm = " + std::to_string(c.wire_mm) + "\nspacing_mm = " +
                                          std::to_string(c.spacing_mm) + "\nvelocity = " + std::to_string(c.velocity)));
        EXPECT_NEAR(st.inputs.ZO2, c.velocity * air_line_zo(c.spacing_mm, c.wire_mm), 1e-9) << c.spacing_mm;
    }
    // A window line of 1.3 mm wire spaced 25.4 mm, velocity 0.91: 400.2 ohm, not the air line's 439.8.
    EXPECT_NEAR(parsed(doublet("wire_mm = 1.3\nspacing_mm = 25.4\nvelocity = 0.91")).inputs.ZO2, 400.2, 0.05);
    // The nominal 600-ohm line in air: 2 mm spaced 150 mm is 601.3 ohm.
    EXPECT_NEAR(parsed(doublet("type = \"Open-wire-600\"\nvelocity = 1.0")).inputs.ZO2, 601.3, 0.05);
    // Its type with another wire keeps the spacing: 150 mm with 1.3 mm wire.
    EXPECT_NEAR(parsed(doublet("type = \"Open-wire-600\"\nwire_mm = 1.3\nvelocity = 0.97")).inputs.ZO2,
                0.97 * air_line_zo(150, 1.3), 1e-9);
    // An explicit Zo wins over the type's spacing, as over any type's figure.
    EXPECT_EQ(parsed(doublet("type = \"Open-wire-600\"\nzo_ohm = 580.0\nvelocity = 0.97")).inputs.ZO2, 580);
}

TEST(TwinlineGeometry, ImpossibleOrDoubleGeometryIsRefused) {
    const struct {
        std::string twinline;
        const char* message;
    } cases[] = {
        {"wire_mm = 1.3\nspacing_mm = 25.4\nzo_ohm = 450.0\nvelocity = 0.9",
         "test.toml: twinline.spacing_mm and twinline.zo_ohm are both given"},
        {"wire_mm = 2.0\nspacing_mm = 1.5\nvelocity = 0.9",
         "twinline.spacing_mm = 1.5 must be above twinline.wire_mm = 2"},
        {"wire_mm = 2.0\nspacing_mm = 2.1\nvelocity = 1.0", "gives Zo 37.79 ohm, below the 40 ohm"},
        {"wire_mm = 2.0\nspacing_mm = 2.3\nvelocity = 0.6", "gives Zo 38.96 ohm, below the 40 ohm"},
        {"wire_mm = 2.0\nspacing_mm = -3\nvelocity = 0.9", "twinline.spacing_mm = -3 must be a number above 0"},
        {"wire_mm = 2.0\nspacing_mm = \"wide\"\nvelocity = 0.9", "twinline.spacing_mm must be a number"},
        {"wire_mm = 2.0\nspacing_mm = 150.0", "missing twinline.velocity"},
        {"type = \"Open-wire-600\"", "missing twinline.velocity (Open-wire-600 has no published velocity factor)"},
    };
    for (const auto& c : cases) {
        std::string message;
        try {
            parsed(doublet(c.twinline));
        } catch (const StationError& e) {
            message = e.what();
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << c.twinline << "\n-> " << message;
    }
}

TEST(TwinlineGeometry, ANewZoIsWrittenAsTheSpacingThatGivesIt) {
    const std::string file = doublet("wire_mm = 2.0\nspacing_mm = 150  # six inches, near enough\nvelocity = 0.97");
    Station st = parsed(file);
    EXPECT_EQ(station_file_text(st), file);
    st.inputs.ZO2 *= 1.005;  // the screen's Zo key
    st.origin[static_cast<std::size_t>(input_index(&SystemState::ZO2))] = InputOrigin::set;
    const std::string text = station_file_text(st);
    const auto twin = text.find("[twinline]");
    EXPECT_EQ(text.substr(twin, text.find("[dipole]") - twin).find("zo_ohm"), std::string::npos)
        << "no zo_ohm beside the spacing:\n" << text;
    EXPECT_NE(text.find("  # six inches, near enough"), std::string::npos) << text;
    const Station back = parsed(text);
    EXPECT_NEAR(back.inputs.ZO2, st.inputs.ZO2, 1e-9);
    EXPECT_NEAR(*back.twinline_spacing_mm, 2.0 * std::cosh(st.inputs.ZO2 / (120 * 0.97)), 1e-9);
    // Written whole, the spacing stands in for the Zo as well.
    const Station whole = parsed(station_toml(st));
    EXPECT_NEAR(whole.inputs.ZO2, st.inputs.ZO2, 1e-9);
}

}  // namespace
