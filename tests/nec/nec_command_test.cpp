// `hfchain nec` and `--antenna nec` end to end with the real nec2c, and the command
// line's answers when nec2c is missing, too slow, or asked wrongly.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/evaluate.h"
#include "models/lines.h"
#include "models/tuner.h"
#include "nec/deck.h"
#include "nec_support.h"
#include "station/station.h"

using nec_test::Folder;
using nec_test::ScopedEnv;
using nlohmann::json;

namespace {

json points_of(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"nec", "--format", "json"};
    all.insert(all.end(), args.begin(), args.end());
    const CommandRun r = run_command(all);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.status == 0 ? json::parse(r.out).at("points") : json::array();
}

// A 10.3 m wire of 2 mm copper: a half-wave dipole near 14 MHz.
const std::vector<std::string> kHalfWave = {"--preset", "g5rv", "--set", "dipole.length_m=10.3",
                                            "--set", "dipole.wire_mm=2"};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(NecCommand, HalfWaveInFreeSpaceIsSeventyThreeOhmsAtResonanceAndLosesNothingToGround) {
    const json points = points_of(with(kHalfWave, {"--ground", "free", "--mhz",
                                                   "13.4,13.6,13.8,14.0,14.2,14.4,14.6"}));
    ASSERT_EQ(points.size(), 7u);
    bool crossed = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const json& p = points[i];
        // What the wire does not lose in its copper it radiates: none goes to a ground.
        EXPECT_NEAR(p["nec_eff_pct"].get<double>() + p["nec_conductor_loss_pct"].get<double>(), 100, 1);
        EXPECT_NEAR(p["nec_ground_loss_pct"].get<double>(), 0, 1);
        if (i + 1 == points.size()) break;
        const double x0 = p["nec_x_in_ohm"], x1 = points[i + 1]["nec_x_in_ohm"];
        if (x0 < 0 && x1 >= 0) {
            const double r0 = p["nec_r_in_ohm"], r1 = points[i + 1]["nec_r_in_ohm"];
            EXPECT_NEAR(r0 + (r1 - r0) * -x0 / (x1 - x0), 73, 3);
            crossed = true;
        }
    }
    EXPECT_TRUE(crossed);
}

TEST(NecCommand, OverPerfectGroundAllButTheCopperLossIsRadiated) {
    for (const char* height : {"3", "10"}) {
        const json points = points_of(
            with(kHalfWave, {"--ground", "perfect", "--set", std::string("dipole.height_m=") + height,
                             "--mhz", "13.8,14.2"}));
        for (const json& p : points) {
            const double copper = p["nec_conductor_loss_pct"];
            EXPECT_GT(copper, 0);
            EXPECT_NEAR(p["nec_eff_pct"].get<double>(), 100 - copper, 1) << height << " m";
        }
    }
}

TEST(NecCommand, OverSoilTheEfficiencyFallsAsTheHeightFalls) {
    double above = 101;
    for (const char* height : {"12", "8", "5", "3", "2", "1"}) {
        const json points = points_of({"--preset", "g5rv", "--set", "dipole.length_m=20", "--set",
                                       std::string("dipole.height_m=") + height, "--mhz", "7.1"});
        ASSERT_EQ(points.size(), 1u);
        const double eff = points[0]["nec_eff_pct"];
        EXPECT_LT(eff, above) << height << " m";
        above = eff;
    }
}

