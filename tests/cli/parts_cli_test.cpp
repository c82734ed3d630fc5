// A station as a list of parts on the command line: the classic chain written as a list
// gives every output of the classic file byte for byte, and a listed station's views
// name each part.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "export/plots.h"
#include "models/datasheet_loss.h"
#include "models/lines.h"
#include "station/cables.h"
#include "text/number_text.h"
#include "tests/cli/command_run.h"

namespace {

/// The classic sections of `classic` (coax, balun, twinline, and [tuner] when present)
/// as the same parts in a list, the tuner first.
std::string as_list(std::string classic, const std::string& tuner_keys = "") {
    const auto replace = [&](const std::string& from, const std::string& to) {
        const auto at = classic.find(from);
        if (at != std::string::npos) classic.replace(at, from.size(), to);
    };
    replace("[coax]\n", "[[part]]\nkind = \"coax\"\nname = \"feed\"\n");
    replace("[balun]\n", "[[part]]\nkind = \"balun\"\nname = \"balun\"\n");
    replace("[twinline]\n", "[[part]]\nkind = \"twinline\"\nname = \"ladder\"\n");
    return "[[part]]\nkind = \"tuner\"\nname = \"shack\"\n" + tuner_keys + "\n" + classic;
}

struct ClassicStation {
    std::string what;
    std::string classic;  ///< the classic file
    std::string list;     ///< the same station as a list
};

std::vector<ClassicStation> classic_stations() {
    std::vector<ClassicStation> stations;
    for (const std::string preset : {"g5rv", "160m"}) {
        // Our dipole model, stated: the presets' own [antenna] line replaced.
        std::string classic = run_command({"show", "--preset", preset, "--format", "toml"}).out;
        classic = classic.substr(0, classic.find("\n[antenna]")) + "\n\n[antenna]\nmodel = \"model\"\n";
        stations.push_back({preset, classic, as_list(classic)});
    }
    // A typed coax, a spaced twin line and a tuner of the user's own.
    std::string typed = stations[0].classic;
    typed.replace(typed.find("[coax]\n"), 7, "[coax]\ntype = \"RG-213\"\n");
    typed.replace(typed.find("zo_ohm = 75.0\n"), 14, "");
    typed.replace(typed.find("inner_mm = 0.7\n"), 15, "");
    typed.replace(typed.find("velocity = 0.665\n"), 17, "");
    const std::string tuner = "network = \"pi\"\ncoil_q = 150.0\n";
    stations.push_back({"typed, own tuner", typed + "\n[tuner]\n" + tuner, as_list(typed, tuner)});
    // An ideal balun said in so many words is still the classic one.
    std::string ideal = stations[1].classic;
    ideal.replace(ideal.find("[balun]\n"), 8, "[balun]\nbalun = \"ideal\"\n");
    stations.push_back({"balun = ideal", ideal, as_list(ideal)});
    return stations;
}

}  // namespace

TEST(PartsCli, TheClassicChainWrittenAsAListGivesEveryOutputOfTheClassicFile) {
    const std::vector<std::vector<std::string>> commands = {
        {"show"},
        {"show", "--format", "json"},
        {"show", "--format", "csv"},
        {"show", "--format", "markdown"},
        {"show", "--line-loss", "model", "--power", "400"},
        {"bands"},
        {"bands", "--format", "csv"},
        {"bands", "--format", "json", "--bands", "80,40,20"},
        {"sweep", "--from", "1.8", "--to", "30", "--points", "40"},
        {"sweep", "--from", "3", "--to", "8", "--points", "25", "--format", "json"},
        {"sweep", "--from", "6", "--to", "8", "--points", "9", "--format", "text"},
        {"scan", "--vary", "coax.length_m=5:25:5", "--vary", "twinline.length_m=5:15:5", "--mhz", "3.6,7.1"},
        {"scan", "--vary", "balun.ratio=1:4:1", "--bands", "40", "--format", "csv"},
        {"show", "--set", "coax.length_m=33", "--set", "dipole.height_m=7", "--format", "json"},
    };
    TempFolder folder;
    for (const ClassicStation& st : classic_stations()) {
        // One path for both, since the outputs name the file.
        const std::string path = folder / "station.toml";
        for (const std::vector<std::string>& command : commands) {
            std::vector<std::string> with_file = command;
            with_file.insert(with_file.begin() + 1, path);
            folder.write("station.toml", st.classic);
            const CommandRun a = run_command(with_file);
            folder.write("station.toml", st.list);
            const CommandRun b = run_command(with_file);
            SCOPED_TRACE(st.what + ": " + command[0] + " " + (command.size() > 1 ? command[1] : ""));
            ASSERT_EQ(a.status, 0) << a.err;
            EXPECT_EQ(a.status, b.status);
            EXPECT_EQ(a.out, b.out);
            EXPECT_EQ(a.err, b.err);
        }
    }
}

