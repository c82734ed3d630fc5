// How loud the station is: NEC-2's gain of the antenna less the feed system's loss,
// checked against nec2c run here on a deck of the test's own.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "nec/deck.h"
#include "tests/nec/nec_support.h"

using nec_test::Folder;
using json = nlohmann::json;

namespace {

struct Dipole {
    double length_m, height_m, wire_mm, soil_ohm_m, mhz;
};

// A level copper wire along y fed at its centre over Sommerfeld ground of permittivity
// 13, and its power gain over the upper half-space by the degree in elevation and every
// 5 degrees round.
std::string own_deck(const Dipole& d) {
    const int segments = segmentation(d.length_m, d.mhz).segments;
    std::ostringstream deck;
    deck.precision(10);
    deck << "CE\nGW 1 " << segments << " 0 " << -d.length_m / 2 << " " << d.height_m << " 0 " << d.length_m / 2
         << " " << d.height_m << " " << d.wire_mm / 2000 << "\nGE 1\nLD 5 0 0 0 5.8E7\nGN 2 0 0 0 13 "
         << 1 / d.soil_ohm_m << "\nEX 0 1 " << (segments + 1) / 2 << " 0 1 0\nFR 0 1 0 0 " << d.mhz
         << " 0\nRP 0 91 72 1000 0 0 1 5\nEN\n";
    return deck.str();
}

/// The strongest total gain nec2c prints for `deck`, dBi.
double nec2c_max_gain(const Folder& dir, const std::string& deck) {
    dir.write("own.nec", deck);
    const std::string command = "cd '" + dir.path() + "' && nec2c -i own.nec -o own.out >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::istringstream out(nec_test::read_text(dir / "own.out"));
    std::string line;
    double best = -1e9;
    bool pattern = false;
    while (std::getline(out, line)) {
        if (line.find("RADIATION PATTERNS") != std::string::npos) pattern = true;
        double theta, phi, vert, hor, total;
        if (pattern && std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf", &theta, &phi, &vert, &hor, &total) == 5)
            best = std::max(best, total);
    }
    return best;
}

std::string silent_station(const Folder& dir) {
    std::string text = run_command({"show", "--preset", "g5rv", "--format", "toml"}).out;
    text.erase(text.find("\n[antenna]\n"));
    return dir.write("station.toml", text);
}

}  // namespace

TEST(SystemGain, IsNecsMaximumGainLessTheFeedSystemAndTheEirpFollows) {
    Folder dir;
    const std::string file = silent_station(dir);
    // Half-wave dipoles, whose strongest direction is broadside, 160 to 10 m.
    const Dipole dipoles[] = {{78.0, 15, 2, 200, 1.85},  {39.5, 12, 1.63, 120, 3.7}, {20.1, 10, 1.63, 120, 7.1},
                              {10.3, 10.56, 2, 30, 14.2}, {5.1, 9, 2, 1000, 28.5}};
    for (const Dipole& d : dipoles) {
        const std::string what = std::to_string(d.mhz) + " MHz";
        const auto num = [](double v) { return std::to_string(v); };
        const CommandRun r = run_command(
            {"show", file, "--format", "json", "--power", "400", "--mhz", num(d.mhz), "--set",
             "dipole.length_m=" + num(d.length_m), "--set", "dipole.height_m=" + num(d.height_m), "--set",
             "dipole.wire_mm=" + num(d.wire_mm), "--set", "ground.resistivity_ohm_m=" + num(d.soil_ohm_m)});
        ASSERT_EQ(r.status, 0) << what << ": " << r.err;
        const json doc = json::parse(r.out);
        ASSERT_EQ(doc.at("antenna_model"), "nec") << what;
        const json& results = doc.at("results");
        const json& gain = doc.at("gain");
        const double feed_db = results.at("tuner_loss_db").get<double>() + results.at("coax_loss_db").get<double>() +
                               results.at("twinline_loss_db").get<double>();
        const double nec_max = nec2c_max_gain(dir, own_deck({d.length_m, d.height_m, d.wire_mm, d.soil_ohm_m, d.mhz}));
        const double system = gain.at("system_gain_dbi").get<double>();
        EXPECT_NEAR(system, nec_max - feed_db, 0.01) << what;
        EXPECT_NEAR(gain.at("nec_max_gain_dbi").get<double>(), nec_max, 0.01) << what;
        EXPECT_NEAR(gain.at("feed_loss_db").get<double>(), feed_db, 1e-9) << what;
        EXPECT_NEAR(gain.at("eirp_w").get<double>(), 400 * std::pow(10, system / 10), 1e-9 * 400) << what;
        EXPECT_EQ(gain.at("nec_max_gain_azimuth_deg").get<double>(), 0) << what << ": broadside";
        // The gain at each elevation asked is no more than the strongest.
        ASSERT_EQ(gain.at("system_gain_dbi_at").size(), 3u);
        for (const char* e : {"10", "20", "30"}) EXPECT_LE(gain.at("system_gain_dbi_at").at(e).get<double>(), system);
    }
}

TEST(SystemGain, AListedChainLosesWhatItsOwnPartsLose) {
    Folder dir;
    const std::string file = dir.write("listed.toml", R"(
[[part]]
kind = "coax"
name = "jumper"
type = "RG-213"
length_m = 15.0

[[part]]
kind = "tuner"
name = "remote"

[[part]]
kind = "balun"
name = "balun"
ratio = 4.0

[[part]]
kind = "twinline"
name = "ladder"
type = "Window-450"
length_m = 20.0
velocity = 0.91

[dipole]
length_m = 31.0
height_m = 10.0
wire_mm = 2.0

[ground]
resistivity_ohm_m = 100.0

[operating]
frequency_mhz = 7.1

[antenna]
model = "nec"
)");
    const CommandRun r = run_command({"show", file, "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out);
    const json& gain = doc.at("gain");
    const double feed_db =
        doc.at("results").at("overall_loss_db").get<double>() - doc.at("results").at("dipole_loss_db").get<double>();
    EXPECT_GT(feed_db, 0.1);
    EXPECT_NEAR(gain.at("feed_loss_db").get<double>(), feed_db, 1e-9);
    EXPECT_NEAR(gain.at("system_gain_dbi").get<double>(), gain.at("nec_max_gain_dbi").get<double>() - feed_db, 1e-9);
    EXPECT_NE(run_command({"show", file}).out.find("\nSystem gain, NEC-2's antenna less the "), std::string::npos);
}

TEST(SystemGain, EachViewShowsItOnNecAndSaysWhyNotOnTheModel) {
    Folder dir;
    const std::string file = silent_station(dir);
    const CommandRun csv = run_command({"show", file, "--format", "csv", "--elevation-deg", "5,45"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::string header = csv.out.substr(0, csv.out.find('\r'));
    EXPECT_NE(header.find(",system_gain_dbi,system_gain_dbi_at_5,system_gain_dbi_at_45,eirp_w"), std::string::npos)
        << header;
    const CommandRun json_at = run_command({"show", file, "--format", "json", "--elevation-deg", "5,45"});
    const json at = json::parse(json_at.out).at("gain").at("system_gain_dbi_at");
    ASSERT_EQ(at.size(), 2u);
    // The CSV's column of 45 degrees is the JSON's, to the last digit.
    std::size_t column = 0;
    for (std::size_t i = 0; i < header.find(",system_gain_dbi_at_45"); ++i) column += header[i] == ',';
    std::string record = csv.out.substr(csv.out.find('\n') + 1);
    for (std::size_t c = 0; c < column + 1; ++c) record = record.substr(record.find(',') + 1);
    EXPECT_EQ(std::stod(record.substr(0, record.find(','))), at.at("45").get<double>());

    const CommandRun text = run_command({"show", file});
    EXPECT_NE(text.out.find("\nSystem gain, NEC-2's antenna less the "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  EIRP            "), std::string::npos) << text.out;
    const CommandRun bands = run_command({"bands", file, "--bands", "20"});
    EXPECT_NE(bands.out.find("  System gain dBi  Take-off deg\n"), std::string::npos) << bands.out;
    const CommandRun markdown = run_command({"bands", file, "--bands", "20", "--format", "markdown"});
    EXPECT_NE(markdown.out.find("| System gain dBi | Take-off deg |"), std::string::npos) << markdown.out;

    // Compared stations each give their own, as the station alone does.
    const CommandRun alone = run_command({"bands", file, "--bands", "20", "--format", "json"});
    const CommandRun compared = run_command({"bands", file, file, "--bands", "20", "--format", "json"});
    ASSERT_EQ(compared.status, 0) << compared.err;
    const json one = json::parse(alone.out).at("rows").at(1);
    const json compared_doc = json::parse(compared.out);  // a range-for keeps no temporary alive
    for (const json& station : compared_doc.at("rows").at(1).at("stations")) {
        EXPECT_EQ(station.at("system_gain_dbi"), one.at("gain").at("system_gain_dbi"));
        EXPECT_EQ(station.at("eirp_w"), one.at("gain").at("eirp_w"));
    }

    // Our dipole model: null, and the text says why.
    const CommandRun model = run_command({"show", file, "--antenna", "model", "--format", "json"});
    for (const char* name : {"nec_max_gain_dbi", "system_gain_dbi", "eirp_w", "nec_takeoff_deg"})
        EXPECT_TRUE(json::parse(model.out).at("gain").at(name).is_null()) << name;
    const std::string why = "our dipole model computes no far field";
    EXPECT_NE(run_command({"show", file, "--antenna", "model"}).out.find("System gain: none, " + why),
              std::string::npos);
    const CommandRun model_bands = run_command({"bands", file, "--bands", "20", "--antenna", "model"});
    EXPECT_EQ(model_bands.out.find("System gain dBi"), std::string::npos);
    EXPECT_NE(model_bands.out.find(why), std::string::npos) << model_bands.out;
    // A sweep's records carry it too.
    const CommandRun sweep = run_command({"sweep", file, "--from", "14", "--to", "14.3", "--points", "2",
                                          "--format", "json", "--quiet"});
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    EXPECT_TRUE(json::parse(sweep.out).at("points").at(0).at("system_gain_dbi").is_number());
    for (const char* antenna : {"nec", "model"}) {
        const CommandRun text_sweep = run_command({"sweep", file, "--from", "14", "--to", "14.3", "--points", "2",
                                                   "--format", "text", "--quiet", "--antenna", antenna});
        EXPECT_EQ(text_sweep.out.find("   Twin V  Sys dBi  TO deg  Tuner limits\n") != std::string::npos,
                  std::string(antenna) == "nec")
            << text_sweep.out;
    }
}
