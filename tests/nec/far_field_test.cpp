// NEC-2's far field as `hfchain nec` reports it, against nec2c run here on the deck
// the command wrote, read by a reader of this test's own; and the textbook shape of
// a half-wave dipole's elevation pattern over ground.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "nec_support.h"

using nec_test::Folder;
using nlohmann::json;

namespace {

struct Row {
    double theta, phi, total;
};

// Every row of twelve words that starts with two angles: the pattern tables.
std::vector<Row> pattern_rows(const std::string& out) {
    std::vector<Row> rows;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.size() != 12 || (w[7] != "LINEAR" && w[7] != "RIGHT" && w[7] != "LEFT")) continue;
        rows.push_back({std::stod(w[0]), std::stod(w[1]), std::stod(w[4])});
    }
    return rows;
}

struct FarField {
    double max_gain = -1e9, takeoff = 0;
    double broadside(const std::vector<Row>& rows, int elevation) const {
        for (const Row& r : rows)
            if (r.theta == 90 - elevation && r.phi == 0) return r.total;
        return NAN;
    }
};

FarField strongest(const std::vector<Row>& rows) {
    FarField f;
    for (const Row& r : rows)
        if (r.theta <= 90 && r.total > f.max_gain) f.max_gain = r.total, f.takeoff = 90 - r.theta;
    return f;
}

}  // namespace

TEST(FarField, AgreesWithNec2cOnTheDeckAndTheTakeOffAngleFallsAsTheHeightRises) {
    Folder dir;
    struct Case {
        std::string ground;
        double height_m;
    };
    // A half-wave dipole on 14.2 MHz (wavelength 21.1 m): half a wavelength over
    // perfect ground, then over the station's soil at three heights.
    const std::vector<Case> cases = {{"perfect", 10.56}, {"soil", 5}, {"soil", 10.56}, {"soil", 20}};
    std::vector<double> takeoff;
    for (const Case& c : cases) {
        const std::string deck = dir / "deck.nec", out = dir / "deck.out";
        const CommandRun r = run_command({"nec", "--preset", "g5rv", "--set", "dipole.length_m=10.3",
                                          "--set", "dipole.height_m=" + std::to_string(c.height_m),
                                          "--mhz", "14.2", "--ground", c.ground, "--deck", deck,
                                          "--format", "json"});
        ASSERT_EQ(r.status, 0) << r.err;
        const json point = json::parse(r.out).at("points").at(0);
        ASSERT_EQ(std::system(("nec2c -i " + deck + " -o " + out + " >/dev/null").c_str()), 0);
        const std::vector<Row> rows = pattern_rows(nec_test::read_text(out));
        ASSERT_GT(rows.size(), 2000u) << "the averaging grid and the elevation cuts";
        const FarField own = strongest(rows);
        EXPECT_DOUBLE_EQ(point.at("nec_max_gain_dbi").get<double>(), own.max_gain) << c.ground << c.height_m;
        EXPECT_DOUBLE_EQ(point.at("nec_takeoff_deg").get<double>(), own.takeoff) << c.ground << c.height_m;
        for (int e : {5, 10, 15, 20, 30, 45, 60, 90})
            EXPECT_DOUBLE_EQ(point.at("nec_gain_dbi_at").at(std::to_string(e)).get<double>(),
                             own.broadside(rows, e))
                << e << " degrees, " << c.ground << " " << c.height_m;
        takeoff.push_back(own.takeoff);
    }
    // The textbook figure: half a wavelength up, the lobe peaks at 30 degrees.
    EXPECT_NEAR(takeoff[0], 30, 1.5);
    EXPECT_GT(takeoff[1], takeoff[2]);
    EXPECT_GT(takeoff[2], takeoff[3]);
}

TEST(FarField, ThePatternFileDrawsEveryFrequencyAndTheAzimuthWhenAsked) {
    Folder dir;
    const std::string svg = dir / "pattern.svg";
    const CommandRun r = run_command({"nec", "--preset", "g5rv", "--mhz", "7.1,14.2", "--pattern", svg,
                                      "--azimuth-deg", "12.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = nec_test::read_text(svg);
    EXPECT_TRUE(text.starts_with("<?xml")) << text.substr(0, 80);
    EXPECT_NE(text.find("7.1 MHz: "), std::string::npos);
    EXPECT_NE(text.find("14.2 MHz: "), std::string::npos);
    EXPECT_NE(text.find("Azimuth at 12.5"), std::string::npos);
    // Two elevation cuts per frequency and one azimuth ring, none of them empty of gain:
    // a ring whose points all sit at the centre would be a path of one repeated point.
    std::size_t paths = 0;
    for (std::size_t at = text.find("stroke-width=\"2\"/>"); at != std::string::npos;
         at = text.find("stroke-width=\"2\"/>", at + 1))
        ++paths;
    EXPECT_GE(paths, 6u);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_NE(text.find("(soil ground)"), std::string::npos);
    // The title names what the wire is over; in free space it is over nothing.
    ASSERT_EQ(run_command({"nec", "--preset", "g5rv", "--mhz", "14.2", "--ground", "free", "--pattern", svg}).status,
              0);
    const std::string free = nec_test::read_text(svg);
    EXPECT_NE(free.find("(free space)"), std::string::npos);
    EXPECT_EQ(free.find("free ground"), std::string::npos);
    EXPECT_EQ(run_command({"nec", "--preset", "g5rv", "--azimuth-deg", "10"}).status, 2);
}