// A remote tuner at the balun: the coax from the shack runs at 50 ohms, SWR 1, and loses
// its matched loss; with the tuner in the shack the same coax carries the mismatch.
TEST(PartsCli, ARemoteTunerAtTheBalunRunsTheCoaxMatched) {
    const std::string parts[] = {
        "[[part]]\nkind = \"coax\"\nname = \"feed\"\ntype = \"RG-213\"\nlength_m = 25.0\n",
        "[[part]]\nkind = \"tuner\"\nname = \"tuner\"\n",
        "[[part]]\nkind = \"balun\"\nname = \"balun\"\nratio = 4.0\n",
        "[[part]]\nkind = \"twinline\"\nname = \"ladder\"\ntype = \"Window-450\"\nlength_m = 15.0\nvelocity = 0.91\n",
    };
    const std::string antenna = "[dipole]\nlength_m = 30.0\nheight_m = 10.0\nwire_mm = 2.0\n[ground]\n"
                                "resistivity_ohm_m = 100.0\n[operating]\nfrequency_mhz = 7.1\n"
                                "[antenna]\nmodel = \"model\"\n";
    TempFolder folder;
    const std::string remote = folder.write("remote.toml", parts[0] + parts[1] + parts[2] + parts[3] + antenna);
    const std::string shack = folder.write("shack.toml", parts[1] + parts[0] + parts[2] + parts[3] + antenna);
    const CommandRun at_balun = run_command({"show", remote, "--format", "json"});
    const CommandRun in_shack = run_command({"show", shack, "--format", "json"});
    ASSERT_EQ(at_balun.status, 0) << at_balun.err;
    ASSERT_EQ(in_shack.status, 0) << in_shack.err;
    const nlohmann::json coax = nlohmann::json::parse(at_balun.out).at("parts").at(0);
    ASSERT_EQ(coax.at("name"), "feed");
    EXPECT_NEAR(coax.at("swr").get<double>(), 1, 0.01);
    // RG-213's published matched loss at 7.1 MHz over 25 m, from the cable library.
    const double db_per_100m = datasheet_loss(find_cable("RG-213")->loss, 7.1).db_per_100m;
    EXPECT_NEAR(coax.at("loss_db").get<double>(), db_per_100m * 25 / 100, 0.002);
    // The tuner in the shack is the classic chain: its results are the classic names.
    const nlohmann::json classic = nlohmann::json::parse(in_shack.out).at("results");
    EXPECT_GT(classic.at("coax_swr").get<double>(), 5);
    EXPECT_GT(classic.at("coax_loss_db").get<double>(), 2 * coax.at("loss_db").get<double>());
}

namespace {

double csv_column(const std::string& csv, const std::string& name, std::size_t row) {
    std::istringstream in(csv);
    std::string line;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::string cell;
        std::istringstream fields(line);
        while (std::getline(fields, cell, ',')) cells.push_back(cell);
        rows.push_back(cells);
    }
    const auto at = std::find(rows.at(0).begin(), rows.at(0).end(), name);
    EXPECT_NE(at, rows.at(0).end()) << name;
    if (at == rows.at(0).end()) return 0;
    return std::stod(rows.at(row + 1).at(static_cast<std::size_t>(at - rows[0].begin())));
}

}  // namespace

