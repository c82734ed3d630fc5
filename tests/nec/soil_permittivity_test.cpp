// [ground] relative_permittivity: the soil NEC-2's decks stand on in every command; our
// dipole model does not use it and says so once.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/antenna_option.h"
#include "tests/nec/nec_support.h"

using nec_test::Folder;
using json = nlohmann::json;

namespace {

/// The G5RV preset's file with `ground_extra` added to [ground] and `antenna` as its model.
std::string station(const Folder& dir, const std::string& name, const std::string& ground_extra,
                    const std::string& antenna = "nec") {
    std::string text = run_command({"show", "--preset", "g5rv", "--format", "toml"}).out;
    text.replace(text.find("[ground]\n"), 9, "[ground]\n" + ground_extra);
    text.replace(text.find("model = \"model\""), 15, "model = \"" + antenna + "\"");
    return dir.write(name, text);
}

double result(const CommandRun& r, const std::string& name) {
    return json::parse(r.out).at("results").at(name).get<double>();
}

}  // namespace

TEST(SoilPermittivity, ReachesTheDecksOfEveryCommandAndTheAntennaLine) {
    Folder dir;
    const std::string wet = station(dir, "wet.toml", "relative_permittivity = 30.0\n");
    const std::string plain = station(dir, "plain.toml", "");
    const std::vector<std::string> at = {"--mhz", "7.1", "--format", "json"};
    const auto show = [&](const std::string& file) {
        std::vector<std::string> a = {"show", file};
        a.insert(a.end(), at.begin(), at.end());
        return run_command(a);
    };
    const CommandRun on_wet = show(wet), on_plain = show(plain);
    ASSERT_EQ(on_wet.status, 0) << on_wet.err;
    ASSERT_EQ(on_plain.status, 0) << on_plain.err;
    EXPECT_NE(result(on_wet, "dipole_r_in_ohm"), result(on_plain, "dipole_r_in_ohm"));
    // The chain's NEC-2 dipole is the cross-check's at the same permittivity, given by
    // the file or by --eps.
    for (const std::vector<std::string>& nec_args :
         {std::vector<std::string>{"nec", wet, "--mhz", "7.1", "--format", "json"},
          {"nec", plain, "--eps", "30", "--mhz", "7.1", "--format", "json"}}) {
        const CommandRun nec = run_command(nec_args);
        ASSERT_EQ(nec.status, 0) << nec.err;
        const json point = json::parse(nec.out).at("points").at(0);
        EXPECT_EQ(json::parse(nec.out).at("eps"), 30.0);
        EXPECT_EQ(point.at("nec_r_in_ohm").get<double>(), result(on_wet, "dipole_r_in_ohm"));
        EXPECT_EQ(point.at("nec_x_in_ohm").get<double>(), result(on_wet, "dipole_x_in_ohm"));
    }
    const CommandRun deck = run_command({"nec", wet, "--mhz", "7.1", "--deck", dir / "wet.nec"});
    ASSERT_EQ(deck.status, 0) << deck.err;
    EXPECT_NE(nec_test::read_text(dir / "wet.nec").find("\nGN 2 0 0 0 30 "), std::string::npos);
    // bands, sweep and scan name it with the antenna.
    const std::string line = "soil of relative permittivity 30\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"bands", wet, "--bands", "40"},
          {"sweep", wet, "--from", "7", "--to", "7.2", "--points", "3", "--quiet", "--format", "text"},
          {"scan", wet, "--vary", "coax.length_m=10:12:1", "--mhz", "7.1", "--quiet"}}) {
        const CommandRun r = run_command(args);
        ASSERT_EQ(r.status, 0) << args[0] << ": " << r.err;
        EXPECT_NE(r.out.find(line), std::string::npos) << args[0] << ": " << r.out;
    }
    const CommandRun sweep = run_command({"sweep", wet, "--from", "7.1", "--to", "7.2", "--points", "2",
                                          "--format", "json", "--quiet"});
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    EXPECT_EQ(json::parse(sweep.out).at("points").at(0).at("dipole_r_in_ohm").get<double>(), result(on_wet, "dipole_r_in_ohm"));
    // Written back with the station.
    EXPECT_NE(run_command({"show", wet, "--format", "toml"}).out.find("relative_permittivity = 30.0\n"),
              std::string::npos);
}

TEST(SoilPermittivity, TheQuickModelIgnoresItOnceAndABadValueIsRefused) {
    Folder dir;
    const std::string wet = station(dir, "wet.toml", "relative_permittivity = 30.0\n", "model");
    const std::string plain = station(dir, "plain.toml", "", "model");
    const CommandRun quick = run_command({"bands", wet, "--bands", "40,20"});
    ASSERT_EQ(quick.status, 0) << quick.err;
    EXPECT_EQ(quick.err, "hfchain: " + std::string(kPermittivityIgnoredNote) + "\n");
    const auto body = [](const std::string& out) { return out.substr(out.find('\n')); };  // past the name
    EXPECT_EQ(body(quick.out), body(run_command({"bands", plain, "--bands", "40,20"}).out));
    EXPECT_EQ(run_command({"show", plain}).err, "");

    const struct {
        std::string value, says;
    } bad[] = {{"0.5", "ground.relative_permittivity = 0.5 is out of range (from 1 to 100)"},
               {"101.0", "ground.relative_permittivity = 101 is out of range (from 1 to 100)"},
               {"nan", "ground.relative_permittivity = nan is out of range (from 1 to 100)"},
               {"\"wet\"", "ground.relative_permittivity must be a number"}};
    for (const auto& b : bad) {
        const std::string file = station(dir, "bad.toml", "relative_permittivity = " + b.value + "\n");
        const CommandRun r = run_command({"show", file});
        EXPECT_EQ(r.status, 2) << b.value;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(b.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // Stations compared on NEC-2 stand on one soil.
    const std::string other = station(dir, "other.toml", "relative_permittivity = 5.0\n");
    const std::string nec_wet = station(dir, "nec-wet.toml", "relative_permittivity = 30.0\n");
    const CommandRun two = run_command({"bands", nec_wet, other, "--bands", "40"});
    EXPECT_EQ(two.status, 2);
    EXPECT_NE(two.err.find("relative_permittivity"), std::string::npos) << two.err;
}
