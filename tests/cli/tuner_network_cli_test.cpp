// The user's own tuner on the command line: [tuner] network and its parts, as a ham
// would set them in a station file, through show and bands.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "command_run.h"

namespace {

// A real doublet: 31.4 m at 10 m over average soil, fed by 10.4 m of 450-ohm window line
// and 10.6 m of RG-213.
constexpr const char* kDoublet = R"(name = "Back garden doublet"
[coax]
type = "RG-213"
length_m = 10.62
[balun]
ratio = 1.0
[twinline]
type = "Wireman-553"
length_m = 10.389
[dipole]
length_m = 31.401
height_m = 10.0
wire_mm = 1.63
[ground]
resistivity_ohm_m = 120.0
[operating]
frequency_mhz = 3.5
)";

class OwnTuner : public CommandFolder {
protected:
    std::string station(const std::string& tuner, const std::string& name = "doublet.toml") {
        const std::string path = (dir_ / name).string();
        std::ofstream(path) << kDoublet << tuner;
        return path;
    }
    nlohmann::json show_json(const std::string& file, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"show", file, "--format", "json"};
        args.insert(args.end(), more.begin(), more.end());
        const CommandRun r = run_command(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(r.out);
    }
};

// At 3.5 MHz the doublet needs more capacitance than a 500 pF variable gives: the lc
// tuner says so by name, while the screen's L-network keeps its figures.
TEST_F(OwnTuner, DoubletOnEightyMetresNeedsMoreCapacitorThanTheTunerHas) {
    const std::string parts = "[tuner]\ncoil_q = 150\ncapacitor_pf_min = 10\ncapacitor_pf_max = 500\n";
    const nlohmann::json lc = show_json(station(parts + "network = \"lc\"\n"));
    EXPECT_EQ(lc["results"]["tuner_network"], "lc");
    EXPECT_EQ(lc["results"]["tuner_matched"], false);
    const std::string reason = lc["results"]["tuner_no_match_reason"].get<std::string>();
    EXPECT_NE(reason.find("capacitor needs"), std::string::npos) << reason;
    EXPECT_NE(reason.find("capacitor 10-500 pF"), std::string::npos) << reason;
    EXPECT_TRUE(lc["results"]["tuner_eff_pct"].is_null());
    EXPECT_TRUE(lc["results"]["overall_eff_pct"].is_null());
    EXPECT_TRUE(lc["tuner"]["tuner_parts"].empty());
    const CommandRun text = run_command({"show", station(parts + "network = \"lc\"\n", "lc.toml")});
    EXPECT_NE(text.out.find("no match with this tuner: " + reason), std::string::npos) << text.out;

    // any-l, named or not, is the screen's design, bit for bit.
    const nlohmann::json plain = show_json(station(parts, "plain.toml"));
    const nlohmann::json named = show_json(station(parts + "network = \"any-l\"\n", "named.toml"));
    EXPECT_EQ(plain["results"], named["results"]);
    EXPECT_EQ(plain["results"]["tuner_matched"], true);
    EXPECT_EQ(plain["results"]["tuner_network"], "any-l");
    EXPECT_TRUE(plain["results"]["tuner_no_match_reason"].is_null());
    EXPECT_EQ(plain["results"]["tuner_shunt_at"], "antenna");
    // Its parts are the screen's series and shunt elements.
    const nlohmann::json& listed = plain["tuner"]["tuner_parts"];
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["x_ohm"], plain["results"]["tuner_series_x_ohm"]);
    EXPECT_EQ(listed[1]["x_ohm"], plain["results"]["tuner_shunt_x_ohm"]);
}

// A T that matches: three parts from the transmitter side, each with its figures at
// --power, RMS and peak; the L-only fields null; the losses add up to the tuner's.
TEST_F(OwnTuner, TeeListsItsPartsWithVoltsAmpsAndLoss) {
    const std::string file = station(
        "[tuner]\nnetwork = \"t\"\ncoil_q = 150\ncapacitor_q = 800\ninductor_uh_max = 30\n"
        "capacitor_pf_min = 10\ncapacitor_pf_max = 500\n");
    const nlohmann::json doc = show_json(file, {"--power", "400"});
    const nlohmann::json& r = doc["results"];
    ASSERT_EQ(r["tuner_matched"], true) << r["tuner_no_match_reason"];
    for (const char* name : {"tuner_series_x_ohm", "tuner_shunt_x_ohm", "tuner_shunt_at", "tuner_series_uh",
                             "tuner_shunt_pf"})
        EXPECT_TRUE(r[name].is_null()) << name;
    const nlohmann::json& parts = doc["tuner"]["tuner_parts"];
    ASSERT_EQ(parts.size(), 3u);
    const char* roles[] = {"series", "shunt", "series"};
    const char* kinds[] = {"capacitor", "coil", "capacitor"};
    double lost = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(parts[k]["position"], k + 1);
        EXPECT_EQ(parts[k]["role"], roles[k]);
        EXPECT_EQ(parts[k]["kind"], kinds[k]);
        EXPECT_EQ(parts[k][k == 1 ? "pf" : "uh"], nullptr);
        EXPECT_NEAR(parts[k]["v_peak"].get<double>(), std::sqrt(2.0) * parts[k]["v_rms"].get<double>(), 1e-9);
        lost += parts[k]["loss_w"].get<double>();
    }
    EXPECT_NEAR(lost, doc["power"]["tuner_lost_w"].get<double>(), 1e-6 * 400);

    // CSV: the same parts as columns, part by part.
    const CommandRun csv = run_command({"show", file, "--format", "csv", "--power", "400"});
    EXPECT_NE(csv.out.find("tuner_network,tuner_matched,tuner_no_match_reason"), std::string::npos);
    EXPECT_NE(csv.out.find("tuner_part3_role,tuner_part3_kind"), std::string::npos);
    EXPECT_NE(csv.out.find(",t,true,,"), std::string::npos);
    // Text: the parts compactly.
    const CommandRun text = run_command({"show", file});
    EXPECT_NE(text.out.find("parts                   C "), std::string::npos) << text.out;
}