// sweep, bands and show read the same walk: one point's figures agree across them, and
// the columns carry the parts' names.
TEST(PartsCli, SweepAndBandsGiveEachPartsFiguresAsShowDoes) {
    const std::vector<std::string> preset = {"--preset", "g5rv-4to1", "--antenna", "model"};
    const auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), preset.begin(), preset.end());
        const CommandRun r = run_command(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    const nlohmann::json shown = nlohmann::json::parse(with({"show", "--mhz", "7.15", "--format", "json"}));
    const std::string sweep = with({"sweep", "--from", "7", "--to", "7.3", "--points", "3"});
    const std::string bands = with({"bands", "--bands", "40", "--format", "csv"});
    for (const std::string& csv : {sweep, bands}) {
        EXPECT_DOUBLE_EQ(csv_column(csv, "overall_eff_pct", 1), shown.at("results").at("overall_eff_pct").get<double>());
        EXPECT_DOUBLE_EQ(csv_column(csv, "balun_core_w", 1), shown.at("parts").at(2).at("core_w").get<double>());
        EXPECT_DOUBLE_EQ(csv_column(csv, "feed_lost_w", 1), shown.at("parts").at(1).at("lost_w").get<double>());
        EXPECT_DOUBLE_EQ(csv_column(csv, "ladder_v_max_v", 1), shown.at("parts").at(3).at("v_max_v").get<double>());
    }
    // Beside the classic G5RV, the comparison gives the listed station's overall loss.
    TempFolder folder;
    const std::string classic = folder.write("g5rv.toml", run_command({"show", "--preset", "g5rv", "--format", "toml"}).out);
    const std::string listed = folder.write("listed.toml", with({"show", "--format", "toml"}));
    const CommandRun both = run_command({"bands", classic, listed, "--bands", "40", "--format", "json", "--antenna", "model"});
    ASSERT_EQ(both.status, 0) << both.err;
    const nlohmann::json at_715 = nlohmann::json::parse(both.out).at("bands").at(1);
    EXPECT_EQ(at_715.at("mhz").get<double>(), 7.15);
    EXPECT_DOUBLE_EQ(at_715.at("overall_loss_db").at(1).get<double>(), shown.at("results").at("overall_loss_db").get<double>());
    const nlohmann::json g5rv = nlohmann::json::parse(run_command({"show", classic, "--mhz", "7.15", "--format", "json"}).out);
    EXPECT_DOUBLE_EQ(at_715.at("overall_loss_db").at(0).get<double>(), g5rv.at("results").at("overall_loss_db").get<double>());
}

// scan reaches a part's key by its name; each ranked combination scores what show gives
// with the same keys set, and a value out of the key's range is refused before any work.
TEST(PartsCli, ScanVariesAPartByItsNameAndRanksAsShowComputes) {
    const std::vector<std::string> base = {"--preset", "g5rv-4to1", "--antenna", "model"};
    std::vector<std::string> scan = {"scan", "--vary", "feed.length_m=5:25:10", "--vary", "balun.turns=6:10:2",
                                     "--mhz", "7.1", "--format", "json"};
    scan.insert(scan.end(), base.begin(), base.end());
    const CommandRun r = run_command(scan);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json ranked = nlohmann::json::parse(r.out).at("results");
    ASSERT_EQ(ranked.size(), 9u);
    double previous = 100;
    for (const auto& row : ranked) {
        const nlohmann::json& values = row.at("values");
        std::vector<std::string> show = {"show", "--format", "json", "--mhz", "7.1",
                                         "--set", "feed.length_m=" + std::to_string(values.at("feed.length_m").get<double>()),
                                         "--set", "balun.turns=" + std::to_string(values.at("balun.turns").get<int>())};
        show.insert(show.end(), base.begin(), base.end());
        const CommandRun one = run_command(show);
        ASSERT_EQ(one.status, 0) << one.err;
        const double eff = nlohmann::json::parse(one.out).at("results").at("overall_eff_pct").get<double>();
        EXPECT_DOUBLE_EQ(row.at("mean_eff_pct").get<double>(), eff);
        EXPECT_LE(eff, previous);
        previous = eff;
    }
    std::vector<std::string> bad = {"scan", "--vary", "balun.turns=0:4:2", "--mhz", "7.1"};
    bad.insert(bad.end(), base.begin(), base.end());
    const CommandRun refused = run_command(bad);
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find("balun.turns = 0 must be a whole number"), std::string::npos) << refused.err;
}

