// sweep and scan through the command line: refusals that leave files alone, the same
// bytes on one core and on all, the scan's ranking against brute force, and the
// Touchstone file's handling of points that cannot be computed (its empty file is one
// of the attacks in robustness_test.cpp).

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>

#include "analysis/evaluate.h"
#include "command_run.h"
#include "export/result_fields.h"
#include "station/station.h"
#include "text/number_text.h"

namespace {

using nlohmann::json;

class SweepScanFiles : public CommandFolder {};

TEST_F(SweepScanFiles, BadArgumentsExit2WithoutCreatingOrTruncatingAFile) {
    const std::string kept = write("kept.csv", "earlier output\n");
    const std::string fresh = path("fresh.s1p");
    const std::vector<std::string> sweep = {"sweep", "--preset", "g5rv", "-o", kept, "--s1p", fresh,
                                            "--svg", fresh};
    const std::vector<std::string> scan = {"scan", "--preset", "g5rv", "-o", kept};
    const struct {
        std::vector<std::string> base, args;
        const char* message;
    } cases[] = {
        {sweep, {"--from", "7.3", "--to", "7", "--step", "0.1"}, "--from 7.3 must be below --to 7"},
        {sweep, {"--from", "7", "--to", "7.3", "--step", "0"}, "--step: \"0\" must be a decimal number above 0 MHz"},
        {sweep, {"--from", "7", "--to", "7.3", "--step", "-0.1"}, "--step: \"-0.1\" must be a decimal number above 0 MHz"},
        {sweep, {"--from", "7", "--to", "7.3"}, "sweep needs --step S or --points N"},
        {sweep, {"--from", "7", "--to", "7.3", "--points", "1"}, "--points: \"1\" must be a whole number from 2 to 1000000000"},
        {sweep, {"--from", "0.5", "--to", "7.3", "--step", "0.1"}, "--from"},
        {sweep, {"--from", "1", "--to", "60", "--points", "10000001"}, "more than ten million"},
        {sweep, {"--from", "7", "--to", "7.3", "--step", "0.1", "--ref-ohm", "0"}, "--ref-ohm"},
        {scan, {"--vary", "coax.length_m=1:1000:0.001", "--bands", "80,40,20,15"}, "add --force"},
        {scan, {"--vary", "coax.lenght_m=1:2:1", "--bands", "80"}, "unknown key \"coax.lenght_m\""},
        {scan, {"--vary", "coax.velocity=0.5:1.5:0.1", "--bands", "80"}, "1.5 is outside the range"},
        {scan, {"--vary", "coax.length_m=1:2:1", "--bands", "80,99"}, "no band \"99\""},
        {scan, {"--vary", "coax.length_m=1:2:1"}, "scan needs --bands LIST or --mhz LIST"},
        {scan, {"--vary", "coax.length_m=1:2:1", "--mhz", "7", "--all"}, "--all writes CSV or JSON"},
        {scan, {"--vary", "coax.length_m=1:2:1", "--mhz", "7", "--jobs", "0"}, "--jobs: \"0\" must be a whole number of at least 1"},
        {scan, {"--vary", "coax.length_m=1:2:1", "--mhz", "7", "--top", "-1"}, "--top: \"-1\" must be a whole number from 1 to 100000"},
        {{"bands", "--preset", "g5rv"}, {"--bands", "80,11"}, "no band \"11\""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.base;
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(::testing::PrintToString(args));
        const CommandRun r = run_command(args);
        EXPECT_EQ(r.status, 2);
        const std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_NE(first.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(first.rfind("hfchain", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read(kept), "earlier output\n");
        EXPECT_FALSE(std::filesystem::exists(fresh));
    }
    EXPECT_EQ(listing(), std::vector<std::string>{"kept.csv"});
}

TEST_F(SweepScanFiles, AnOutputNamingTheStationFileOrAnotherOutputIsRefused) {
    const std::string station = write("my.toml", run_command({"show", "--preset", "g5rv", "--format", "toml"}).out);
    const std::string before = read(station);
    const std::string link = path("link.toml");
    std::filesystem::create_hard_link(station, link);
    const std::string csv = path("out.csv");
    const std::string csv_again = dir_.string() + "/./out.csv";
    const std::vector<std::string> sweep = {"sweep", station, "--from", "7", "--to", "7.3", "--step", "0.1"};
    const struct {
        std::vector<std::string> base, args;
        const char* message;
    } cases[] = {
        {sweep, {"-o", station}, "is the station file read"},
        {sweep, {"--svg", link}, "is the station file read"},
        {sweep, {"--s1p", station}, "is the station file read"},
        {sweep, {"-o", csv, "--smith", csv_again}, "-o and --smith both name"},
        {sweep, {"-o", csv, "--s1p", csv}, "-o and --s1p both name"},
        {sweep, {"--svg", csv, "--smith", csv}, "--svg and --smith both name"},
        {{"scan", station, "--vary", "coax.length_m=1:2:1", "--mhz", "7"}, {"-o", station},
         "is the station file read"},
        {{"nec", station, "--mhz", "7"}, {"--deck", link}, "is the station file read"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.base;
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(::testing::PrintToString(args));
        const CommandRun r = run_command(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read(station), before);
        EXPECT_EQ(listing(), (std::vector<std::string>{"link.toml", "my.toml"}));
    }
    // A device may take several outputs.
    std::vector<std::string> args = sweep;
    for (const char* option : {"-o", "--svg", "--s1p"}) args.insert(args.end(), {option, "/dev/null"});
    const CommandRun r = run_command(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read(station), before);
}

TEST_F(SweepScanFiles, OneCoreAndAllCoresWriteTheSameBytes) {
    const std::vector<std::vector<std::string>> commands = {
        {"sweep", "--preset", "g5rv", "--from", "1.8", "--to", "54", "--points", "20001", "--s1p",
         "S1P"},
        {"sweep", "--preset", "160m", "--from", "1.5", "--to", "30", "--step", "0.01", "--format", "json"},
        {"scan", "--preset", "g5rv", "--vary", "twinline.length_m=4:20:0.25", "--vary",
         "coax.length_m=5:30:2.5", "--bands", "80,40", "--top", "25", "--format", "json"},
        {"scan", "--preset", "g5rv", "--vary", "dipole.height_m=5:20:0.5", "--mhz", "3.6,7.1,14.2",
         "--all", "--format", "csv"},
        // No dipole input varies: the dipole is computed once per frequency.
        {"scan", "--preset", "g5rv", "--vary", "twinline.length_m=4:20:0.5", "--vary",
         "coax.length_m=5:30:5", "--mhz", "3.6,7.1", "--all", "--format", "json"},
        // Every combination kept: the threads' own best, merged, rank every one of them.
        {"scan", "--preset", "g5rv", "--vary", "twinline.length_m=1:30:0.1", "--vary", "coax.length_m=1:20:1",
         "--mhz", "7.1", "--top", "100000", "--objective", "worst", "--format", "csv"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(::testing::PrintToString(command));
        std::vector<std::string> outputs;
        // Far more jobs than cores runs on the cores there are.
        for (const char* jobs : {"1", "3", "", "99999999999"}) {
            std::vector<std::string> args = command;
            std::replace(args.begin(), args.end(), std::string("S1P"), path(std::string("s") + jobs));
            args.insert(args.end(), {"-o", path(std::string("o") + jobs)});
            if (*jobs) args.insert(args.end(), {"--jobs", jobs});
            const CommandRun r = run_command(args);
            ASSERT_EQ(r.status, 0) << r.err;
            outputs.push_back(read(path(std::string("o") + jobs)));
            if (command[5] == "--s1p") {
                outputs.back() += read(path(std::string("s") + jobs));
            }
        }
        EXPECT_GT(outputs[0].size(), 1000u);
        EXPECT_TRUE(outputs[0] == outputs[1]) << "--jobs 3 differs from --jobs 1";
        EXPECT_TRUE(outputs[0] == outputs[2]) << "all cores differ from --jobs 1";
        EXPECT_TRUE(outputs[0] == outputs[3]) << "--jobs 99999999999 differs from --jobs 1";
    }
}

// A number of a record as the library first writes it: the fixed form, the general
// form where that runs past 20 characters.
std::string shortest_reference(double v) {
    char buf[400];
    auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr;
    if (end - buf > 20) end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

// Each JSON point of a sweep is its own document written out again: numbers in their
// shortest form, texts as the library escapes them, and the tuner's parts and the gains
// by elevation exactly as the library dumps them, for every kind of tuner, with limits
// broken and with a match missed.
TEST(SweepJson, EveryPointIsTheLibrarysDumpOfItsOwnDocument) {
    const std::vector<std::vector<std::string>> stations = {
        {"--preset", "g5rv"},
        {"--preset", "g5rv", "--set", "tuner.network=t"},
        {"--preset", "g5rv", "--set", "tuner.network=pi", "--set", "tuner.capacitor_q=500"},
        {"--preset", "160m", "--set", "tuner.network=lc", "--set", "tuner.capacitor_pf_max=200"},
        {"--preset", "g5rv", "--set", "tuner.voltage_max_v=150", "--set", "tuner.current_max_a=1"},
    };
    std::size_t parts_seen = 0;
    for (const std::vector<std::string>& station : stations) {
        std::vector<std::string> args = {"sweep", "--from", "1.8", "--to", "30", "--points", "60",
                                         "--antenna", "model", "--format", "json", "--quiet"};
        args.insert(args.end(), station.begin(), station.end());
        SCOPED_TRACE(::testing::PrintToString(args));
        const CommandRun r = run_command(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream lines(r.out);
        std::string line;
        std::size_t points = 0;
        while (std::getline(lines, line)) {
            if (!line.starts_with("    {")) continue;
            line = line.substr(4, line.size() - 4 - (line.back() == ','));
            const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(line);
            std::string expected = "{";
            for (const auto& [key, value] : doc.items()) {
                expected += (expected.size() > 1 ? "," : "") + nlohmann::json(key).dump() + ":";
                if (value.is_number() && key != "tuner_parts")
                    expected += shortest_reference(value.get<double>());
                else
                    expected += value.dump();
            }
            EXPECT_EQ(line, expected + "}");
            parts_seen += doc.at("tuner_parts").size();
            ++points;
        }
        EXPECT_EQ(points, 60u);
    }
    EXPECT_GT(parts_seen, 400u);  // the lists compared hold parts, not only []
}

TEST_F(SweepScanFiles, PlotsGoToTheFilesNamedWithTheStationInTheTitle) {
    const CommandRun r = run_command({"sweep", "--preset", "160m", "--from", "1.5", "--to", "4",
                                      "--points", "101", "-o", path("points.csv"), "--svg",
                                      path("sweep.svg"), "--smith", path("smith.svg")});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : {"sweep.svg", "smith.svg"}) {
        const std::string svg = read(path(name));
        EXPECT_NE(svg.find("<svg"), std::string::npos) << name;
        EXPECT_NE(svg.find("preset 160m"), std::string::npos) << name;
        EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n") << name;
    }
    EXPECT_EQ(listing(), (std::vector<std::string>{"points.csv", "smith.svg", "sweep.svg"}));
}

double efficiency_or_zero(const SystemState& s) {
    return tuner_shunt_at(s) == "none" ? 0 : overall_efficiency(s);
}

TEST(Scan, RankingEqualsABruteForceRankingOfEveryCombination) {
    const std::vector<double> mhz = {1.9, 3.6, 7.1};
    const SystemState g5rv = preset_station("g5rv").inputs;
    for (const char* objective : {"mean", "worst"}) {
        SCOPED_TRACE(objective);
        struct Choice {
            double twin, coax, score;
        };
        std::vector<Choice> brute;
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 4; ++j) {
                SystemState s = g5rv;
                s.L2 = 4 + 2 * i, s.L3 = 5 + 5 * j;
                double sum = 0, worst = 100;
                for (double f : mhz) {
                    const double e = efficiency_or_zero(evaluate(s, f));
                    sum += e, worst = std::min(worst, e);
                }
                brute.push_back({s.L2, s.L3, objective[0] == 'm' ? sum / 3 : worst});
            }
        const std::vector<std::string> scan = {"scan", "--preset", "g5rv", "--vary", "twinline.length_m=4:20:2",
                                               "--vary", "coax.length_m=5:25:5", "--mhz", "1.9,3.6,7.1",
                                               "--objective", objective, "--format", "json"};
        // --all: every combination, the first key slowest, each with its score.
        std::vector<std::string> all = scan;
        all.push_back("--all");
        const CommandRun every = run_command(all);
        ASSERT_EQ(every.status, 0) << every.err;
        const json listed = json::parse(every.out).at("results");
        ASSERT_EQ(listed.size(), brute.size());
        for (std::size_t i = 0; i < brute.size(); ++i) {
            EXPECT_EQ(listed[i].at("values").at("twinline.length_m"), brute[i].twin) << i;
            EXPECT_EQ(listed[i].at("values").at("coax.length_m"), brute[i].coax) << i;
            EXPECT_EQ(listed[i].at(std::string(objective) + "_eff_pct"), brute[i].score) << i;
        }
        std::stable_sort(brute.begin(), brute.end(),
                         [](const Choice& a, const Choice& b) { return a.score > b.score; });
        std::vector<std::string> top = scan;
        top.insert(top.end(), {"--top", "12"});
        const CommandRun r = run_command(top);
        ASSERT_EQ(r.status, 0) << r.err;
        const json results = json::parse(r.out).at("results");
        ASSERT_EQ(results.size(), 12u);
        for (std::size_t k = 0; k < results.size(); ++k) {
            EXPECT_EQ(results[k].at("rank"), k + 1);
            EXPECT_EQ(results[k].at("values").at("twinline.length_m"), brute[k].twin) << k;
            EXPECT_EQ(results[k].at("values").at("coax.length_m"), brute[k].coax) << k;
            EXPECT_EQ(results[k].at(std::string(objective) + "_eff_pct"), brute[k].score) << k;
            EXPECT_EQ(results[k].at("eff_pct").size(), mhz.size());
        }
    }
}

TEST_F(SweepScanFiles, EachVaryTakesOneValueSoAStationFileMayFollow) {
    const std::string station =
        write("home.toml", run_command({"show", "--preset", "g5rv", "--format", "toml"}).out);
    const CommandRun r = run_command({"scan", "--vary", "coax.length_m=1:3:1", "--vary",
                                      "twinline.length_m=5:6:1", station, "--mhz", "7", "--format", "csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("rank,coax.length_m,twinline.length_m,mean_eff_pct,eff_pct_7_mhz", 0), 0u) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 7);  // the header and six combinations
}

// The records of a CSV or JSON file after its heading: CSV from the header line on
// (a shard's first line names the shard), JSON the "results" array's text.
std::string records_of(const std::string& text, bool json) {
    if (json) return json::parse(text).at("results").dump();
    std::string body = text.substr(text.find("\r\n") + 2);  // past the header line
    return body;
}

// Four shards of a scan whose 160 m point leaves some feeder lengths without a match,
// so many combinations tie at 0 % under the worst objective: merged in any order, in
// either format, they rank exactly as the one scan does, and together they hold the
// --all records, each combination once and in order.
TEST_F(SweepScanFiles, FourShardsMergeToTheSingleScanByteForByte) {
    const std::vector<std::string> scan = {"scan", "--preset", "g5rv", "--vary", "twinline.length_m=4:16:0.5",
                                           "--vary", "coax.length_m=5:25:5", "--mhz", "1.85,3.6", "--quiet"};
    const auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = scan;
        args.insert(args.end(), extra.begin(), extra.end());
        const CommandRun r = run_command(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    for (const std::string format : {"csv", "json"}) {
        SCOPED_TRACE(format);
        std::vector<std::string> shards;
        std::string joined;
        for (int k = 1; k <= 4; ++k) {
            const std::string file = path("shard" + std::to_string(k) + "." + format);
            // Shards 2 and 3 on one thread: a shard is the same for any --jobs.
            with({"--shard", std::to_string(k) + "/4", "--format", format, "-o", file, "--jobs",
                  k == 2 || k == 3 ? "1" : "4"});
            shards.push_back(file);
            if (format == "csv") joined += records_of(read(file).substr(read(file).find("\r\n") + 2), false);
        }
        if (format == "csv") {
            EXPECT_EQ(joined, records_of(with({"--all", "--format", "csv"}), false));
        } else {
            json every = json::array();
            for (const std::string& f : shards) {
                const json doc = json::parse(read(f));
                for (const json& r : doc.at("results")) every.push_back(r);
            }
            EXPECT_EQ(every, json::parse(with({"--all", "--format", "json"})).at("results"));
        }
        const std::vector<std::string> order = {shards[2], shards[0], shards[3], shards[1]};
        for (const std::string objective : {"mean", "worst"})
            for (const std::string out : {"text", "csv", "json"}) {
                SCOPED_TRACE(objective + " as " + out);
                std::vector<std::string> merge = {"merge", "--objective", objective, "--format", out, "--top", "500"};
                merge.insert(merge.end(), order.begin(), order.end());
                const CommandRun merged = run_command(merge);
                ASSERT_EQ(merged.status, 0) << merged.err;
                const std::string single = with({"--objective", objective, "--format", out, "--top", "500"});
                EXPECT_GT(single.size(), 1000u);
                EXPECT_TRUE(merged.out == single) << merged.out.substr(0, 400) << "\nvs\n" << single.substr(0, 400);
            }
        // A missing shard is named, and so is a shard given twice: as two copies, one
        // file named twice, or one file by two spellings.
        const CommandRun missing = run_command({"merge", shards[0], shards[1], shards[3]});
        EXPECT_EQ(missing.status, 2);
        EXPECT_NE(missing.err.find("shard 3 of 4 is missing"), std::string::npos) << missing.err;
        const std::string copy = write("copy." + format, read(shards[1]));
        const CommandRun twice = run_command({"merge", shards[0], shards[1], copy, shards[2], shards[3]});
        EXPECT_EQ(twice.status, 2);
        EXPECT_NE(twice.err.find("are both shard 2 of 4"), std::string::npos) << twice.err;
        const std::string respelt = dir_.string() + "/./shard2." + format;
        const struct {
            std::vector<std::string> files;
            std::string first_line;
        } named_twice[] = {
            {{shards[0], shards[1], shards[1], shards[2], shards[3]}, "hfchain merge: " + shards[1] + " is given twice"},
            {{shards[0], shards[1], respelt, shards[2], shards[3]},
             "hfchain merge: " + shards[1] + " and " + respelt + " are one file, given twice"},
            {{shards[1]}, "hfchain merge: shards 1, 3 and 4 of 4 are missing"},
        };
        for (const auto& c : named_twice) {
            std::vector<std::string> args = {"merge"};
            args.insert(args.end(), c.files.begin(), c.files.end());
            const CommandRun r = run_command(args);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
        }
    }
    // A file that is not a shard, a truncated shard, and shards of different scans.
    const std::string plain = write("plain.csv", with({"--format", "csv"}));
    std::string cut = read(path("shard1.csv"));
    cut.resize(cut.size() - 40);
    cut.resize(cut.rfind("\r\n") + 2);
    const std::string truncated = write("cut.csv", cut);
    // A shard's first record given an efficiency no station has at its first frequency
    // (after the two varied values and the score).
    const auto first_efficiency = [&](const std::string& name, const std::string& value) {
        std::string text = read(path("shard1.csv"));
        std::size_t field = text.find("\r\n", text.find("\r\n") + 2) + 2;
        for (int skip = 0; skip < 3; ++skip) field = text.find(',', field) + 1;
        text.replace(field, text.find(',', field) - field, value);
        return write(name, text);
    };
    const std::string hot = first_efficiency("hot.csv", "200"), nan = first_efficiency("nan.csv", "nan");
    const std::string fifo = path("fifo.csv"), zero = path("zero.csv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::string other = path("other.csv");
    run_command({"scan", "--preset", "g5rv", "--vary", "twinline.length_m=4:16:1", "--mhz", "3.6",
                 "--shard", "2/4", "--format", "csv", "-o", other});
    const struct {
        std::vector<std::string> files;
        std::string message;
    } refused[] = {
        {{plain}, plain + ": not a shard written by scan --shard"},
        {{truncated, path("shard2.csv"), path("shard3.csv"), path("shard4.csv")},
         truncated + ": shard 1 of 4 holds"},
        {{path("shard1.csv"), other}, other + " is a shard of another scan than " + path("shard1.csv")},
        {{path("nowhere.csv")}, path("nowhere.csv") + ": cannot read"},
        {{fifo}, fifo + ": cannot read: not a regular file"},
        {{zero}, zero + ": cannot read: not a regular file"},
        {{hot}, hot + ": record 1 has an efficiency of 200 %, outside 0-100 %"},
        {{nan}, nan + ": record 1 has an efficiency of NaN %, outside 0-100 %"},
    };
    for (const auto& c : refused) {
        std::vector<std::string> args = {"merge"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        const CommandRun r = run_command(args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(SweepScanFiles, BadShardsAreRefusedNamingTheValue) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--shard", "0/4"}, "--shard \"0/4\": K must be from 1 to N"},
        {{"--shard", "5/4"}, "--shard \"5/4\": K must be from 1 to N"},
        {{"--shard", "1/0"}, "--shard \"1/0\": K must be from 1 to N"},
        {{"--shard", "2"}, "--shard \"2\": expected K/N"},
        {{"--shard", "a/4"}, "--shard \"a/4\": expected K/N"},
        {{"--shard", "1/4"}, "--shard writes CSV or JSON"},
        {{"--shard", "1/4", "--format", "csv", "--top", "3"}, "--top excludes --shard"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"scan", "--preset", "g5rv", "--vary", "coax.length_m=1:4:1", "--mhz", "7"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandRun r = run_command(args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(c.args);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // As many shards as combinations: one combination each, and they merge.
    std::vector<std::string> files;
    for (int k = 1; k <= 4; ++k) {
        files.push_back(path("s" + std::to_string(k) + ".json"));
        const CommandRun r = run_command({"scan", "--preset", "g5rv", "--vary", "coax.length_m=1:4:1", "--mhz", "7",
                                          "--shard", std::to_string(k) + "/4", "--format", "json", "-o", files.back()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::vector<std::string> merge = {"merge"};
    merge.insert(merge.end(), files.begin(), files.end());
    const CommandRun merged = run_command(merge);
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out, run_command({"scan", "--preset", "g5rv", "--vary", "coax.length_m=1:4:1", "--mhz", "7"}).out);
}

}  // namespace

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Nine bands (27 frequencies) read in 80 columns: a column per band, each the mean of
// the band's three points that JSON gives; CSV keeps every frequency.
TEST(ScanText, NineBandsFitIn80ColumnsAsOneColumnPerBand) {
    const std::vector<std::string> args = {"scan", "--preset", "g5rv", "--vary", "twinline.length_m=8:12:1",
                                           "--bands", "160,80,60,40,30,20,17,15,10"};
    const CommandRun text = run_command(args);
    ASSERT_EQ(text.status, 0) << text.err;
    for (const std::string& line : lines_of(text.out)) EXPECT_LE(line.size(), 80u) << line;
    const auto head = text.out.find("Rank  twinline.length_m  Mean %  160  80  60  40  30  20  17  15  10\n");
    ASSERT_NE(head, std::string::npos) << text.out;
    std::vector<std::string> json_args = args;
    json_args.insert(json_args.end(), {"--format", "json"});
    const nlohmann::json doc = nlohmann::json::parse(run_command(json_args).out);
    ASSERT_EQ(doc["frequencies_mhz"].size(), 27u);
    const nlohmann::json& best = doc["results"][0];
    const std::vector<std::string> rows = lines_of(text.out.substr(head));
    std::istringstream row(rows[1]);
    std::string rank, length, mean;
    row >> rank >> length >> mean;
    EXPECT_EQ(rank, "1");
    for (std::size_t band = 0; band < 9; ++band) {
        double sum = 0;
        for (std::size_t k = 0; k < 3; ++k) sum += best["eff_pct"][3 * band + k].get<double>();
        long shown = -1;
        row >> shown;
        EXPECT_EQ(shown, std::lround(sum / 3)) << "band " << band;
    }
    std::vector<std::string> csv_args = args;
    csv_args.insert(csv_args.end(), {"--format", "csv"});
    const std::string csv = run_command(csv_args).out;
    EXPECT_NE(csv.find("eff_pct_29.7_mhz"), std::string::npos) << "every frequency in CSV";
    // One band fits as it is: a column per frequency.
    const CommandRun narrow = run_command({"scan", "--preset", "g5rv", "--vary", "twinline.length_m=8:12:1",
                                           "--bands", "40"});
    EXPECT_NE(narrow.out.find("Mean %  7.000 MHz  7.150 MHz  7.300 MHz\n"), std::string::npos) << narrow.out;
    // Ranked by the shack SWR the nine bands fit too: each band's mean SWR to a tenth.
    std::vector<std::string> swr_args = {"scan", "--preset", "g5rv", "--vary", "coax.length_m=5:30:0.5",
                                         "--bands", "80,60,40,30,20,17,15,12,10", "--objective", "shack-swr"};
    const CommandRun swr = run_command(swr_args);
    ASSERT_EQ(swr.status, 0) << swr.err;
    for (const std::string& line : lines_of(swr.out)) EXPECT_LE(line.size(), 80u) << line;
    swr_args.insert(swr_args.end(), {"--format", "json"});
    const nlohmann::json swr_doc = nlohmann::json::parse(run_command(swr_args).out);
    const std::vector<std::string> swr_rows = lines_of(swr.out.substr(swr.out.find("Rank  coax.length_m")));
    std::istringstream swr_row(swr_rows[1]);
    swr_row >> rank >> length >> mean;
    for (std::size_t band = 0; band < 9; ++band) {
        double sum = 0;
        for (std::size_t k = 0; k < 3; ++k) sum += swr_doc["results"][0]["shack_swr"][3 * band + k].get<double>();
        std::string shown;
        swr_row >> shown;
        EXPECT_EQ(shown, fixed_text(sum / 3, 1)) << "band " << band;
    }
}

}  // namespace

namespace {

class ScanTyped : public CommandFolder {};

// A typed line follows its datasheet in scan as in show, the heading says so, and the
// shards' merge gives the same text (band columns and loss line included).
TEST_F(ScanTyped, ATypedLineFollowsItsDatasheetAndTheMergeSaysTheSame) {
    std::string text = run_command({"show", "--preset", "g5rv", "--format", "toml"}).out;
    text.replace(text.find("zo_ohm = 75.0\ninner_mm = 0.7\n"), 28, "type = \"RG-213\"\n");
    const std::string file = write("typed.toml", text);
    const std::vector<std::string> scan = {"scan", file, "--vary", "twinline.length_m=8:12:1", "--bands", "80,40",
                                           "--quiet"};
    const auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = scan;
        args.insert(args.end(), extra.begin(), extra.end());
        const CommandRun r = run_command(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    const std::string single = with({});
    EXPECT_NE(single.find("Line loss from the datasheet of RG-213 on the coax, the model on the twin line\n"),
              std::string::npos)
        << single;
    EXPECT_EQ(with({"--line-loss", "model"}).find("Line loss"), std::string::npos);
    const json doc = json::parse(with({"--format", "json", "--top", "1"}));
    EXPECT_EQ(doc.at("coax_loss_source"), "datasheet");
    const std::string length = json(doc["results"][0]["values"]["twinline.length_m"].get<double>()).dump();
    const json show = json::parse(run_command({"show", file, "--set", "twinline.length_m=" + length, "--mhz",
                                               json(doc["frequencies_mhz"][0].get<double>()).dump(), "--format",
                                               "json"}).out);
    EXPECT_EQ(doc["results"][0]["eff_pct"][0], show["results"]["overall_eff_pct"]);
    std::vector<std::string> merge = {"merge"};
    for (int k = 1; k <= 2; ++k) {
        merge.push_back(path("shard" + std::to_string(k) + ".csv"));
        with({"--shard", std::to_string(k) + "/2", "--format", "csv", "-o", merge.back()});
    }
    EXPECT_EQ(run_command(merge).out, single);
}

}  // namespace
