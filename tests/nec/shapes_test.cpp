// The shapes hams hang: the inverted V and the off-centre feed in their decks, as
// NEC-2 sees them, in station files, and as the quick model refuses them; and the
// station's own choice of antenna.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nec/runner.h"
#include "nec_support.h"
#include "station/station.h"

using nec_test::Folder;
using nlohmann::json;

namespace {

// A half-wave on 40 m, apex or wire 10 m up over the station's soil.
NecAntenna antenna(const DipoleGeometry& g) { return {"Garden", 20.1, 10, 2, 120, g}; }
const DipoleGeometry kFlat{};
const DipoleGeometry kInvertedV{DipoleShape::InvertedV, 120, 0};
const DipoleGeometry kOffCentre{DipoleShape::Flat, 180, 1.0 / 3};

std::string golden(const std::string& name, const std::string& actual) {
    const std::string path = std::string(TEST_DATA_DIR) + "/nec/golden/" + name;
    if (std::getenv("GOLDEN_UPDATE")) std::ofstream(path, std::ios::binary) << actual;
    return nec_test::read_text(path);
}

std::string station_file(const Folder& dir, const std::string& dipole_extra,
                         const std::string& tail = "") {
    std::string text = run_command({"show", "--preset", "g5rv", "--format", "toml"}).out;
    text.replace(text.find("[dipole]\n"), 9, "[dipole]\n" + dipole_extra);
    // The preset says its antenna model; a tail with its own [antenna] says another.
    if (tail.find("[antenna]") != std::string::npos) text.erase(text.find("\n[antenna]\n"));
    const std::string path = dir / "station.toml";
    std::ofstream(path) << text << tail;
    return path;
}

}  // namespace

TEST(Shapes, TheInvertedVAndOffCentreDecksMatchTheirGoldenFilesCardForCard) {
    const std::vector<double> mhz = {7.1, 14.2};
    const struct {
        const char* file;
        DipoleGeometry geometry;
    } cases[] = {{"inverted_v.nec", kInvertedV}, {"off_centre.nec", kOffCentre}};
    for (const auto& c : cases) {
        const std::string deck = write_decks(antenna(c.geometry), mhz, {});
        EXPECT_EQ(deck, golden(c.file, deck)) << c.file;
    }
}

TEST(Shapes, TheWiresKeepTheirLengthTheirAngleAndTheFeedWhereItWasAsked) {
    const WirePlan v = wire_plan(antenna(kInvertedV), 7.1);
    ASSERT_EQ(v.wires.size(), 3u);
    double length = 0;
    int segments = 0;
    for (const DeckWire& w : v.wires) {
        length += std::hypot(w.y2 - w.y1, w.z2 - w.z1);
        segments += w.segments;
    }
    EXPECT_NEAR(length, 20.1, 1e-9);
    EXPECT_EQ(segments, 21);
    // Each leg 60 degrees from the vertical; the apex segment at the station's height.
    const DeckWire& leg = v.wires[2];
    EXPECT_NEAR(std::atan2(leg.y2 - leg.y1, leg.z1 - leg.z2) * 180 / M_PI, 60, 1e-9);
    EXPECT_EQ(v.wires[1].z1, 10);
    EXPECT_EQ(v.feed_tag, 2);
    // A third of the half-length off centre: the feed's segment holds that point.
    const WirePlan ocf = wire_plan(antenna(kOffCentre), 7.1);
    const double step = 20.1 / 21, at = 20.1 / 2 * (1 + 1.0 / 3);
    EXPECT_LE((ocf.feed_segment - 1) * step, at);
    EXPECT_GE(ocf.feed_segment * step, at);
}

TEST(Shapes, NecShowsTheInvertedVsFeedResistanceBelowTheFlatDipolesAndTheOffCentreAbove) {
    std::vector<NecJob> jobs;
    for (const DipoleGeometry& g : {kFlat, kInvertedV, kOffCentre}) jobs.push_back({antenna(g), 7.1, {}});
    const std::vector<NecResult> r = run_nec(jobs, {});
    EXPECT_LT(r[1].r_in_ohm, r[0].r_in_ohm - 5);
    EXPECT_GT(r[2].r_in_ohm, r[0].r_in_ohm + 5);
    // The V's ends come down toward the soil, which takes more of its power.
    EXPECT_LT(r[1].eff_pct, r[0].eff_pct);
}