// --all writes every combination of a listed scan in order, each as show computes it;
// its shards, merged, rank as the whole scan does, byte for byte.
TEST(PartsCli, AListedScanWritesEveryCombinationAndItsShardsMergeAsTheWholeScan) {
    const std::vector<std::string> base = {"--preset", "g5rv-4to1", "--antenna", "model"};
    const std::vector<std::string> grid = {"scan", "--vary", "feed.length_m=5:25:10", "--vary", "balun.turns=6:10:4",
                                           "--mhz", "7.1,14.2"};
    const auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = grid;
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), base.begin(), base.end());
        return run_command(args);
    };
    const CommandRun all = run({"--all", "--format", "csv"});
    ASSERT_EQ(all.status, 0) << all.err;
    std::size_t row = 0;  // the first record
    for (const double feed : {5.0, 15.0, 25.0})
        for (const int turns : {6, 10}) {
            EXPECT_EQ(csv_column(all.out, "feed.length_m", row), feed);
            EXPECT_EQ(csv_column(all.out, "balun.turns", row), turns);
            for (const std::string mhz : {"7.1", "14.2"}) {
                std::vector<std::string> show = {"show", "--format", "json", "--mhz", mhz, "--set",
                                                 "feed.length_m=" + std::to_string(feed), "--set",
                                                 "balun.turns=" + std::to_string(turns)};
                show.insert(show.end(), base.begin(), base.end());
                const CommandRun one = run_command(show);
                ASSERT_EQ(one.status, 0) << one.err;
                EXPECT_DOUBLE_EQ(csv_column(all.out, "eff_pct_" + mhz + "_mhz", row),
                                 nlohmann::json::parse(one.out).at("results").at("overall_eff_pct").get<double>());
            }
            ++row;
        }
    TempFolder folder;
    for (const std::string format : {"csv", "json"}) {
        const std::string first = folder / ("1." + format), second = folder / ("2." + format);
        ASSERT_EQ(run({"--shard", "1/2", "--format", format, "-o", first}).status, 0);
        ASSERT_EQ(run({"--shard", "2/2", "--format", format, "-o", second}).status, 0);
        for (const std::string view : {"text", "json"}) {
            const CommandRun merged = run_command({"merge", second, first, "--top", "4", "--format", view});
            ASSERT_EQ(merged.status, 0) << merged.err;
            EXPECT_EQ(merged.out, run({"--top", "4", "--format", view}).out) << format << " shards, " << view;
        }
    }
}

// A listed tuner behind a coax jumper is rated as the classic chain's tuner driven with
// the watts that reach it: the same breaches, the same part reaching its rating first,
// and a power limit at the transmitter that is the classic one over the jumper's
// efficiency. Both the user's own T and the screen's L.
TEST(PartsCli, AListedTunerIsRatedAsTheClassicTunerAtTheWattsThatReachIt) {
    std::string classic = run_command({"show", "--preset", "g5rv", "--format", "toml"}).out;
    classic = classic.substr(0, classic.find("\n[antenna]")) + "\n\n[antenna]\nmodel = \"model\"\n";
    const std::string jumper = "[[part]]\nkind = \"coax\"\nname = \"jumper\"\ntype = \"RG-213\"\nlength_m = 15.0\n\n";
    TempFolder folder;
    for (const std::string tuner : {"network = \"t\"\ncapacitor_voltage_peak_max_v = 300.0\ncoil_current_max_a = 3.0\n",
                                    "coil_current_max_a = 1.5\nvoltage_max_v = 2000.0\n"}) {
        SCOPED_TRACE(tuner);
        const std::string listed = folder.write("listed.toml", jumper + as_list(classic, tuner));
        const CommandRun l = run_command({"show", listed, "--mhz", "7.1", "--power", "400", "--format", "json"});
        ASSERT_EQ(l.status, 0) << l.err;
        const nlohmann::json shown = nlohmann::json::parse(l.out);
        ASSERT_EQ(shown.at("parts").at(1).at("kind"), "tuner");
        const double tuner_w = shown.at("parts").at(1).at("in_w").get<double>();
        const std::string own = folder.write("classic.toml", classic + "\n[tuner]\n" + tuner);
        const CommandRun c = run_command({"show", own, "--mhz", "7.1", "--power", shortest_decimal(tuner_w), "--format", "json"});
        ASSERT_EQ(c.status, 0) << c.err;
        const nlohmann::json rated = nlohmann::json::parse(c.out).at("tuner");
        const double classic_limit = rated.at("tuner_power_limit_w").get<double>();
        ASSERT_LT(classic_limit, tuner_w);  // the rating bites at this power
        const double limit = shown.at("results").at("tuner_power_limit_w").get<double>();
        EXPECT_NEAR(limit, classic_limit * 400 / tuner_w, 1e-9 * limit);
        EXPECT_EQ(shown.at("results").at("tuner_power_limit_part"), rated.at("tuner_power_limit_part"));
        const std::vector<std::string> warnings = shown.at("warnings").get<std::vector<std::string>>();
        ASSERT_FALSE(warnings.empty());
        ASSERT_TRUE(warnings.front().starts_with("shack: ")) << warnings.front();
        // The classic view joins its breaches in one line; the list gives each its own.
        EXPECT_EQ(rated.at("tuner_limits").get<std::string>().find(warnings.front().substr(7)), 0u)
            << rated.at("tuner_limits") << "\n" << warnings.front();
        const std::string text = run_command({"show", listed, "--mhz", "7.1", "--power", "400"}).out;
        EXPECT_NE(text.find("The tuner's first rating is reached at " + fixed_text(limit, 1) + " W from the transmitter"),
                  std::string::npos) << text;
    }
}

