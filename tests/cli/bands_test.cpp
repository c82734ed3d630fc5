// bands: every row is `show` at that frequency; lists select; no match is marked; a
// comparison's differences are the stations' own losses subtracted.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "analysis/frequency_points.h"
#include "command_run.h"
#include "text/number_text.h"

namespace {

using nlohmann::json;

json run_json(std::vector<std::string> args) {
    args.push_back("--format");
    args.push_back("json");
    const CommandRun r = run_command(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out);
}

// bands on 40 m for a station that leaves the tuner nothing to match: a dipole wire
// thicker than twice its height.
std::vector<std::string> no_match_on_40m() {
    return {"bands", "--preset", "g5rv", "--set", "dipole.height_m=0.1", "--set", "dipole.wire_mm=300",
            "--bands", "40"};
}

TEST(Bands, EveryRowOfBothPresetsEqualsShowAtThatFrequency) {
    const std::vector<FrequencyPoint> defaults = default_band_points();
    for (const char* preset : {"g5rv", "160m"}) {
        SCOPED_TRACE(preset);
        const json rows = run_json({"bands", "--preset", preset}).at("rows");
        ASSERT_EQ(rows.size(), defaults.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const double mhz = rows[i].at("mhz");
            EXPECT_EQ(mhz, defaults[i].mhz);
            EXPECT_EQ(rows[i].at("band"), std::string(defaults[i].band) + "m");
            const json shown = run_json({"show", "--preset", preset, "--mhz", shortest_decimal(mhz)});
            EXPECT_EQ(rows[i].at("results"), shown.at("results")) << mhz << " MHz";
        }
    }
}

TEST(Bands, BandsAndFrequenciesSelectTheRowsInEveryFormat) {
    const json rows = run_json({"bands", "--preset", "g5rv", "--bands", "80,40m", "--mhz", "3.6,12"}).at("rows");
    const std::vector<std::pair<json, double>> expected = {
        {"80m", 3.5}, {"80m", 3.75}, {"80m", 4.0}, {"40m", 7.0}, {"40m", 7.15}, {"40m", 7.3},
        {"80m", 3.6}, {nullptr, 12}};
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].at("band"), expected[i].first) << i;
        EXPECT_EQ(rows[i].at("mhz"), expected[i].second) << i;
    }
    const CommandRun csv = run_command({"bands", "--preset", "g5rv", "--mhz", "3.6,12", "--format", "csv"});
    EXPECT_EQ(csv.out.substr(0, csv.out.find("\r\n")).rfind("band,mhz,coax_r_in_ohm,", 0), 0u);
    EXPECT_NE(csv.out.find("\r\n80m,3.6,"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("\r\n,12,"), std::string::npos) << csv.out;
    const CommandRun text = run_command({"bands", "--preset", "g5rv", "--mhz", "12"});
    EXPECT_NE(text.out.find("\n-     12.000 "), std::string::npos) << text.out;
}

TEST(Bands, ANoMatchPointIsMarkedNeverBlank) {
    const CommandRun text = run_command(no_match_on_40m());
    ASSERT_EQ(text.status, 0) << text.err;
    // Every cell of the three rows is filled: the tuner's with "no match", the rest "***".
    std::istringstream lines(text.out);
    int rows = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Coils of Q", 0) == 0) break;  // the band table ends; power follows
        if (line.rfind("40m", 0) != 0) continue;
        ++rows;
        std::istringstream cells(line);
        std::vector<std::string> words;
        for (std::string w; cells >> w;) words.push_back(w);
        EXPECT_EQ(words, (std::vector<std::string>{"40m", words[1], "no", "match", "no", "match", "no",
                                                   "match", "***", "***", "***", "***", "***", "***",
                                                   "***", "***", "***", "***"}))
            << line;
    }
    EXPECT_EQ(rows, 3);
    const json rows_json = run_json(no_match_on_40m()).at("rows");
    EXPECT_EQ(rows_json[0].at("results").at("tuner_shunt_at"), "none");
    EXPECT_TRUE(rows_json[0].at("results").at("overall_loss_db").is_null());
}

class BandsFiles : public CommandFolder {};

