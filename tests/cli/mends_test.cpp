// Faults of the command line found by using it, each one row: the command, the status it
// must end with, the first line it must write on stderr, the files left in its folder,
// and a text its output must hold. Each row names the fault it guards against.

#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "station/station.h"
#include "tests/cli/command_run.h"

namespace {

/// The g5rv station as a file, with `more` after it.
std::string g5rv_with(const std::string& more) { return station_toml(preset_station("g5rv")) + more; }

/// A shard's file as scan writes it, with the meta's counts as given (a hand-edited one).
std::string shard_csv(const std::string& shard, const std::string& shards, const std::string& last,
                      const std::string& combinations) {
    return "# hfchain shard {\"shard\":" + shard + ",\"shards\":" + shards + ",\"first\":0,\"last\":" + last +
           ",\"combinations\":" + combinations +
           ",\"station\":\"preset g5rv\",\"vary\":[\"coax.length_m=1:2:1\"],\"mhz\":[7.0],"
           "\"antenna_model\":\"model\",\"bands\":[\"\"],\"coax_loss\":\"the model\",\"twinline_loss\":\"the "
           "model\"}\r\ncoax.length_m,mean_eff_pct,eff_pct_7_mhz,antenna_model\r\n1,93.0280884786833,"
           "93.0280884786833,model\r\n";
}

struct Mend {
    const char* fault;
    std::vector<std::pair<std::string, std::string>> files;  ///< written before the run
    std::vector<std::string> args;
    int status;
    std::string first_err_line;
    std::vector<std::string> left;  ///< the folder afterwards, sorted
    /// A text the output must hold: in the file named first, or on stdout when that is "".
    std::pair<std::string, std::string> holds = {};
};

const std::string kScan2 = "coax.length_m=1:2:1";

/// The g5rv station's file without the lines of `keys` (as "zo_ohm = "), and `more` after it.
std::string g5rv_without(const std::vector<std::string>& keys, const std::string& more = "") {
    std::string text = g5rv_with(more);
    for (const std::string& key : keys) {
        const std::size_t at = text.find("\n" + key);
        if (at != std::string::npos) text.erase(at + 1, text.find('\n', at + 1) - at);
    }
    return text;
}

/// The g5rv station hung as an inverted V of 120 degrees.
const std::string kInvertedV = [] {
    std::string text = g5rv_with("");
    text.replace(text.find("[dipole]\n"), 9, "[dipole]\nshape = \"inverted-v\"\napex_angle_deg = 120.0\n");
    return text;
}();

/// A [coax] of only its length: what --set must complete.
const std::string kCoaxLengthOnly = g5rv_without({"zo_ohm = 75", "inner_mm", "velocity = 0.665"});

const std::vector<Mend>& mends() {
    static const std::vector<Mend> table = {
        // ---- scan shards and merge -------------------------------------------------
        {"a shard count near 2^64 was written, and merge of it crashed",
         {},
         {"scan", "--preset", "g5rv", "--vary", kScan2, "--mhz", "7", "--shard", "1/18446744073709551615",
          "--format", "csv", "-o", "s.csv"},
         2,
         "hfchain scan: --shard \"1/18446744073709551615\": N is above the scan's 2 combinations (at most 2 "
         "shards)",
         {}},
        {"a shard count of 10^12 aborted with bad_alloc",
         {},
         {"scan", "--preset", "g5rv", "--vary", kScan2, "--mhz", "7", "--shard", "1/1000000000000",
          "--format", "json", "-o", "s.json"},
         2,
         "hfchain scan: --shard \"1/1000000000000\": N is above the scan's 2 combinations (at most 2 shards)",
         {}},
        {"merge of a file claiming 2^64-1 shards was a segmentation fault",
         {{"s.csv", shard_csv("1", "18446744073709551615", "1", "2")}},
         {"merge", "s.csv"},
         2,
         "hfchain merge: s.csv: its shard and its combinations disagree",
         {"s.csv"}},
        {"merge of a file claiming 10^12 shards of as many combinations allocated them all",
         {{"s.csv", shard_csv("1", "1000000000000", "1", "1000000000000")}},
         {"merge", "s.csv"},
         2,
         "hfchain merge: s.csv: its --vary gives 2 combinations, not 1000000000000",
         {"s.csv"}},
        {"merge named one path given twice as two shards",
         {{"s.csv", shard_csv("1", "2", "1", "2")}},
         {"merge", "s.csv", "s.csv"},
         2,
         "hfchain merge: s.csv is given twice",
         {"s.csv"}},
        {"merge said a run of missing shards number by number",
         {{"s.csv", shard_csv("1", "2", "1", "2")}},
         {"merge", "s.csv"},
         2,
         "hfchain merge: shard 2 of 2 is missing",
         {"s.csv"}},
        // ---- --set completes a station and reaches every key -----------------------
        {"--set coax.type could not complete a [coax] of only its length",
         {{"c.toml", kCoaxLengthOnly}},
         {"show", "c.toml", "--antenna", "model", "--set", "coax.type=RG-58", "--format", "json"},
         0,
         "",
         {"c.toml"},
         {"", "\"coax_loss_source\": \"datasheet\""}},
        {"--set of the coax's numbers could not complete it",
         {{"c.toml", kCoaxLengthOnly}},
         {"show", "c.toml", "--antenna", "model", "--set", "coax.zo_ohm=50", "--set", "coax.velocity=0.66",
          "--set", "coax.inner_mm=0.81", "--format", "json"},
         0,
         "",
         {"c.toml"},
         {"", "\"inner_mm\": 0.81"}},
        {"a station still incomplete after --set did not say the options had been applied",
         {{"c.toml", kCoaxLengthOnly}},
         {"show", "c.toml", "--antenna", "model", "--set", "coax.zo_ohm=50"},
         2,
         "hfchain: c.toml with --set: missing coax.inner_mm",
         {"c.toml"}},
        {"--set coax.type of a cable without a published figure named neither",
         {{"c.toml", kCoaxLengthOnly}},
         {"show", "c.toml", "--antenna", "model", "--set", "coax.type=LMR-400", "--set", "coax.velocity=0.85"},
         2,
         "hfchain: --set coax.type=LMR-400: missing coax.inner_mm (LMR-400 has no published inner diameter)",
         {"c.toml"}},
        {"--set could not reach the tuner's network",
         {},
         {"show", "--preset", "g5rv", "--antenna", "model", "--set", "tuner.network=t", "--format", "json"},
         0,
         "",
         {},
         {"", "\"tuner_network\": \"t\""}},
        {"--set could not reach the tuner's figures",
         {},
         {"bands", "--preset", "g5rv", "--antenna", "model", "--bands", "80", "--set", "tuner.coil_q=90",
          "--set", "tuner.capacitor_q=500", "--format", "json"},
         0,
         "",
         {},
         {"", "\"tuner_coil_q\": 90.0"}},
        {"a tuner figure by --set met none of the file's checks",
         {},
         {"show", "--preset", "g5rv", "--set", "tuner.coil_q=-5"},
         2,
         "hfchain: --set: tuner.coil_q = -5 must be a number above 0",
         {}},
        {"limits by --set were not checked against each other",
         {{"t.toml", g5rv_with("\n[tuner]\ncapacitor_pf_max = 100.0\n")}},
         {"show", "t.toml", "--set", "tuner.capacitor_pf_min=200"},
         2,
         "hfchain: t.toml with --set: tuner.capacitor_pf_min 200 is above tuner.capacitor_pf_max 100",
         {"t.toml"}},
        {"an unknown network by --set",
         {},
         {"show", "--preset", "g5rv", "--set", "tuner.network=z"},
         2,
         "hfchain: --set: tuner.network must be one of \"any-l\", \"lc\", \"cl\", \"t\", \"pi\", not \"z\"",
         {}},
        {"--set could not reach dipole.shape, and an inverted V without its angle went unsaid",
         {},
         {"show", "--preset", "g5rv", "--set", "dipole.shape=inverted-v"},
         2,
         "hfchain: --set: dipole.shape = \"inverted-v\" needs dipole.apex_angle_deg, the included angle between "
         "the legs",
         {}},
        {"--set could not reach the apex angle and the shape together",
         {},
         {"show", "--preset", "g5rv", "--set", "dipole.shape=inverted-v", "--set", "dipole.apex_angle_deg=120",
          "--antenna", "model"},
         2,
         "hfchain: preset g5rv is an inverted V: our dipole model computes only the flat, centre-fed dipole; use "
         "--antenna nec, or [antenna] model = \"nec\" in the station file",
         {}},
        {"--set could not reach the feed offset",
         {},
         {"show", "--preset", "g5rv", "--set", "dipole.feed_offset=0.95"},
         2,
         "hfchain: --set: dipole.feed_offset = 0.95 is out of range (from 0 to 0.9, the feed's distance from the "
         "centre over the half-length)",
         {}},
        {"--set could not reach the antenna model",
         {},
         {"show", "--preset", "g5rv", "--set", "antenna.model=model", "--format", "json"},
         0,
         "",
         {},
         {"", "\"antenna_model\": \"model\""}},
        {"a V made flat by --set kept the file's apex angle and was refused for it",
         {{"v.toml", kInvertedV}},
         {"show", "v.toml", "--antenna", "model", "--set", "dipole.shape=flat", "--format", "toml"},
         0,
         "",
         {"v.toml"},
         {"", "[dipole]\nlength_m = 31.401\n"}},
        {"an apex angle by --set on a flat dipole",
         {},
         {"show", "--preset", "g5rv", "--set", "dipole.apex_angle_deg=120"},
         2,
         "hfchain: --set: dipole.apex_angle_deg is for dipole.shape = \"inverted-v\"; this dipole is flat",
         {}},
        {"show --format toml with --set of a key beyond the inputs wrote the file unchanged",
         {{"g.toml", g5rv_with("")}},
         {"show", "g.toml", "--set", "tuner.network=pi", "--set", "dipole.feed_offset=0.2", "--format", "toml"},
         0,
         "",
         {"g.toml"},
         {"", "feed_offset = 0.2\n"}},
        // ---- --each and --vary reach every key -----------------------------------
        {"--each of the shape with the V's angle by --set was refused for the flat station",
         {},
         {"bands", "--preset", "g5rv", "--antenna", "nec", "--bands", "20", "--each", "dipole.shape=flat,inverted-v",
          "--set", "dipole.apex_angle_deg=120"},
         0,
         "",
         {},
         {"", "2  preset g5rv with dipole.shape=inverted-v\n"}},
        {"comparing two tuners needed a file each",
         {},
         {"bands", "--preset", "g5rv", "--antenna", "model", "--bands", "40", "--each", "tuner.coil_q=100,300"},
         0,
         "",
         {},
         {"", "1  Coils of Q 100;"}},
        {"comparing networks needed a file each",
         {},
         {"bands", "--preset", "g5rv", "--antenna", "model", "--bands", "40", "--each", "tuner.network=any-l,t",
          "--format", "csv"},
         0,
         "",
         {},
         {"", "preset g5rv with tuner.network=t"}},
        {"--vary could not reach a tuner figure",
         {},
         {"scan", "--preset", "g5rv", "--antenna", "model", "--mhz", "3.6", "--vary", "tuner.coil_q=100:300:100",
          "--format", "csv"},
         0,
         "",
         {},
         {"", "\r\n1,300,"}},
        {"a tuner figure --vary takes only within its range",
         {},
         {"scan", "--preset", "g5rv", "--mhz", "3.6", "--vary", "tuner.coil_q=0:300:100"},
         2,
         "hfchain scan: --vary tuner.coil_q: 0 is outside the range (above 0)",
         {}},
        {"--vary of a text key is said to be no number",
         {},
         {"scan", "--preset", "g5rv", "--mhz", "3.6", "--vary", "dipole.shape=1:2:1"},
         2,
         "hfchain scan: --vary dipole.shape: not a number; compare its values with bands --each "
         "dipole.shape=flat,inverted-v",
         {}},
        {"--vary of the feed offset on our model, which has only the centre feed",
         {},
         {"scan", "--preset", "g5rv", "--antenna", "model", "--mhz", "3.6", "--vary", "dipole.feed_offset=0:0.2:0.1"},
         2,
         "hfchain: preset g5rv: --vary dipole.feed_offset: our dipole model computes only the flat, centre-fed "
         "dipole; add --antenna nec",
         {}},
        {"--vary of the apex angle of a flat dipole",
         {},
         {"scan", "--preset", "g5rv", "--antenna", "nec", "--mhz", "3.6", "--vary", "dipole.apex_angle_deg=90:120:30"},
         2,
         "hfchain: preset g5rv: --vary dipole.apex_angle_deg is for dipole.shape = \"inverted-v\"; this dipole is "
         "flat",
         {}},
        // ---- --each with --set ------------------------------------------------------
        {"--each of coax types with --set coax.velocity gave every cable that velocity without a word",
         {},
         {"bands", "--preset", "g5rv", "--antenna", "model", "--bands", "40", "--each",
          "coax.type=RG-58,RG-213,Belden-9913", "--set", "coax.velocity=0.85"},
         0,
         "hfchain: warning: --set coax.velocity=0.85 stands for every --each coax.type, over the velocity factor of "
         "RG-58 (0.66), RG-213 (0.66) and Belden-9913 (0.84)",
         {}},
        {"a file's explicit figure stands over the types of --each too, and is said",
         {{"v.toml", g5rv_with("")}},
         {"bands", "v.toml", "--antenna", "model", "--bands", "40", "--each", "coax.type=RG-58,RG-213"},
         0,
         "hfchain: warning: the station file's coax.zo_ohm = 75 stands for every --each coax.type, over the Zo of "
         "RG-58 (50) and RG-213 (50)",
         {"v.toml"}},
        // ---- number forms ----------------------------------------------------------
        {"a measured R of 1e308 widened every text column to 310 digits",
         {{"m.csv", "mhz,r_ohm,x_ohm\n7,1e308,0\n7.1,50,0\n"}},
         {"compare", "--preset", "g5rv", "--antenna", "model", "m.csv"},
         0,
         "",
         {"m.csv"},
         {"", "\n7.000      1e+308        0.00       ***"}},
        {"an RMS that cannot be computed broke Markdown's bold",
         {{"m.csv", "mhz,r_ohm,x_ohm\n7,-50,0\n7.1,50,0\n"}},
         {"compare", "--preset", "g5rv", "--antenna", "model", "m.csv", "--format", "markdown"},
         0,
         "hfchain: warning: m.csv: at 1 of 2 points the measured resistance is negative (|S11| above 1): no passive "
         "antenna shows that; the analyser's calibration or reference is in doubt",
         {"m.csv"},
         {"", "**RMS |dGamma|: \\*\\*\\***\n"}},
        {"apex_angle_deg = nan said \"= is out of range\" with a blank value",
         {{"a.toml", "[dipole]\napex_angle_deg = nan\n"}},
         {"show", "a.toml"},
         2,
         "hfchain: a.toml:2:1: dipole.apex_angle_deg = nan is out of range (from 30 to 180 degrees, the included "
         "angle between the legs)",
         {"a.toml"}},
        {"a file deembed wrote at a reference of 1e308 ohms read back as R -0.00",
         {{"m.s1p", "# MHz S RI R 1e+308\n7 -1 -2.4851931375978725e-305\n7.1 -1 -1.5e-305\n"}},
         {"compare", "--preset", "g5rv", "--antenna", "model", "m.s1p"},
         0,
         "",
         {"m.s1p"},
         {"", "\n7.000        0.00    -1242.60"}},
    };
    return table;
}

class CliMends : public CommandFolder, public ::testing::WithParamInterface<std::size_t> {
protected:
    void SetUp() override {
        CommandFolder::SetUp();
        ASSERT_NE(::getcwd(previous_, sizeof previous_), nullptr);
        ASSERT_EQ(::chdir(dir_.c_str()), 0);  // so that rows may name files as a user would
    }
    void TearDown() override {
        ASSERT_EQ(::chdir(previous_), 0);
        CommandFolder::TearDown();
    }
    char previous_[4096] = {};
};

TEST_P(CliMends, StatusFirstLineFilesAndOutput) {
    const Mend& m = mends()[GetParam()];
    for (const auto& [name, text] : m.files) write(name, text);
    const CommandRun r = run_command(m.args);
    EXPECT_EQ(r.status, m.status) << m.fault << "\n" << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), m.first_err_line) << m.fault;
    EXPECT_EQ(listing(), m.left) << m.fault;
    if (!m.holds.second.empty()) {
        const std::string output = m.holds.first.empty() ? r.out : read(m.holds.first);
        EXPECT_NE(output.find(m.holds.second), std::string::npos) << m.fault << "\n" << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CliMends, ::testing::Range<std::size_t>(0, mends().size()));