// scan --within-ratings on a list scores 0 % exactly the points where show finds the
// list's tuner past a rating, and leaves the others as show computes them.
TEST(PartsCli, AListedScanWithinRatingsZeroesThePointsShowFindsOverARating) {
    std::string classic = run_command({"show", "--preset", "g5rv", "--format", "toml"}).out;
    classic = classic.substr(0, classic.find("\n[antenna]")) + "\n\n[antenna]\nmodel = \"model\"\n";
    TempFolder folder;
    const std::string listed = folder.write(
        "listed.toml", "[[part]]\nkind = \"coax\"\nname = \"jumper\"\ntype = \"RG-213\"\nlength_m = 15.0\n\n" +
                           as_list(classic, "network = \"t\"\nvoltage_max_v = 300.0\n"));
    const CommandRun r = run_command({"scan", listed, "--vary", "shack.voltage_max_v=150:450:100",
                                      "--mhz", "7.1,14.2", "--power", "400", "--within-ratings", "--all", "--format",
                                      "csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::size_t zeroed = 0;
    for (std::size_t row = 0; row < 4; ++row) {
        const double rating = csv_column(r.out, "shack.voltage_max_v", row);
        for (const std::string mhz : {"7.1", "14.2"}) {
            const CommandRun one = run_command({"show", listed, "--mhz", mhz, "--power", "400", "--format", "json",
                                                "--set", "shack.voltage_max_v=" + shortest_decimal(rating)});
            ASSERT_EQ(one.status, 0) << one.err;
            const nlohmann::json shown = nlohmann::json::parse(one.out);
            const auto warnings = shown.at("warnings").get<std::vector<std::string>>();
            const bool over = std::any_of(warnings.begin(), warnings.end(),
                                          [](const std::string& w) { return w.find("rating at") != std::string::npos; });
            zeroed += over;
            EXPECT_DOUBLE_EQ(csv_column(r.out, "eff_pct_" + mhz + "_mhz", row),
                             over ? 0.0 : shown.at("results").at("overall_eff_pct").get<double>())
                << rating << " V at " << mhz << " MHz";
        }
    }
    EXPECT_GT(zeroed, 0u);
    EXPECT_LT(zeroed, 8u);
}

// The listed station's own reflection at the analyser's place, written by sweep: compare
// finds no difference, and deembed walks it back through each part to the dipole's feed
// point and to the far end of a part by its name.
TEST(PartsCli, CompareAndDeembedReadAListedStationsOwnReflection) {
    const std::vector<std::string> base = {"--preset", "g5rv-4to1", "--antenna", "model"};
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.end(), base.begin(), base.end());
        return run_command(args);
    };
    TempFolder folder;
    const std::string s1p = folder / "own.s1p";
    ASSERT_EQ(run({"sweep", "--from", "7", "--to", "7.2", "--points", "3", "--s1p", s1p, "-o", folder / "points.csv"}).status, 0);
    const CommandRun compared = run({"compare", s1p, "--format", "json"});
    ASSERT_EQ(compared.status, 0) << compared.err;
    EXPECT_LT(nlohmann::json::parse(compared.out).at("rms_delta_gamma").get<double>(), 1e-9);
    const CommandRun to_antenna = run({"deembed", s1p, "--to", "antenna", "--format", "json"});
    ASSERT_EQ(to_antenna.status, 0) << to_antenna.err;
    const nlohmann::json at_feed = nlohmann::json::parse(to_antenna.out).at("points").at(1);
    const nlohmann::json shown = nlohmann::json::parse(run({"show", "--mhz", "7.1", "--format", "json"}).out);
    EXPECT_NEAR(at_feed.at("r_ohm").get<double>(), shown.at("results").at("dipole_r_in_ohm").get<double>(), 1e-6);
    EXPECT_NEAR(at_feed.at("x_ohm").get<double>(), shown.at("results").at("dipole_x_in_ohm").get<double>(), 1e-6);
    // The far end of the coax is the balun's input.
    const CommandRun to_feed = run({"deembed", s1p, "--to", "feed", "--format", "json"});
    ASSERT_EQ(to_feed.status, 0) << to_feed.err;
    const nlohmann::json balun = shown.at("parts").at(2);
    EXPECT_NEAR(nlohmann::json::parse(to_feed.out).at("points").at(1).at("r_ohm").get<double>(),
                balun.at("r_in_ohm").get<double>(), 1e-6);
    EXPECT_EQ(run({"deembed", s1p, "--to", "nowhere"}).status, 2);
}

