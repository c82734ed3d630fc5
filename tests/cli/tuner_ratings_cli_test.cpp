// The user's tuner judged as its parts are rated: peak volts on the capacitors, one
// rating per capacitor, the coils' amperes and losses, the power at which the first
// part reaches its rating, and the T and pi as every view shows them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "command_run.h"

namespace {

using nlohmann::json;

// A T on 60 m: at 400 W its antenna-side capacitor sees 1121 V peak (793 V RMS), its
// transmitter-side one 935 V peak.
constexpr const char* kStation = R"(name = "T on 60 m"
[coax]
length_m = 10
zo_ohm = 50
inner_mm = 2
velocity = 0.66
[balun]
ratio = 1
[twinline]
length_m = 15
zo_ohm = 450
wire_mm = 2
velocity = 0.95
[dipole]
length_m = 26.87
height_m = 12
wire_mm = 2
[ground]
resistivity_ohm_m = 150
[operating]
frequency_mhz = 5.415
[antenna]
model = "model"
)";

constexpr const char* kTee = "[tuner]\nnetwork = \"t\"\ncoil_q = 150\ncapacitor_q = 1000\n"
                             "capacitor_pf_min = 10\ncapacitor_pf_max = 500\n";

class TunerRatings : public CommandFolder {
protected:
    std::string station(const std::string& tuner, const std::string& name = "station.toml") {
        const std::string path = (dir_ / name).string();
        std::ofstream(path) << kStation << tuner;
        return path;
    }
    json show(const std::string& file, const std::string& watts) {
        const CommandRun r = run_command({"show", file, "--format", "json", "--power", watts});
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out);
    }
};

double part_peak(const json& doc, std::size_t k) { return doc["tuner"]["tuner_parts"][k]["v_peak"].get<double>(); }

// 1000 V peak is breached where 1000 V RMS is not, the breach names part, value, rating
// and power, and the power limit is where the capacitor reaches 1000 V peak.
TEST_F(TunerRatings, APeakRatingIsBreachedAtFourHundredWattsAndLimitsThePower) {
    const std::string file = station(std::string(kTee) + "capacitor_voltage_peak_max_v = 1000\n");
    const json at400 = show(file, "400");
    ASSERT_EQ(at400["results"]["tuner_matched"], true);
    EXPECT_NEAR(part_peak(at400, 2), 1121, 1);
    EXPECT_LT(part_peak(at400, 0), 1000);
    const std::string limits = at400["tuner"]["tuner_limits"].get<std::string>();
    EXPECT_EQ(limits.rfind("antenna-side series capacitor 1121.", 0), 0u) << limits;
    EXPECT_NE(limits.find(" V peak above its 1000 V peak rating at 400 W"), std::string::npos) << limits;
    EXPECT_EQ(at400["tuner"]["tuner_power_limit_part"], "antenna-side series capacitor");
    const double limit_w = at400["tuner"]["tuner_power_limit_w"].get<double>();
    EXPECT_NEAR(limit_w, 400 * std::pow(1000 / part_peak(at400, 2), 2), 1e-9 * limit_w);
    // At that power the capacitor sees its rating, and nothing is breached.
    const json at_limit = show(file, std::to_string(limit_w));
    EXPECT_NEAR(part_peak(at_limit, 2), 1000, 1);  // 0.1 %
    EXPECT_EQ(at_limit["tuner"]["tuner_limits"], "ok");
    // The old rating is RMS: 793 V RMS passes 1000.
    EXPECT_EQ(show(station(std::string(kTee) + "voltage_max_v = 1000\n"), "400")["tuner"]["tuner_limits"], "ok");
}