TEST_F(BandsFiles, AComparisonsDifferencesAreTheStationsOwnLossesSubtracted) {
    // Station 1 a file with a longer coax, 2 the preset, 3 one without a match.
    const CommandRun toml =
        run_command({"show", "--preset", "g5rv", "--set", "coax.length_m=30", "--format", "toml"});
    const std::string longer = write("longer.toml", toml.out);
    const std::string none = write(
        "none.toml", run_command({"show", "--preset", "g5rv", "--set", "dipole.height_m=0.1", "--set",
                                  "dipole.wire_mm=300", "--format", "toml"})
                         .out);
    const json own1 = run_json({"bands", longer}).at("rows");
    const json own2 = run_json({"bands", "--preset", "g5rv"}).at("rows");
    const json cmp = run_json({"bands", longer, none, "--preset", "g5rv"});
    EXPECT_EQ(cmp.at("stations"), json({longer, none, "preset g5rv"}));
    const json& rows = cmp.at("rows");
    ASSERT_EQ(rows.size(), own1.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const json& st = rows[i].at("stations");
        const double loss1 = own1[i].at("results").at("overall_loss_db");
        const double loss2 = own2[i].at("results").at("overall_loss_db");
        EXPECT_EQ(st[0].at("overall_loss_db"), loss1);
        EXPECT_EQ(st[0].at("loss_difference_db"), 0.0);
        EXPECT_EQ(st[2].at("overall_loss_db"), loss2);
        EXPECT_EQ(st[2].at("loss_difference_db"), loss2 - loss1) << rows[i].at("mhz");
        EXPECT_EQ(st[1].at("tuner_shunt_at"), "none");
        EXPECT_TRUE(st[1].at("loss_difference_db").is_null());
    }
    // The text view says which station is which and marks the one without a match.
    const CommandRun text = run_command({"bands", longer, none, "--preset", "g5rv", "--bands", "20"});
    EXPECT_NE(text.out.find("  3  preset g5rv\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("1 loss dB  2 loss dB  2-1 dB  3 loss dB  3-1 dB"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("no match"), std::string::npos);
}

}  // namespace

namespace {

// Every "station" name in a comparison, blanked: the same stations under other names.
json without_names(json doc) {
    doc.erase("stations");
    for (json& row : doc.at("rows"))
        for (json& st : row.at("stations")) st.erase("station");
    return doc;
}

class BandsEach : public CommandFolder {};

// --each: the station once per value, the same comparison as files that say each.
TEST_F(BandsEach, EachValueIsTheStationFileThatSaysIt) {
    const std::string g5rv = write("g5rv.toml", run_command({"show", "--preset", "g5rv", "--format", "toml"}).out);
    std::vector<std::string> files = {"bands"};
    for (const char* type : {"RG-58", "RG-213", "LMR-400"}) {
        std::string text = read(g5rv);
        text.replace(text.find("length_m = 10.62"), 16, "type = \"" + std::string(type) + "\"\nlength_m = 30.0");
        files.push_back(write(std::string(type) + ".toml", text));
    }
    const json each = run_json({"bands", g5rv, "--each", "coax.type=RG-58,RG-213,LMR-400", "--set",
                                "coax.length_m=30"});
    EXPECT_EQ(without_names(each), without_names(run_json(files)));
    EXPECT_EQ(each.at("stations"), json({g5rv + " with coax.type=RG-58", g5rv + " with coax.type=RG-213",
                                         g5rv + " with coax.type=LMR-400"}));
    // Numbers the same way; the first value is station 1.
    const json lengths = run_json({"bands", "--preset", "g5rv", "--each", "coax.length_m=20,30", "--bands", "20"});
    const json by_set = run_json({"bands", "--preset", "g5rv", "--set", "coax.length_m=20", "--bands", "20"});
    EXPECT_EQ(lengths.at("rows")[0].at("stations")[0].at("overall_loss_db"),
              by_set.at("rows")[0].at("results").at("overall_loss_db"));
    const CommandRun text = run_command({"bands", "--preset", "g5rv", "--each", "coax.length_m=20,30", "--bands", "20"});
    EXPECT_NE(text.out.find("  1  preset g5rv with coax.length_m=20\n  2  preset g5rv with coax.length_m=30\n"),
              std::string::npos)
        << text.out;
}

TEST_F(BandsEach, WrongUsesAreRefusedWithStatus2) {
    const std::string g5rv = write("g5rv.toml", run_command({"show", "--preset", "g5rv", "--format", "toml"}).out);
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"bands", g5rv, g5rv, "--each", "coax.length_m=20,30"}, "--each compares one station with itself"},
        {{"bands", g5rv, "--each", "coax.length_m=20", "--each", "coax.length_m=30"}, "--each"},
        {{"bands", g5rv, "--each", "coax.length_m"}, "--each coax.length_m: expected KEY=V1,V2,..."},
        {{"bands", g5rv, "--each", "coax.length_m=20,,30"}, "an empty value"},
        {{"bands", g5rv, "--each", "coax.length_m=20,-1"}, "--each: coax.length_m = -1 is out of range"},
        {{"bands", g5rv, "--each", "coax.type=RG-58,RG-8U"}, "--each coax.type=RG-8U: coax.type \"RG-8U\" is not in"},
        {{"bands", g5rv, "--each", "coax.length_m=20,30", "--set", "coax.length_m=5"},
         "--each coax.length_m and --set coax.length_m=5: give the key once"},
        {{"bands", g5rv, "--each", "operating.frequency_mhz=7,14"}, "bands sets the frequency of each row"},
    };
    for (const auto& c : cases) {
        const CommandRun r = run_command(c.args);
        EXPECT_EQ(r.status, 2) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