// The plots of a listed station draw what show computes at each point: R, X and the
// shack SWR at the list's input as an analyser there sees it (the coax's input, the
// tuner before it left out), the coax's and the ladder's SWR and the overall efficiency;
// compare draws the same model under a measurement.
TEST(PartsCli, AListedStationsPlotsDrawWhatShowComputesAtEachPoint) {
    const std::vector<std::string> base = {"--preset", "g5rv-4to1", "--antenna", "model"};
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.end(), base.begin(), base.end());
        return run_command(args);
    };
    std::vector<PlotPoint> expected;
    std::string label;
    for (const double mhz : {7.0, 7.1, 7.2}) {
        const CommandRun one = run({"show", "--format", "json", "--mhz", std::to_string(mhz)});
        ASSERT_EQ(one.status, 0) << one.err;
        const nlohmann::json shown = nlohmann::json::parse(one.out);
        label = shown.at("name").get<std::string>();
        const nlohmann::json& parts = shown.at("parts");
        ASSERT_EQ(parts.at(1).at("kind"), "coax");
        ASSERT_EQ(parts.at(3).at("kind"), "twinline");
        const std::complex<double> z{parts.at(1).at("r_in_ohm").get<double>(), parts.at(1).at("x_in_ohm").get<double>()};
        expected.push_back({mhz, parts.at(1).at("swr").get<double>(), parts.at(3).at("swr").get<double>(), z.real(),
                            z.imag(), shown.at("results").at("overall_eff_pct").get<double>(), shack_match(z, 50).swr,
                            true});
    }
    TempFolder folder;
    const std::string s1p = folder / "own.s1p", svg = folder / "sweep.svg", smith = folder / "smith.svg";
    const CommandRun swept = run({"sweep", "--from", "7", "--to", "7.2", "--points", "3", "--s1p", s1p, "--svg", svg,
                                  "--smith", smith, "-o", folder / "points.csv"});
    ASSERT_EQ(swept.status, 0) << swept.err;
    EXPECT_EQ(TempFolder::read(svg), sweep_plot_svg(expected, "Sweep: " + label));
    EXPECT_EQ(TempFolder::read(smith), smith_chart_svg(expected, 50, "List input: " + label));
    // The measurement is the model's own reflection: both traces on one chart.
    const std::string measured_svg = folder / "measured.svg", measured_smith = folder / "measured-smith.svg";
    const CommandRun compared = run({"compare", s1p, "--svg", measured_svg, "--smith", measured_smith});
    ASSERT_EQ(compared.status, 0) << compared.err;
    std::vector<MeasuredPlotPoint> measured;
    for (const PlotPoint& p : expected) measured.push_back({p.mhz, p.coax_r_in_ohm, p.coax_x_in_ohm, p.shack_swr});
    const std::string smith_text = TempFolder::read(measured_smith);
    EXPECT_NE(smith_text.find("our dipole model"), std::string::npos);
    EXPECT_EQ(smith_text, smith_chart_svg(expected, 50, "Measured " + s1p + " against " + label, measured,
                                          "our dipole model"));
    EXPECT_NE(TempFolder::read(measured_svg).find("<svg"), std::string::npos);
}