TEST(Shapes, StationFilesSayTheShapeAndTheWrongOnesAreRefusedInOneLine) {
    Folder dir;
    struct Case {
        std::string extra, error;
    };
    const std::vector<Case> bad = {
        {"shape = \"sloper\"\n", "dipole.shape \"sloper\" is not a shape"},
        {"shape = \"inverted-v\"\n", "needs dipole.apex_angle_deg"},
        {"apex_angle_deg = 120.0\n", "dipole.apex_angle_deg is for dipole.shape = \"inverted-v\""},
        {"shape = \"inverted-v\"\napex_angle_deg = 200.0\n", "dipole.apex_angle_deg = 200 is out of range"},
        {"feed_offset = 1.0\n", "dipole.feed_offset = 1 is out of range"},
    };
    for (const Case& c : bad) {
        const CommandRun r = run_command({"show", station_file(dir, c.extra)});
        EXPECT_EQ(r.status, 2) << c.extra;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // A shaped station writes its shape back.
    const std::string v = station_file(dir, "shape = \"inverted-v\"\napex_angle_deg = 120.0\nfeed_offset = 0.25\n");
    const std::string toml = run_command({"show", v, "--format", "toml"}).out;
    EXPECT_NE(toml.find("shape = \"inverted-v\"\napex_angle_deg = 120.0\nfeed_offset = 0.25\n"), std::string::npos)
        << toml;
}

TEST(Shapes, TheQuickModelRefusesAnotherShapeAndTheStationCanMakeNecItsDefault) {
    Folder dir;
    const std::string v = station_file(dir, "shape = \"inverted-v\"\napex_angle_deg = 120.0\n");
    const std::string message = "is an inverted V: our dipole model computes only the flat, centre-fed dipole";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"show", v}, {"show", v, "--antenna", "model"},
          {"bands", v, "--bands", "40"}, {"sweep", v, "--from", "7", "--to", "7.2", "--points", "3"},
          {"scan", v, "--vary", "coax.length_m=10:12:1", "--mhz", "7.1"}, {"edit", v}}) {
        const CommandRun r = run_command(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find(message), std::string::npos) << args[0] << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    const CommandRun on_nec = run_command({"show", v, "--antenna", "nec", "--mhz", "7.1", "--format", "json"});
    ASSERT_EQ(on_nec.status, 0) << on_nec.err;
    EXPECT_EQ(json::parse(on_nec.out).at("antenna_model"), "nec");

    // [antenna] model = "nec": the default for the station; --antenna model still wins.
    const std::string flat = station_file(dir, "", "\n[antenna]\nmodel = \"nec\"\n");
    const CommandRun by_file = run_command({"show", flat, "--mhz", "7.1", "--format", "json"});
    ASSERT_EQ(by_file.status, 0) << by_file.err;
    EXPECT_EQ(json::parse(by_file.out).at("antenna_model"), "nec");
    EXPECT_EQ(json::parse(run_command({"show", flat, "--mhz", "7.1", "--format", "json", "--antenna", "model"}).out)
                  .at("antenna_model"),
              "model");
    const CommandRun sweep = run_command({"sweep", flat, "--from", "7", "--to", "7.2", "--points", "3",
                                          "--format", "json", "--quiet"});
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    EXPECT_NE(sweep.out.find("\"antenna_model\": \"nec\""), std::string::npos);
    EXPECT_NE(run_command({"show", flat, "--format", "toml"}).out.find("[antenna]\nmodel = \"nec\"\n"),
              std::string::npos);
    const std::string wrong = station_file(dir, "", "\n[antenna]\nmodel = \"moment\"\n");
    EXPECT_EQ(run_command({"show", wrong}).status, 2);
}
