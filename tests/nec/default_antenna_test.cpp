// The antenna a station stands on when nobody says: NEC-2's where nec2c is installed,
// the quick model's (with one note saying so) where it is not.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/antenna_option.h"
#include "tests/nec/nec_support.h"

using nec_test::Folder;
using nec_test::ScopedEnv;
using json = nlohmann::json;

namespace {

/// A preset's station file with its [antenna] table taken out: a file that says nothing.
std::string silent_station(const Folder& dir, const std::string& name = "silent.toml",
                           const std::string& dipole_extra = "") {
    std::string text = run_command({"show", "--preset", "g5rv", "--format", "toml"}).out;
    text.erase(text.find("\n[antenna]\n"));
    text.replace(text.find("[dipole]\n"), 9, "[dipole]\n" + dipole_extra);
    return dir.write(name, text);
}

const std::string kNote = "hfchain: " + std::string(kQuickModelNote) + "\n";

}  // namespace

TEST(DefaultAntenna, StationsFrom160To10MetresAreOnNecWithNec2cAndOnTheModelWithTheNoteWithout) {
    // Half-wave dipoles 0.1 to 1 wavelength up over soils of 10 to 3000 ohm.m.
    const struct {
        double mhz, wavelengths_up, soil_ohm_m;
    } stations[] = {{1.9, 0.1, 10},   {3.7, 0.25, 100},  {7.1, 0.5, 3000},
                    {14.2, 1.0, 1000}, {21.2, 0.35, 30}, {28.5, 0.75, 300}};
    Folder dir;
    Folder empty;
    const std::string file = silent_station(dir);
    for (const auto& s : stations) {
        const double lambda = 299.792458 / s.mhz;
        const std::vector<std::string> args = {
            "show", file, "--format", "json", "--mhz", std::to_string(s.mhz),
            "--set", "dipole.length_m=" + std::to_string(0.48 * lambda),
            "--set", "dipole.height_m=" + std::to_string(s.wavelengths_up * lambda),
            "--set", "ground.resistivity_ohm_m=" + std::to_string(s.soil_ohm_m)};
        const std::string what = std::to_string(s.mhz) + " MHz";
        const auto with = [&](const std::string& antenna) {
            std::vector<std::string> a = args;
            a.insert(a.end(), {"--antenna", antenna});
            return run_command(a);
        };
        const CommandRun on_nec = run_command(args);
        ASSERT_EQ(on_nec.status, 0) << what << ": " << on_nec.err;
        EXPECT_EQ(on_nec.err, "") << what;
        EXPECT_EQ(json::parse(on_nec.out).at("antenna_model"), "nec") << what;
        EXPECT_EQ(on_nec.out, with("nec").out) << what;
        EXPECT_EQ(on_nec.out, with("auto").out) << what;
        EXPECT_NE(on_nec.out, with("model").out) << what;
        {
            ScopedEnv path("PATH", empty.path());
            const CommandRun quick = run_command(args);
            ASSERT_EQ(quick.status, 0) << what << ": " << quick.err;
            EXPECT_EQ(quick.err, kNote) << what;
            EXPECT_EQ(json::parse(quick.out).at("antenna_model"), "model") << what;
            EXPECT_EQ(quick.out, with("model").out) << what;
            // Asked for by name, NEC-2 is still needed: status 1 naming how to install it.
            const CommandRun nec = with("nec");
            EXPECT_EQ(nec.status, 1) << what;
            EXPECT_NE(nec.err.find("apt-get install nec2c"), std::string::npos) << nec.err;
        }
    }
}

TEST(DefaultAntenna, TheFileAndTheOptionChooseAndAnotherShapeWithoutNec2cNamesTheInstall) {
    Folder dir;
    Folder empty;
    const std::string file = silent_station(dir);
    const auto model_of = [](const CommandRun& r) { return json::parse(r.out).at("antenna_model"); };
    // The presets say "model": the screen's installations on the screen's model.
    EXPECT_EQ(model_of(run_command({"show", "--preset", "g5rv", "--format", "json"})), "model");
    EXPECT_EQ(model_of(run_command({"show", "--preset", "g5rv", "--format", "json", "--antenna", "auto"})), "nec");
    std::string text = nec_test::read_text(file) + "\n[antenna]\nmodel = \"auto\"\n";
    const std::string said_auto = dir.write("auto.toml", text);
    EXPECT_EQ(model_of(run_command({"show", said_auto, "--format", "json"})), "nec");
    EXPECT_NE(run_command({"show", said_auto, "--format", "toml"}).out.find("[antenna]\nmodel = \"auto\"\n"),
              std::string::npos);
    const CommandRun bands = run_command({"bands", file, "--bands", "40"});
    ASSERT_EQ(bands.status, 0) << bands.err;
    EXPECT_NE(bands.out.find("Antenna model: NEC-2"), std::string::npos) << bands.out;

    const std::string v = silent_station(dir, "inverted-v.toml", "shape = \"inverted-v\"\napex_angle_deg = 120.0\n");
    EXPECT_EQ(model_of(run_command({"show", v, "--format", "json"})), "nec");
    ScopedEnv path("PATH", empty.path());
    const CommandRun refused = run_command({"show", v});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "hfchain: " + v + " is an inverted V: our dipole model computes only the flat, "
                           "centre-fed dipole; NEC-2 computes it: install nec2c (sudo apt-get install nec2c)\n");
    // Compared stations agree on one antenna: one note for them all.
    const CommandRun two = run_command({"bands", file, said_auto, "--bands", "40"});
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(two.err, kNote);
}

TEST(DefaultAntenna, TheRunLimitNamesTheQuickModelAsTheWayOut) {
    Folder bin;
    Folder dir;
    const std::string log = bin / "log";
    bin.script("nec2c", "echo run >> '" + log + "'\nexit 1\n");
    const std::string file = silent_station(dir);
    ScopedEnv path("PATH", bin.path() + ":/usr/bin:/bin");
    const CommandRun r = run_command({"scan", file, "--vary", "dipole.length_m=20:30.0005:0.001", "--mhz", "7.1",
                                      "--quiet"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("more than 10000; add --force to run them, or give --antenna model for the quick model"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(log));
}