// [balun] with a core makes the classic sections the list they are: the same station
// as those parts listed under the same names.
TEST(PartsCli, AClassicBalunWithACoreIsTheListOfTheClassicSections) {
    std::string classic = run_command({"show", "--preset", "g5rv", "--format", "toml"}).out;
    classic.replace(classic.find("ratio = 1.0\n"), 12,
                    "ratio = 4.0\nbalun = \"voltage\"\ncore = \"43\"\nsize = \"FT-240\"\nturns = 10\n");
    std::string list = "[[part]]\nkind = \"tuner\"\nname = \"tuner\"\n\n" + classic;
    for (const char* kind : {"coax", "balun", "twinline"})
        list.replace(list.find("[" + std::string(kind) + "]\n"), std::string(kind).size() + 3,
                     "[[part]]\nkind = \"" + std::string(kind) + "\"\nname = \"" + std::string(kind) + "\"\n");
    TempFolder folder;
    const std::string path = folder / "station.toml";
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"show", "--format", "json", "--mhz", "7.1"},
          std::vector<std::string>{"sweep", "--from", "3", "--to", "30", "--points", "10"},
          std::vector<std::string>{"show", "--set", "balun.turns=14", "--set", "coax.length_m=20"}}) {
        std::vector<std::string> args = command;
        args.insert(args.begin() + 1, path);
        folder.write("station.toml", classic);
        const CommandRun a = run_command(args);
        folder.write("station.toml", list);
        const CommandRun b = run_command(args);
        ASSERT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(a.out, b.out);
        EXPECT_NE(a.out.find("balun"), std::string::npos);
    }
    folder.write("station.toml", classic);
    const CommandRun shown = run_command({"show", path, "--format", "json", "--mhz", "7.1"});
    EXPECT_GT(nlohmann::json::parse(shown.out).at("parts").at(2).at("core_w").get<double>(), 0);
    EXPECT_EQ(run_command({"show", path, "--format", "toml"}).out, classic);  // written back as written
}