TEST(NecCommand, RowsHoldOurModelNecAndTheirDifferencesInEveryFormat) {
    const CommandRun js = run_command({"nec", "--preset", "g5rv", "--bands", "20,40", "--format", "json"});
    ASSERT_EQ(js.status, 0) << js.err;
    const json doc = json::parse(js.out);
    EXPECT_EQ(doc["ground"], "soil");
    EXPECT_EQ(doc["eps"], 13.0);
    const Station g5rv = preset_station("g5rv");
    const std::vector<double> mhz = {14.0, 14.175, 14.35, 7.0, 7.15, 7.3};
    ASSERT_EQ(doc["points"].size(), mhz.size());
    for (std::size_t i = 0; i < mhz.size(); ++i) {
        const json& p = doc["points"][i];
        const SystemState ours = evaluate(g5rv.inputs, mhz[i]);
        EXPECT_EQ(p["mhz"].get<double>(), mhz[i]);
        EXPECT_EQ(p["band"], i < 3 ? "20" : "40");
        EXPECT_EQ(p["dipole_r_in_ohm"].get<double>(), ours.RIN1);
        EXPECT_EQ(p["dipole_x_in_ohm"].get<double>(), ours.XIN1);
        EXPECT_EQ(p["dipole_eff_pct"].get<double>(), ours.E1);
        EXPECT_EQ(p["diff_r_in_ohm"].get<double>(), ours.RIN1 - p["nec_r_in_ohm"].get<double>());
        EXPECT_EQ(p["diff_x_in_ohm"].get<double>(), ours.XIN1 - p["nec_x_in_ohm"].get<double>());
        EXPECT_EQ(p["diff_eff_pct"].get<double>(), ours.E1 - p["nec_eff_pct"].get<double>());
        EXPECT_NEAR(p["nec_eff_pct"].get<double>() + p["nec_conductor_loss_pct"].get<double>() +
                        p["nec_ground_loss_pct"].get<double>(),
                    100, 1e-9);
    }
    // The G5RV on 20 m: our model says about 97 %, NEC-2 over this soil about 72 %.
    EXPECT_NEAR(doc["points"][1]["dipole_eff_pct"].get<double>(), 97, 1);
    EXPECT_NEAR(doc["points"][1]["nec_eff_pct"].get<double>(), 72, 1.5);

    const CommandRun csv = run_command({"nec", "--preset", "g5rv", "--bands", "20,40", "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_TRUE(csv.out.starts_with(
        "name,ground,eps,band,mhz,dipole_r_in_ohm,nec_r_in_ohm,diff_r_in_ohm,dipole_x_in_ohm,"
        "nec_x_in_ohm,diff_x_in_ohm,dipole_eff_pct,nec_eff_pct,diff_eff_pct,"
        "nec_conductor_loss_pct,nec_ground_loss_pct,nec_max_gain_dbi,nec_takeoff_deg,segments,"
        "segments_bounded,nec_gain_dbi_at_5,nec_gain_dbi_at_10,nec_gain_dbi_at_15,"
        "nec_gain_dbi_at_20,nec_gain_dbi_at_30,nec_gain_dbi_at_45,nec_gain_dbi_at_60,"
        "nec_gain_dbi_at_90,nec_cannot_model\r\n"))
        << csv.out;
    EXPECT_NE(csv.out.find("\r\n,soil,13,20,14.175,"), std::string::npos) << csv.out;

    const CommandRun text = run_command({"nec", "--preset", "g5rv", "--ground", "perfect", "--mhz", "14.15"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Ground: perfectly conducting\n"), std::string::npos) << text.out;
    const CommandRun md = run_command({"nec", "--preset", "g5rv", "--eps", "5", "--mhz", "14.15",
                               "--format", "markdown"});
    ASSERT_EQ(md.status, 0) << md.err;
    EXPECT_NE(md.out.find("relative permittivity 5\n"), std::string::npos) << md.out;
    EXPECT_NE(md.out.find("| 20 m | 14.1500 |"), std::string::npos) << md.out;
}

TEST(NecCommand, AVeryLongWireIsBoundedAndSaysSo) {
    const CommandRun r = run_command({"nec", "--preset", "160m", "--set", "dipole.length_m=2000",
                              "--ground", "free", "--mhz", "1.9,29"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("NEC-2 ran with at most 1001 segments"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 1001*\n"), std::string::npos) << r.out;
}

TEST(NecCommand, TheDeckFileHoldsEveryProblemRunAndIsWrittenEvenWithoutNec2c) {
    Folder dir;
    const std::string deck = dir / "g5rv.nec";
    Folder empty;
    ScopedEnv path("PATH", empty.path());
    const CommandRun r = run_command({"nec", "--preset", "g5rv", "--mhz", "14.15,7.1", "--deck", deck});
    EXPECT_EQ(r.status, 1);
    const std::vector<double> mhz = {14.15, 7.1};
    EXPECT_EQ(nec_test::read_text(deck),
              write_decks(nec_antenna(preset_station("g5rv").inputs), mhz, DeckOptions{}));
}

TEST(NecCommand, WithoutNec2cTheMessageSaysHowToInstallItAndNothingElseNeedsIt) {
    Folder empty;
    ScopedEnv path("PATH", empty.path());
    const std::string message =
        "hfchain: nec2c was not found on PATH; the NEC-2 engine is needed for this. Install "
        "it with: sudo apt-get install nec2c\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"nec", "--preset", "g5rv"},
          std::vector<std::string>{"show", "--preset", "g5rv", "--antenna", "nec"}}) {
        const CommandRun r = run_command(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, message) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
    }
    EXPECT_EQ(run_command({"show", "--preset", "g5rv"}).status, 0);
}

TEST(NecCommand, ARunPastTheTimeLimitFailsWithStatusOneAndNoTemporaryFolder) {
    Folder tmp;
    Folder bin;
    bin.script("nec2c", "exec sleep 30\n");
    ScopedEnv path("PATH", bin.path() + ":/usr/bin:/bin");
    ScopedEnv tmpdir("TMPDIR", tmp.path());
    const CommandRun r = run_command({"nec", "--preset", "g5rv", "--mhz", "7.1,14.2", "--timeout", "0.3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("hfchain: nec2c did not finish within 0.3 s at ")) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(tmp.listing(), std::vector<std::string>{});
}

TEST(NecCommand, WrongArgumentsAreUsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bands", "20", "--mhz", "14.1"}, {"--ground", "mud"}, {"--eps", "0.5"},
        {"--bands", "11"},                  {"--mhz", "14,x"},   {"--timeout", "0"},
        {"--jobs", "0"},                    {"--format", "toml"},
        // A range check alone lets NaN through, and it would reach the deck.
        {"--eps", "nan"},                   {"--timeout", "nan"},
    };
    for (const auto& extra : cases) {
        const CommandRun r = run_command(with({"nec", "--preset", "g5rv"}, extra));
        EXPECT_EQ(r.status, 2) << extra[0] << " " << extra[1];
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(AntennaNec, ShowOnNecsDipoleIsTheChainOnNecsImpedanceAndEfficiency) {
    for (const char* preset : {"g5rv", "160m"}) {
        const Station st = preset_station(preset);
        const CommandRun shown = run_command({"show", "--preset", preset, "--antenna", "nec", "--format", "json"});
        ASSERT_EQ(shown.status, 0) << shown.err;
        const json doc = json::parse(shown.out);
        EXPECT_EQ(doc["antenna_model"], "nec");
        const json& res = doc["results"];
        const json nec = points_of({"--preset", preset, "--mhz", std::to_string(st.inputs.FREQ)})[0];
        EXPECT_EQ(res["dipole_r_in_ohm"], nec["nec_r_in_ohm"]);
        EXPECT_EQ(res["dipole_x_in_ohm"], nec["nec_x_in_ohm"]);
        EXPECT_EQ(res["dipole_eff_pct"], nec["nec_eff_pct"]);

        // The line and tuner stages by themselves on NEC's impedance.
        SystemState s = evaluate(st.inputs, st.inputs.FREQ);
        s.RIN1 = nec["nec_r_in_ohm"];
        s.XIN1 = nec["nec_x_in_ohm"];
        CALCULATETWINLINEZIN(s);
        CALCULATETWINLINEEFFCY(s);
        CALCULATECOAXZIN(s);
        CALCULATECOAXEFFCY(s);
        CALCULATETUNER(s);
        EXPECT_DOUBLE_EQ(res["twinline_eff_pct"].get<double>(), s.E2) << preset;
        EXPECT_DOUBLE_EQ(res["coax_eff_pct"].get<double>(), s.E3) << preset;
        EXPECT_DOUBLE_EQ(res["tuner_eff_pct"].get<double>(), s.E4) << preset;
        const double product = nec["nec_eff_pct"].get<double>() * s.E2 * s.E3 * s.E4 / 1e6;
        EXPECT_NEAR(res["overall_eff_pct"].get<double>(), product, 1e-9 * product) << preset;

        const CommandRun model = run_command({"show", "--preset", preset, "--format", "json"});
        EXPECT_EQ(json::parse(model.out)["antenna_model"], "model");
        const CommandRun text = run_command({"show", "--preset", preset, "--antenna", "nec"});
        EXPECT_NE(text.out.find("\nAntenna model: NEC-2 (nec2c)"), std::string::npos) << text.out;
    }
}

namespace {

json run_json(const std::vector<std::string>& args) {
    const CommandRun r = run_command(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.status == 0 ? json::parse(r.out) : json();
}

json shown_on_nec(const std::vector<std::string>& extra) {
    return run_json(with({"show", "--preset", "g5rv", "--antenna", "nec", "--format", "json"}, extra))["results"];
}

}  // namespace

TEST(AntennaNec, BandsSweepAndScanGiveWhatShowGivesOnNecsDipole) {
    const json bands = run_json({"bands", "--preset", "g5rv", "--bands", "20,40", "--antenna", "nec",
                                 "--format", "json"});
    EXPECT_EQ(bands["antenna_model"], "nec");
    for (const json& row : bands["rows"])
        EXPECT_EQ(row["results"], shown_on_nec({"--mhz", row["mhz"].dump()})) << row["mhz"];
    EXPECT_EQ(run_json({"bands", "--preset", "g5rv", "--bands", "20", "--format", "json"})["antenna_model"],
              "model");

    const json sweep = run_json({"sweep", "--preset", "g5rv", "--from", "14", "--to", "14.3", "--step",
                                 "0.1", "--antenna", "nec", "--format", "json", "--quiet"});
    EXPECT_EQ(sweep["antenna_model"], "nec");
    ASSERT_EQ(sweep["points"].size(), 4u);
    for (const json& p : sweep["points"]) {
        EXPECT_EQ(p["antenna_model"], "nec");
        const json shown = shown_on_nec({"--mhz", p["mhz"].dump()});
        for (const auto& [name, value] : shown.items()) EXPECT_EQ(p[name], value) << name;
    }

    const json scan = run_json({"scan", "--preset", "g5rv", "--vary", "twinline.length_m=9:11:1",
                                "--mhz", "14.175", "--antenna", "nec", "--format", "json"});
    EXPECT_EQ(scan["antenna_model"], "nec");
    ASSERT_EQ(scan["results"].size(), 3u);
    for (const json& r : scan["results"]) {
        const double length = r["values"]["twinline.length_m"];
        const json shown = shown_on_nec({"--mhz", "14.175", "--set",
                                         "twinline.length_m=" + json(length).dump()});
        EXPECT_EQ(r["eff_pct"][0], shown["overall_eff_pct"]) << length;
    }
}

TEST(AntennaNec, Nec2cRunsOncePerDistinctDipoleAndFrequencyNotPerEvaluation) {
    Folder bin;
    const std::string count = bin / "count";
    bin.script("nec2c", "echo run >> '" + count + "'\nexec /usr/bin/nec2c \"$@\"\n");
    const std::string longer_coax = bin / "longer_coax.toml";
    std::ofstream(longer_coax) << run_command({"show", "--preset", "g5rv", "--set", "coax.length_m=20",
                                           "--format", "toml"}).out;
    ScopedEnv path("PATH", bin.path() + ":/usr/bin:/bin");
    struct Case {
        std::vector<std::string> args;
        std::size_t runs;
    };
    const std::vector<Case> cases = {
        // Eleven feeder lengths at two frequencies: the dipole is the same throughout.
        {{"scan", "--preset", "g5rv", "--vary", "twinline.length_m=5:15:1", "--mhz", "7.1,14.2"}, 2},
        // Three heights by two feeder lengths at two frequencies: three dipoles.
        {{"scan", "--preset", "g5rv", "--vary", "dipole.height_m=8:10:1", "--vary",
          "twinline.length_m=9:10:1", "--mhz", "7.1,14.2"},
         6},
        // Two stations with the same dipole, one band: three frequencies.
        {{"bands", longer_coax, "--preset", "g5rv", "--bands", "20"}, 3},
        {{"sweep", "--preset", "g5rv", "--from", "14", "--to", "14.3", "--points", "4", "--quiet"}, 4},
    };
    for (const Case& c : cases) {
        std::remove(count.c_str());
        const CommandRun r = run_command(with(c.args, {"--antenna", "nec"}));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string runs = nec_test::read_text(count);
        EXPECT_EQ(static_cast<std::size_t>(std::count(runs.begin(), runs.end(), '\n')), c.runs)
            << c.args[0];
    }
}

TEST(AntennaNec, AFailingEngineLeavesNoOutputFile) {
    Folder dir;
    Folder empty;
    ScopedEnv path("PATH", empty.path());
    const std::string out = dir / "sweep.csv";
    const CommandRun r = run_command({"sweep", "--preset", "g5rv", "--from", "14", "--to", "14.3", "--step",
                              "0.1", "--antenna", "nec", "-o", out, "--s1p", dir / "sweep.s1p"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.listing(), std::vector<std::string>{});
}