// Each capacitor's own rating wins over the one of every capacitor; every rating given
// is checked, and the first one reached names its part.
TEST_F(TunerRatings, EachPartIsJudgedByItsOwnRating) {
    const struct {
        const char* ratings;
        const char* limits_start;  // "ok" or the first breach's start
        const char* limit_part;
    } cases[] = {
        {"capacitor_voltage_peak_max_v = 1000\nc2_voltage_peak_max_v = 3000\n", "ok", "transmitter-side series capacitor"},
        {"c1_voltage_peak_max_v = 900\n", "transmitter-side series capacitor 93", "transmitter-side series capacitor"},
        {"c2_voltage_peak_max_v = 1200\n", "ok", "antenna-side series capacitor"},
        {"coil_current_max_a = 1\n", "shunt coil ", "shunt coil"},
        {"coil_dissipation_max_w = 1\n", "shunt coil loses ", "shunt coil"},
        {"current_max_a = 1\n", "transmitter-side series capacitor ", "shunt coil"},  // the most amperes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratings);
        const json doc = show(station(std::string(kTee) + c.ratings), "400");
        const std::string limits = doc["tuner"]["tuner_limits"].get<std::string>();
        EXPECT_EQ(limits.rfind(c.limits_start, 0), 0u) << limits;
        if (limits != "ok") {
            EXPECT_NE(limits.find("rating at 400 W"), std::string::npos) << limits;
        }
        EXPECT_EQ(doc["tuner"]["tuner_power_limit_part"], std::string(c.limit_part));
    }
    // No rating: no limit.
    const json free = show(station(kTee), "400");
    EXPECT_TRUE(free["tuner"]["tuner_power_limit_w"].is_null());
    EXPECT_TRUE(free["tuner"]["tuner_power_limit_part"].is_null());
}

// --within-ratings scores 0 % exactly where show finds a part above its peak rating.
TEST_F(TunerRatings, ScanWithinRatingsUsesThePeakRatings) {
    const std::string file = station(std::string(kTee) + "capacitor_voltage_peak_max_v = 1000\n");
    const auto scan = [&](bool within) {
        std::vector<std::string> args{"scan", file, "--vary", "dipole.length_m=24:30:1", "--mhz", "5.415", "--all",
                                      "--format", "json", "--power", "400", "--quiet"};
        if (within) args.push_back("--within-ratings");
        const CommandRun r = run_command(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out)["results"];
    };
    const json all = scan(false), rated = scan(true);
    ASSERT_EQ(all.size(), rated.size());
    int zeroed = 0, kept = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const double length = all[i]["values"]["dipole.length_m"].get<double>();
        const CommandRun r = run_command({"show", file, "--format", "json", "--power", "400", "--set",
                                          "dipole.length_m=" + std::to_string(length)});
        const std::string limits = json::parse(r.out)["tuner"]["tuner_limits"].get<std::string>();
        const bool breached = limits.find("V peak above its 1000 V peak rating") != std::string::npos;
        EXPECT_EQ(breached, limits != "ok") << limits;
        const double after = rated[i]["eff_pct"][0].get<double>();
        EXPECT_EQ(after, breached ? 0.0 : all[i]["eff_pct"][0].get<double>()) << length << ": " << limits;
        (breached ? zeroed : kept) += 1;
    }
    EXPECT_GT(zeroed, 0);
    EXPECT_GT(kept, 0);
}