TEST_F(OwnTuner, BadNetworkOrRangesAreRefusedByName) {
    const struct {
        const char* tuner;
        const char* message;
    } cases[] = {
        {"network = \"tee\"", "tuner.network must be one of \"any-l\", \"lc\", \"cl\", \"t\", \"pi\", not \"tee\""},
        {"network = 3", "tuner.network must be one of"},
        {"inductor_uh_min = 5\ninductor_uh_max = 2", "tuner.inductor_uh_min 5 is above tuner.inductor_uh_max 2"},
        {"capacitor_q = 0", "tuner.capacitor_q = 0 must be a number above 0"},
    };
    for (const auto& c : cases) {
        const CommandRun r = run_command({"show", station(std::string("[tuner]\n") + c.tuner + "\n")});
        EXPECT_NE(r.status, 0) << c.tuner;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.tuner << ": " << r.err;
    }
}

// bands uses the station's network at every row; a point it cannot match says so.
TEST_F(OwnTuner, BandsUseTheStationsNetwork) {
    const std::string file = station("[tuner]\nnetwork = \"lc\"\ncapacitor_pf_max = 500\n");
    const CommandRun json = run_command({"bands", file, "--bands", "80,20", "--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    bool unmatched = false, matched = false;
    for (const nlohmann::json& row : doc["rows"]) {
        EXPECT_EQ(row["results"]["tuner_network"], "lc");
        (row["results"]["tuner_matched"].get<bool>() ? matched : unmatched) = true;
    }
    EXPECT_TRUE(matched);
    EXPECT_TRUE(unmatched);
    const CommandRun text = run_command({"bands", file, "--bands", "80,20"});
    EXPECT_NE(text.out.find("no match with this tuner"), std::string::npos) << text.out;
}

// The sweep plot marks where the station's tuner cannot match, and only there.
TEST_F(OwnTuner, SweepPlotMarksTheStretchesWithoutAMatch) {
    const auto plot = [&](const std::string& tuner, const std::string& name) {
        const std::string svg = (dir_ / (name + ".svg")).string();
        const CommandRun r = run_command({"sweep", station(tuner, name + ".toml"), "--from", "3", "--to", "15",
                                          "--points", "121", "--svg", svg, "-o", (dir_ / (name + ".csv")).string()});
        EXPECT_EQ(r.status, 0) << r.err;
        std::ifstream in(svg);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string lc = plot("[tuner]\nnetwork = \"lc\"\ncapacitor_pf_max = 500\n", "lc");
    EXPECT_NE(lc.find("class=\"no-match\""), std::string::npos);
    EXPECT_NE(lc.find("No match with this tuner"), std::string::npos);
    const std::string screen = plot("[tuner]\ncapacitor_pf_max = 500\n", "screen");
    EXPECT_EQ(screen.find("no-match"), std::string::npos);
    EXPECT_EQ(screen.find("No match with this tuner"), std::string::npos);
}

// --within-ratings scores 0 % exactly where a part exceeds a rating at --power, as
// show reports it there, and leaves every other point's efficiency as it was.
TEST_F(OwnTuner, ScanWithinRatingsZeroesThePointsOverARating) {
    const std::string file = station("[tuner]\nnetwork = \"t\"\ncapacitor_pf_max = 500\ncurrent_max_a = 3\n");
    const auto scan = [&](bool within) {
        std::vector<std::string> args{"scan", file, "--vary", "twinline.length_m=9:12:0.5", "--mhz", "3.5,7.1",
                                      "--all", "--format", "json", "--power", "400", "--quiet"};
        if (within) args.push_back("--within-ratings");
        const CommandRun r = run_command(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(r.out)["results"];
    };
    const nlohmann::json all = scan(false), rated = scan(true);
    ASSERT_EQ(all.size(), rated.size());
    int zeroed = 0, kept = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t f = 0; f < 2; ++f) {
            const double before = all[i]["eff_pct"][f].get<double>(), after = rated[i]["eff_pct"][f].get<double>();
            if (after == before) {
                ++kept;
                continue;
            }
            ASSERT_EQ(after, 0) << i << " " << f;
            ++zeroed;
            const double length = all[i]["values"]["twinline.length_m"].get<double>();
            const nlohmann::json shown =
                show_json(file, {"--set", "twinline.length_m=" + std::to_string(length), "--mhz",
                                 f == 0 ? "3.5" : "7.1", "--power", "400"});
            const std::string limits = shown["tuner"]["tuner_limits"].get<std::string>();
            EXPECT_NE(limits.find("A RMS above its 3 A RMS rating at 400 W"), std::string::npos) << limits;
        }
    EXPECT_GT(zeroed, 0);
    EXPECT_GT(kept, 0);
}

}  // namespace