class VaryTuner : public CommandFolder {};

// A scan over a tuner figure and a feeder length (the chain after the dipole reused) gives
// each combination exactly what that station alone gives, as show computes it.
TEST_F(VaryTuner, EachCombinationIsTheStationWithThoseFiguresAlone) {
    const CommandRun scan = run_command({"scan", "--preset", "g5rv", "--antenna", "model", "--vary",
                                         "tuner.coil_q=100:300:100", "--vary", "twinline.length_m=10:12:1", "--mhz",
                                         "3.6,7.1", "--all", "--format", "json"});
    ASSERT_EQ(scan.status, 0) << scan.err;
    const nlohmann::json results = nlohmann::json::parse(scan.out)["results"];
    ASSERT_EQ(results.size(), 9u);
    std::set<double> seen;
    for (const nlohmann::json& r : results)
        for (std::size_t f = 0; f < 2; ++f) {
            const std::string q = nlohmann::json(r["values"]["tuner.coil_q"]).dump();
            const std::string length = nlohmann::json(r["values"]["twinline.length_m"]).dump();
            const CommandRun alone = run_command({"show", "--preset", "g5rv", "--antenna", "model", "--set",
                                                  "tuner.coil_q=" + q, "--set", "twinline.length_m=" + length,
                                                  "--mhz", f == 0 ? "3.6" : "7.1", "--format", "json"});
            ASSERT_EQ(alone.status, 0) << alone.err;
            const double eff = nlohmann::json::parse(alone.out)["results"]["overall_eff_pct"];
            EXPECT_EQ(r["eff_pct"][f].get<double>(), eff) << "Q " << q << ", " << length << " m";
            seen.insert(eff);
        }
    EXPECT_EQ(seen.size(), 18u);  // every Q tells: a scan that kept one tuner would repeat
}