// A wrong list is refused in one line naming what is wrong, and nothing is computed.
TEST(PartsCli, AWrongListIsRefusedInOneLineNamingWhatIsWrong) {
    const std::string antenna = "[dipole]\nlength_m = 20.1\nheight_m = 10.0\nwire_mm = 2.0\n[ground]\n"
                                "resistivity_ohm_m = 100.0\n[operating]\nfrequency_mhz = 7.1\n[antenna]\nmodel = \"model\"\n";
    const std::string coax = "[[part]]\nkind = \"coax\"\nname = \"a\"\ntype = \"RG-213\"\nlength_m = 3.0\n";
    const std::string balun = "[[part]]\nkind = \"balun\"\nname = \"b\"\nratio = 4.0\n";
    const struct {
        std::string body, says;
    } cases[] = {
        {"part = 5\n", "part must be an array of tables"},
        {"[[part]]\nname = \"a\"\n", "part 1: needs kind"},
        {"[[part]]\nkind = \"dish\"\nname = \"a\"\n", "kind \"dish\" is not a kind of part"},
        {"[[part]]\nkind = \"coax\"\nname = \"a.b\"\n", "must be a word without dots or spaces"},
        {coax + coax, "part 2: name \"a\" is already part 1's"},
        {"[[part]]\nkind = \"tuner\"\nname = \"s\"\n[[part]]\nkind = \"tuner\"\nname = \"t\"\n", "a second tuner"},
        {"[[part]]\nkind = \"coax\"\nname = \"a\"\nlength_m = 3.0\n", "missing a.zo_ohm"},
        {"[[part]]\nkind = \"coax\"\nname = \"a\"\ntype = \"Window-450\"\nlength_m = 3.0\n", "is a balanced line"},
        {coax + "colour = \"red\"\n", "unknown key coax.colour"},
        {balun + "balun = \"current\"\ncore = \"77\"\nsize = \"FT-240\"\nturns = 10\n", "b.core \"77\" is not a mix"},
        {balun + "balun = \"voltage\"\ncore = \"43\"\nsize = \"FT-50\"\nturns = 10\n", "is not a toroid size"},
        {balun + "balun = \"voltage\"\ncore = \"43\"\nsize = \"FT-240\"\n", "needs core"},
        {balun + "balun = \"magic\"\n", "\"magic\" is not a balun model"},
        {"[[part]]\nkind = \"balun\"\nname = \"b\"\nratio = 49.0\nbalun = \"current\"\ncore = \"43\"\nsize = \"FT-240\"\n"
         "turns = 10\n", "is not a ratio a current balun winds"},
        {balun + "core = \"43\"\n", "an ideal balun, which has no core"},
        {balun + "balun = \"voltage\"\ncore = \"43\"\nsize = \"FT-240\"\nturns = 2.5\n", "must be a whole number"},
        {"[[part]]\nkind = \"choke\"\nname = \"c\"\ntype = \"RG-58\"\ncore = \"31\"\nsize = \"FT-240\"\nturns = 0\n",
         "c.turns = 0 must be a whole number from 1 to 100"},
        {coax + "[coax]\nlength_m = 3.0\n", "[coax] beside [[part]]"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        const std::string path = folder.write("bad.toml", c.body + antenna);
        const CommandRun r = run_command({"show", path});
        EXPECT_EQ(r.status, 2) << c.body;
        EXPECT_TRUE(r.out.empty()) << c.body;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.body << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The options meet the same checks.
    const std::string good = folder.write("good.toml", coax + antenna);
    for (const auto& [set, says] : {std::pair{"a.length_m=-3", "part a: coax.length_m = -3 is out of range"}, {"a.colour=red", "unknown key of the coax a"},
                                    {"coax.length_m=3", "set a part's key by its name"}}) {
        const CommandRun r = run_command({"show", good, "--set", set});
        EXPECT_EQ(r.status, 2) << set;
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    }
    EXPECT_NE(run_command({"edit", good}).err.find("the screen shows the classic chain only"), std::string::npos);
}

// fit on a listed station finds the dipole's height that made a measurement, and sends
// a part's keys to scan.
TEST(PartsCli, FitFindsTheDipoleOfAListedStation) {
    const std::vector<std::string> base = {"--preset", "g5rv-4to1", "--antenna", "model"};
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.end(), base.begin(), base.end());
        return run_command(args);
    };
    TempFolder folder;
    const std::string s1p = folder / "measured.s1p";
    ASSERT_EQ(run({"sweep", "--set", "dipole.height_m=12", "--from", "6.8", "--to", "7.4", "--points", "25", "--s1p", s1p,
                   "-o", folder / "points.csv", "--quiet"}).status, 0);
    const CommandRun fitted = run({"fit", s1p, "--vary", "dipole.height_m=5:20", "--format", "json"});
    ASSERT_EQ(fitted.status, 0) << fitted.err;
    const nlohmann::json f = nlohmann::json::parse(fitted.out).at("fitted").at(0);
    EXPECT_EQ(f.at("key"), "dipole.height_m");
    EXPECT_NEAR(f.at("value").get<double>(), 12, 1e-4);
    EXPECT_EQ(f.at("start").get<double>(), 10);
    const CommandRun part = run({"fit", s1p, "--vary", "feed.length_m"});
    EXPECT_EQ(part.status, 2);
    EXPECT_NE(part.err.find("varied by scan"), std::string::npos) << part.err;
}