// A coil losing more than a tenth of the power, or more than its rating, is named on
// stderr and in the text; the text names the network and lists every part.
TEST_F(TunerRatings, HotCoilsAreWarnedAndTheTextListsEveryPart) {
    const std::string file = station(std::string(kTee) + "coil_dissipation_max_w = 20\n");
    const CommandRun r = run_command({"show", file, "--power", "400"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("hfchain: warning: shunt coil loses ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("above its 20 W rating: it runs hot\n"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\nTuner (T-network)\n"), std::string::npos);
    EXPECT_NE(r.out.find("Tuner parts, coils of Q 150, capacitors of Q 1000\n"), std::string::npos) << r.out;
    for (const char* part : {"\n  transmitter-side series capacitor  ", "\n  shunt coil  ", "\n  antenna-side series capacitor  "}) {
        const std::size_t at = r.out.find(part);
        ASSERT_NE(at, std::string::npos) << part << "\n" << r.out;
        const std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
        EXPECT_NE(line.find(" V RMS ("), std::string::npos) << line;
        EXPECT_NE(line.find(" V peak), "), std::string::npos) << line;
        EXPECT_NE(line.find(" W lost"), std::string::npos) << line;
    }
    EXPECT_NE(r.out.find("the first rating is reached at "), std::string::npos);
    // Coils of a Q that loses less than a tenth of the power run cool.
    EXPECT_EQ(run_command({"show", station(kTee, "cool.toml"), "--power", "400", "--set", "tuner.coil_q=2000"}).err, "");
    // The band table's power table lists the parts, not *** for a series and a shunt.
    const CommandRun bands = run_command({"bands", file, "--bands", "60", "--power", "400"});
    ASSERT_EQ(bands.status, 0) << bands.err;
    EXPECT_NE(bands.out.find("C1 Vpk"), std::string::npos) << bands.out;
    EXPECT_NE(bands.out.find("Max W"), std::string::npos) << bands.out;
    EXPECT_EQ(bands.out.find("Series V"), std::string::npos) << bands.out;
    EXPECT_NE(bands.out.find("\nTuner warnings:\n"), std::string::npos) << bands.out;
    EXPECT_NE(bands.out.find("\nCoils of Q 150, capacitors of Q 1000; "), std::string::npos) << bands.out;
    const CommandRun sweep = run_command({"sweep", file, "--from", "5.3", "--to", "5.4", "--points", "2",
                                          "--format", "text", "--power", "400"});
    EXPECT_NE(sweep.out.find("T-network "), std::string::npos) << sweep.out;
    EXPECT_NE(sweep.out.find(", L "), std::string::npos) << sweep.out;
}

// Compared stations: every record says whether its tuner matched; a T has no one shunt
// element, so its shunt_at is empty.
TEST_F(TunerRatings, ComparedRecordsCarryTunerMatchedAndNoShuntEndForAT) {
    const std::string file = station(kTee);
    const CommandRun j = run_command({"bands", file, "--bands", "60", "--each", "tuner.coil_q=150,300", "--format", "json"});
    ASSERT_EQ(j.status, 0) << j.err;
    const json doc = json::parse(j.out);
    for (const json& row : doc["rows"])
        for (const json& st : row["stations"]) {
            EXPECT_EQ(st["tuner_matched"], true);
            EXPECT_TRUE(st["tuner_shunt_at"].is_null());
        }
    const CommandRun c = run_command({"bands", file, "--bands", "60", "--each", "tuner.coil_q=150,300", "--format", "csv"});
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.out.rfind("band,mhz,station,tuner_matched,tuner_shunt_at,", 0), 0u) << c.out;
    EXPECT_NE(c.out.find(",true,,"), std::string::npos) << c.out;
}

// Bad ratings are refused with one line naming the key, changing nothing.
TEST_F(TunerRatings, WrongRatingsAreRefusedNamingTheKey) {
    const struct {
        std::string tuner;
        const char* message;
    } cases[] = {
        {"[tuner]\nnetwork = \"lc\"\nc1_voltage_peak_max_v = 1000\n",
         "tuner.c1_voltage_peak_max_v rates a capacitor of a t or pi network, not of lc (use capacitor_voltage_peak_max_v)"},
        {"[tuner]\nc2_voltage_peak_max_v = 1000\n", "tuner.c2_voltage_peak_max_v rates a capacitor of a t or pi network, not of any-l"},
        {std::string(kTee) + "capacitor_voltage_peak_max_v = 0\n", "tuner.capacitor_voltage_peak_max_v = 0 must be a number above 0"},
        {std::string(kTee) + "coil_dissipation_max_w = -3\n", "tuner.coil_dissipation_max_w = -3 must be a number above 0"},
    };
    for (const auto& c : cases) {
        const CommandRun r = run_command({"show", station(c.tuner)});
        EXPECT_EQ(r.status, 2) << c.tuner;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// The screen's L checks every limit given: a coil below inductor_uh_min is flagged, and
// a table with that limit alone says so.
TEST_F(TunerRatings, TheScreensLChecksTheSmallestCoil) {
    const json below = show(station("[tuner]\ninductor_uh_min = 30\n"), "100");
    ASSERT_EQ(below["results"]["tuner_matched"], true);
    const std::string limits = below["tuner"]["tuner_limits"].get<std::string>();
    EXPECT_NE(limits.find(" uH below 30 uH"), std::string::npos) << limits;
    EXPECT_EQ(below["tuner"]["tuner_power_limit_w"], 0.0);
    const CommandRun text = run_command({"show", station("[tuner]\ninductor_uh_min = 0.001\n")});
    EXPECT_NE(text.out.find("\n  within the tuner's limits\n"), std::string::npos) << text.out;
}

}  // namespace
