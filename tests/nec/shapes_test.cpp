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
}

// Generated: every shape, length, offset and frequency keeps the wire whole and
// contiguous, its segments near even, and the source where the station says (within
// 0.5 % of the length; on the flat wire and away from the V's apex, exactly).
TEST(Shapes, AnOffCentreFeedStaysWhereTheStationSaysAtEveryFrequency) {
    int checked = 0;
    for (const DipoleGeometry base : {kOffCentre, kInvertedV})
        for (double offset : {0.001, 0.004, 0.02, 0.05, 0.1, 1.0 / 3, 0.5, 0.75, 0.9})
            for (double length : {10.0, 20.1, 41.0, 80.0})
                for (double mhz = 1.8; mhz < 54; mhz *= 1.013) {
                    DipoleGeometry g = base;
                    g.feed_offset = offset;
                    NecAntenna a = antenna(g);
                    a.length_m = length;
                    const WirePlan plan = wire_plan(a, mhz);
                    const std::string where = std::to_string(length) + " m, offset " + std::to_string(offset) +
                                              ", " + std::to_string(mhz) + " MHz";
                    double along = 0, feed_at = -1, total = 0;
                    std::vector<double> segment_lengths;
                    for (std::size_t i = 0; i < plan.wires.size(); ++i) {
                        const DeckWire& w = plan.wires[i];
                        if (i > 0) {
                            ASSERT_EQ(w.y1, plan.wires[i - 1].y2) << where;
                            ASSERT_EQ(w.z1, plan.wires[i - 1].z2) << where;
                        }
                        const double piece = std::hypot(w.y2 - w.y1, w.z2 - w.z1);
                        for (int k = 0; k < w.segments; ++k) segment_lengths.push_back(piece / w.segments);
                        if (w.tag == plan.feed_tag) feed_at = along + (plan.feed_segment - 0.5) * piece / w.segments;
                        along += piece;
                        total += w.segments;
                    }
                    ASSERT_NEAR(along, length, 1e-9 * length) << where;
                    EXPECT_GE(total, segmentation(length, mhz).segments - 1) << where;
                    EXPECT_EQ(total, plan_segments(plan)) << where;
                    const double asked = length / 2 * (1 + offset);
                    EXPECT_NEAR(feed_at, asked, 0.005 * length) << where;
                    EXPECT_NEAR(plan.feed_along_m, feed_at, 1e-9 * length) << where;
                    if (base.shape == DipoleShape::Flat) {
                        EXPECT_NEAR(feed_at, asked, 1e-9 * length) << where;
                    }
                    // Neighbouring segments within a factor of three of each other.
                    for (std::size_t k = 1; k < segment_lengths.size(); ++k)
                        EXPECT_LT(std::max(segment_lengths[k], segment_lengths[k - 1]) /
                                      std::min(segment_lengths[k], segment_lengths[k - 1]),
                                  offset < 0.05 && base.shape == DipoleShape::InvertedV ? 10.5 : 3)
                            << where << " segment " << k;
                    ++checked;
                }
    EXPECT_GT(checked, 15000);
}

// Across a change of segment count (21 to 23 at 7.836 MHz for this wire) NEC-2's feed
// impedance moves as it does between neighbouring frequencies: the feed did not move.
TEST(Shapes, TheOffCentreFeedImpedanceHasNoStepWhereTheSegmentCountChanges) {
    std::vector<NecJob> jobs;
    const std::vector<double> mhz = {7.78, 7.80, 7.82, 7.84, 7.86, 7.88};
    for (double f : mhz) jobs.push_back({antenna(kOffCentre), f, {}});
    ASSERT_LT(segmentation(20.1, 7.82).segments, segmentation(20.1, 7.84).segments);
    const std::vector<NecResult> r = run_nec(jobs, {});
    std::vector<double> steps;
    for (std::size_t i = 1; i < r.size(); ++i)
        steps.push_back(std::hypot(r[i].r_in_ohm - r[i - 1].r_in_ohm, r[i].x_in_ohm - r[i - 1].x_in_ohm));
    const double across = steps[2];
    for (std::size_t i : {0u, 1u, 3u, 4u}) EXPECT_LT(across, 1.5 * steps[i]) << "step " << i << " of " << steps[i];
    // The heading names the place used.
    const CommandRun view = run_command({"nec", "--preset", "g5rv", "--set", "dipole.feed_offset=0.33", "--mhz",
                                         "7.1", "--no-cache"});
    ASSERT_EQ(view.status, 0) << view.err;
    EXPECT_NE(view.out.find("fed 0.33 of the half-length off centre, 10.5193 m from one end"), std::string::npos)
        << view.out;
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