// --within-ratings judges each combination by its own tuner's ratings, which --vary may set.
TEST_F(VaryTuner, WithinRatingsUsesTheCombinationsOwnRating) {
    const CommandRun scan = run_command({"scan", "--preset", "g5rv", "--antenna", "model", "--mhz", "3.6", "--vary",
                                         "tuner.voltage_max_v=10:100010:100000", "--power", "400",
                                         "--within-ratings", "--all", "--format", "json"});
    ASSERT_EQ(scan.status, 0) << scan.err;
    const nlohmann::json results = nlohmann::json::parse(scan.out)["results"];
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0]["eff_pct"][0].get<double>(), 0.0);  // 10 V: every part exceeds it
    const CommandRun alone = run_command({"show", "--preset", "g5rv", "--antenna", "model", "--mhz", "3.6",
                                          "--format", "json"});
    EXPECT_EQ(results[1]["eff_pct"][0].get<double>(),
              nlohmann::json::parse(alone.out)["results"]["overall_eff_pct"].get<double>());
}

class EachHang : public CommandFolder {};

// --each of the dipole's hang on NEC-2 (once refused as "one shape at a time"): each
// station on its own hang gives, to the bit, what that station alone gives.
TEST_F(EachHang, EachFeedOffsetIsTheStationAloneOnItsOwnHang) {
    const auto json_of = [](const CommandRun& r) {
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(r.out);
    };
    const std::vector<std::string> bands = {"bands", "--preset", "g5rv", "--antenna", "nec", "--bands", "20,40",
                                            "--format", "json"};
    std::vector<std::string> each = bands;
    each.insert(each.end(), {"--each", "dipole.feed_offset=0,0.33"});
    const nlohmann::json both = json_of(run_command(each));
    for (const auto& [k, offset] : {std::pair<std::size_t, std::string>{0, "0"}, {1, "0.33"}}) {
        std::vector<std::string> alone = bands;
        alone.insert(alone.end(), {"--set", "dipole.feed_offset=" + offset});
        const nlohmann::json one = json_of(run_command(alone));
        ASSERT_EQ(both["rows"].size(), one["rows"].size());
        for (std::size_t i = 0; i < one["rows"].size(); ++i)
            EXPECT_EQ(both["rows"][i]["stations"][k]["overall_loss_db"], one["rows"][i]["results"]["overall_loss_db"])
                << offset << " row " << i;
    }
    // The hangs differ, so a shared feed would have shown.
    EXPECT_NE(both["rows"][0]["stations"][0]["overall_loss_db"], both["rows"][0]["stations"][1]["overall_loss_db"]);
}

}  // namespace
