// The cable library on the command line: `cables`, a line's type in a station file,
// --line-loss datasheet and --power, each through run_cli as a user would call it.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "command_run.h"
#include "station/cables.h"
#include "station/station.h"

namespace {

namespace fs = std::filesystem;

nlohmann::json json_of(const CommandRun& r) {
    EXPECT_EQ(r.status, 0) << r.err;
    return nlohmann::json::parse(r.out);
}

/// A station file: the G5RV preset with its coax table's keys replaced by `coax`.
class TypedStation : public CommandFolder {
protected:
    std::string g5rv_with_coax(const std::string& coax, const std::string& tail = "",
                               const std::string& name = "station.toml") {
        std::string text = station_toml(preset_station("g5rv"));
        const auto from = text.find("zo_ohm = 75.0"), to = text.find("[balun]");
        text.replace(from, to - from, coax + "\n\n");
        const fs::path p = dir_ / name;
        std::ofstream(p) << text << tail;
        return p.string();
    }
};

TEST(CablesCommand, EveryFormatListsEveryEntryWithItsSource) {
    const nlohmann::json list = json_of(run_command({"cables", "--format", "json"}));
    ASSERT_EQ(list.size(), kCables.size());
    std::size_t points = 0;
    for (std::size_t i = 0; i < kCables.size(); ++i) {
        EXPECT_EQ(list[i]["type"], kCables[i].name);
        EXPECT_EQ(list[i]["source"], kCables[i].source);
        EXPECT_EQ(list[i]["loss"].size(), kCables[i].loss.size());
        EXPECT_EQ(list[i]["conductor_mm"].is_null(), !kCables[i].conductor_mm);
        EXPECT_EQ(list[i]["spacing_mm"].is_null(), !kCables[i].spacing_mm);
        points += std::max<std::size_t>(1, kCables[i].loss.size());  // a record even with no figure
    }
    const CommandRun csv = run_command({"cables", "--format", "csv"});
    ASSERT_EQ(csv.status, 0);
    std::size_t records = 0;
    for (std::size_t at = 0; (at = csv.out.find("\r\n", at)) != std::string::npos; at += 2) ++records;
    EXPECT_EQ(records, 1 + points);  // the header and one record per published figure, or one for none
    const CommandRun text = run_command({"cables"});
    for (const Cable& c : kCables) EXPECT_NE(text.out.find(c.source), std::string::npos) << c.name;
    EXPECT_EQ(run_command({"cables", "--format", "toml"}).status, 2);
}

TEST_F(TypedStation, TypeFillsTheLineAndShowWritesItBack) {
    const std::string file = g5rv_with_coax("type = \"RG-213\"\nvelocity = 0.7");
    const nlohmann::json doc = json_of(run_command({"show", file, "--format", "json"}));
    EXPECT_EQ(doc["inputs"]["coax"]["zo_ohm"], 50.0);
    EXPECT_EQ(doc["inputs"]["coax"]["inner_mm"], *find_cable("RG-213")->conductor_mm);
    EXPECT_EQ(doc["inputs"]["coax"]["velocity"], 0.7);  // explicit keys win
    // Nothing changed: the file itself, its type's figures left to the type.
    const CommandRun toml = run_command({"show", file, "--format", "toml"});
    EXPECT_EQ(toml.out, (std::ostringstream() << std::ifstream(file).rdbuf()).str());
}

TEST_F(TypedStation, UnknownTypeNamesTheKnownOnesWithStatus2) {
    const CommandRun r = run_command({"show", g5rv_with_coax("type = \"RG-8U\""), "--format", "json"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("coax.type \"RG-8U\" is not in the cable library (known: RG-58, RG-8X, "
                         "RG-213, Belden-9913, LMR-400, RG-59, RG-6, RG-11)"),
              std::string::npos)
        << r.err;
}

// A named cable means its datasheet by default; --line-loss model gives the conductor
// model's figures, the same as the line given by its numbers alone.
TEST_F(TypedStation, ATypedLineFollowsItsDatasheetByDefaultAndTheModelWhenAsked) {
    const std::string file = g5rv_with_coax("type = \"RG-213\"");
    const nlohmann::json model =
        json_of(run_command({"show", file, "--format", "json", "--line-loss", "model"}));
    const nlohmann::json sheet = json_of(run_command({"show", file, "--format", "json"}));
    EXPECT_EQ(json_of(run_command({"show", file, "--format", "json", "--line-loss", "datasheet"})), sheet);
    const Cable& rg213 = *find_cable("RG-213");
    const std::string numbers = g5rv_with_coax(
        "zo_ohm = 50.0\nvelocity = " + nlohmann::json(*rg213.velocity).dump() + "\ninner_mm = " +
        nlohmann::json(*rg213.conductor_mm).dump(), "", "numbers.toml");
    EXPECT_EQ(model["results"], json_of(run_command({"show", numbers, "--format", "json"}))["results"])
        << "the model's figures, as for the line given by its numbers";
    const double published = datasheet_loss(find_cable("RG-213")->loss, 14.15).db_per_100m * 0.3;
    EXPECT_EQ(model["line_loss"]["coax_loss_source"], "model");
    EXPECT_EQ(sheet["line_loss"]["coax_loss_source"], "datasheet");
    EXPECT_EQ(sheet["line_loss"]["twinline_loss_source"], "model");  // no type: the model
    EXPECT_NEAR(sheet["results"]["coax_db_per_30m"].get<double>(), published, 1e-4 * published);
    EXPECT_EQ(sheet["line_loss"]["coax_datasheet_db_per_30m"], model["line_loss"]["coax_datasheet_db_per_30m"]);
    EXPECT_EQ(sheet["line_loss"]["coax_model_db_per_30m"], model["results"]["coax_db_per_30m"]);
    EXPECT_LT(sheet["results"]["coax_eff_pct"].get<double>(), model["results"]["coax_eff_pct"].get<double>());
    EXPECT_EQ(sheet["results"]["twinline_eff_pct"], model["results"]["twinline_eff_pct"]);
    const CommandRun text = run_command({"show", file});
    EXPECT_NE(text.out.find("datasheet RG-213"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("the chain uses the datasheet"), std::string::npos);
    EXPECT_EQ(run_command({"show", file, "--line-loss", "model"}).out.find("the chain uses the datasheet"),
              std::string::npos);

    const CommandRun untyped = run_command({"show", "--preset", "g5rv", "--line-loss", "datasheet"});
    EXPECT_EQ(untyped.status, 2);
    EXPECT_NE(untyped.err.find("--line-loss datasheet needs a line type"), std::string::npos) << untyped.err;
}

TEST(PowerOption, WattsScaleTheFlowAndBadValuesAreRefused) {
    const nlohmann::json w100 = json_of(run_command({"show", "--preset", "160m", "--format", "json"}));
    const nlohmann::json w400 =
        json_of(run_command({"show", "--preset", "160m", "--format", "json", "--power", "400"}));
    EXPECT_EQ(w100["power"]["transmitter_w"], 100.0);
    EXPECT_NEAR(w400["power"]["radiated_w"].get<double>(), 4 * w100["power"]["radiated_w"].get<double>(), 1e-9);
    EXPECT_NEAR(w400["power"]["coax_v_max_v"].get<double>(), 2 * w100["power"]["coax_v_max_v"].get<double>(), 1e-9);
    EXPECT_EQ(w100["tuner"]["tuner_coil_q"], 220.0);
    EXPECT_TRUE(w100["tuner"]["tuner_limits"].is_null());  // no [tuner] limits to check
    for (const char* bad : {"0", "-5", "lots", "inf"}) {
        const CommandRun r = run_command({"show", "--preset", "160m", "--power", bad});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--power"), std::string::npos) << r.err;
    }
}

TEST_F(TypedStation, TunerTableSetsTheQAndItsLimitsAreReported) {
    const std::string file = g5rv_with_coax("zo_ohm = 75.0\ninner_mm = 0.7\nvelocity = 0.665",
                                            "\n[tuner]\ncoil_q = 110\ninductor_uh_max = 0.1\n");
    const nlohmann::json doc = json_of(run_command({"show", file, "--format", "json"}));
    EXPECT_EQ(doc["tuner"]["tuner_coil_q"], 110.0);
    const std::string limits = doc["tuner"]["tuner_limits"].get<std::string>();
    EXPECT_NE(limits.find("coil"), std::string::npos) << limits;
    EXPECT_NE(limits.find("above 0.1 uH"), std::string::npos) << limits;
    const nlohmann::json screen = json_of(run_command({"show", "--preset", "g5rv", "--format", "json"}));
    EXPECT_LT(doc["results"]["tuner_eff_pct"].get<double>(), screen["results"]["tuner_eff_pct"].get<double>());
}

TEST_F(TypedStation, ScanRanksWithTheStationsOwnCoilQAsShowComputesIt) {
    const std::string file = g5rv_with_coax("zo_ohm = 75.0\ninner_mm = 0.7\nvelocity = 0.665",
                                            "\n[tuner]\ncoil_q = 60\n");
    const nlohmann::json scan = json_of(
        run_command({"scan", file, "--vary", "coax.length_m=10:12:2", "--mhz", "3.6", "--format", "json"}));
    for (const nlohmann::json& r : scan["results"]) {
        const std::string length = nlohmann::json(r["values"]["coax.length_m"].get<double>()).dump();
        const nlohmann::json show = json_of(
            run_command({"show", file, "--set", "coax.length_m=" + length, "--mhz", "3.6", "--format", "json"}));
        EXPECT_EQ(r["eff_pct"][0], show["results"]["overall_eff_pct"]) << length;
    }
}

// bands and sweep carry the same report as show at each frequency, flag each point
// that breaks the tuner's limits, naming which, and state the coil Q used.
TEST_F(TypedStation, BandsAndSweepFlagTheTunersLimitsAndStateItsQ) {
    const std::string file = g5rv_with_coax("type = \"RG-213\"",
                                            "\n[tuner]\ncoil_q = 150\ninductor_uh_max = 2.0\n");
    const nlohmann::json bands = json_of(run_command({"bands", file, "--bands", "80,20", "--format", "json",
                                              "--line-loss", "datasheet", "--power", "400"}));
    int flagged = 0;
    for (const nlohmann::json& row : bands["rows"]) {
        const std::string mhz = nlohmann::json(row["mhz"].get<double>()).dump();
        const nlohmann::json show = json_of(run_command({"show", file, "--mhz", mhz, "--format", "json",
                                                 "--line-loss", "datasheet", "--power", "400"}));
        EXPECT_EQ(row["power"], show["power"]) << mhz;
        EXPECT_EQ(row["tuner"], show["tuner"]) << mhz;
        // RG-213 is tabulated from 10 MHz: 80 m is extrapolated, 20 m interpolated.
        EXPECT_EQ(row["line_loss"]["coax_loss_source"],
                  row["mhz"].get<double>() < 10 ? "datasheet, extrapolated" : "datasheet");
        const double uh = row["results"]["tuner_series_uh"].is_number()
                              ? row["results"]["tuner_series_uh"].get<double>()
                              : 0;
        const std::string limits = row["tuner"]["tuner_limits"].get<std::string>();
        EXPECT_EQ(limits != "ok", uh > 2.0 || row["results"]["tuner_shunt_uh"].is_number()) << limits;
        if (uh > 2.0) {
            EXPECT_NE(limits.find("series coil"), std::string::npos) << limits;
            ++flagged;
        }
    }
    EXPECT_GT(flagged, 0);  // 80 m needs more than 2 uH in series
    const CommandRun text = run_command({"bands", file, "--bands", "80"});
    EXPECT_NE(text.out.find("Coils of Q 150; line loss from the datasheet of RG-213 on the coax"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("Outside the tuner's limits:\n  80m 3.750 MHz: series coil"), std::string::npos)
        << text.out;

    // A comparison states each station's coil Q, limits and line-loss sources.
    const nlohmann::json compared =
        json_of(run_command({"bands", file, "--preset", "g5rv", "--bands", "80", "--format", "json"}));
    const nlohmann::json& first = compared["rows"][1]["stations"][0];
    EXPECT_EQ(first["tuner_coil_q"], 150.0);
    EXPECT_NE(first["tuner_limits"].get<std::string>().find("series coil"), std::string::npos);
    EXPECT_EQ(first["coax_loss_source"], "datasheet, extrapolated");  // typed: the datasheet by default
    EXPECT_EQ(compared["rows"][1]["stations"][1]["coax_loss_source"], "model");
    EXPECT_EQ(compared["rows"][1]["stations"][1]["tuner_coil_q"], 220.0);
    EXPECT_TRUE(compared["rows"][1]["stations"][1]["tuner_limits"].is_null());
    // With the datasheet asked for, the typed station follows it; the preset keeps the model.
    const nlohmann::json mixed = json_of(run_command({"bands", file, "--preset", "g5rv", "--bands", "20",
                                              "--format", "json", "--line-loss", "datasheet"}));
    EXPECT_EQ(mixed["rows"][0]["stations"][0]["coax_loss_source"], "datasheet");
    EXPECT_EQ(mixed["rows"][0]["stations"][1]["coax_loss_source"], "model");
    EXPECT_EQ(run_command({"bands", "--preset", "g5rv", "--line-loss", "datasheet"}).status, 2);

    const CommandRun sweep = run_command({"sweep", file, "--from", "3.7", "--to", "3.8", "--points", "3", "--format",
                              "text", "--line-loss", "datasheet"});
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    EXPECT_NE(sweep.out.find("Coils of Q 150; 100 W at the transmitter"), std::string::npos) << sweep.out;
    EXPECT_NE(sweep.out.find("line loss from the datasheet of RG-213 on the coax"), std::string::npos);
    EXPECT_NE(sweep.out.find("series coil"), std::string::npos);
    const CommandRun csv = run_command({"sweep", file, "--from", "3.5", "--to", "3.6", "--points", "3"});
    EXPECT_NE(csv.out.find(",radiated_w,"), std::string::npos);
    EXPECT_NE(csv.out.find(",tuner_limits,"), std::string::npos);
}

}  // namespace

namespace {

class SetType : public CommandFolder {};

// `--set coax.type=` means what `type =` in the file means, and explicit keys (the
// file's or another --set's, in either order) win over the type's figures.
TEST_F(SetType, SetTypeIsTheFilesTypeAndExplicitKeysWin) {
    std::string g5rv = station_toml(preset_station("g5rv"));
    const auto from = g5rv.find("zo_ohm = 75.0"), to = g5rv.find("[balun]");
    const std::string rg213 = write("rg213.toml", std::string(g5rv).replace(from, to - from,
                                                                          "type = \"RG-213\"\nvelocity = 0.7\n\n"));
    const std::string rg58 = write("rg58.toml", std::string(g5rv).replace(from, to - from,
                                                                        "type = \"RG-58\"\nvelocity = 0.7\n\n"));
    const CommandRun by_file = run_command({"show", rg58, "--format", "json"});
    const CommandRun by_set = run_command({"show", rg213, "--set", "coax.type=RG-58", "--format", "json"});
    ASSERT_EQ(by_set.status, 0) << by_set.err;
    EXPECT_EQ(by_set.out, by_file.out);
    EXPECT_EQ(json_of(by_set)["inputs"]["coax"]["velocity"], 0.7);  // the file's key wins
    for (const auto& order : {std::vector<std::string>{"coax.zo_ohm=52", "coax.type=RG-58"},
                              std::vector<std::string>{"coax.type=RG-58", "coax.zo_ohm=52"}}) {
        const nlohmann::json doc = json_of(run_command(
            {"show", rg213, "--set", order[0], "--set", order[1], "--format", "json"}));
        EXPECT_EQ(doc["inputs"]["coax"]["zo_ohm"], 52.0) << order[0];
        EXPECT_EQ(doc["inputs"]["coax"]["inner_mm"], *find_cable("RG-58")->conductor_mm) << order[0];
    }
    // Twin line the same way, on the preset, whose values are nobody's explicit choice.
    const nlohmann::json twin = json_of(
        run_command({"show", "--preset", "g5rv", "--set", "twinline.type=Wireman-553", "--format", "json"}));
    EXPECT_EQ(twin["inputs"]["twinline"]["zo_ohm"], 395.0);
    // Written as a file, only the type's text changes.
    const CommandRun toml = run_command({"show", rg213, "--set", "coax.type=RG-58", "--format", "toml"});
    EXPECT_EQ(toml.out, read(rg58));
}

TEST_F(SetType, WrongTypesAreRefusedNamingTheOption) {
    const std::string g5rv = write("g5rv.toml", station_toml(preset_station("g5rv")));
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"show", g5rv, "--set", "coax.type=RG-8U"},
         "hfchain: --set coax.type=RG-8U: coax.type \"RG-8U\" is not in the cable library (known: RG-58"},
        {{"show", g5rv, "--set", "coax.type=Wireman-553"},
         "coax.type \"Wireman-553\" is a balanced line, not for [coax]"},
        {{"show", "--preset", "g5rv", "--set", "coax.type=LMR-400"},
         "--set coax.type=LMR-400: missing coax.velocity (LMR-400 has no published velocity factor)"},
        {{"show", g5rv, "--set", "dipole.type=RG-58"}, "--set: unknown key dipole.type"},
    };
    for (const Case& c : cases) {
        const CommandRun r = run_command(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // With the velocity given, LMR-400 needs nothing the datasheet lacks but its inner.
    const CommandRun lmr = run_command({"show", "--preset", "g5rv", "--set", "coax.type=LMR-400",
                                        "--set", "coax.velocity=0.85", "--set", "coax.inner_mm=2.7"});
    EXPECT_EQ(lmr.status, 0) << lmr.err;
}

}  // namespace

namespace {

class OpenWire : public CommandFolder {
protected:
    std::string doublet(const std::string& name, const std::string& twinline) {
        return write(name, "[coax]\nlength_m = 10.62\nzo_ohm = 50.0\ninner_mm = 2.159\nvelocity = 0.66\n"
                           "[balun]\nratio = 4.0\n[twinline]\nlength_m = 15.0\n" + twinline + "\n" +
                           "[dipole]\nlength_m = 40.0\nheight_m = 12.0\nwire_mm = 2.0\n"
                           "[ground]\nresistivity_ohm_m = 120.0\n[operating]\nfrequency_mhz = 7.1\n");
    }
};

// The 600-ohm open wire by its type (wire and spacing) is the same line as by its Zo,
// its velocity factor's share included: 120 x 0.97 x acosh(150 / 2).
TEST_F(OpenWire, TheLineByItsGeometryGivesTheChainOfTheLineByItsZo) {
    const std::string by_type = doublet("type.toml", "type = \"Open-wire-600\"\nvelocity = 0.97");
    const std::string zo = nlohmann::json(120 * 0.97 * std::acosh(150.0 / 2.0)).dump();
    const std::string by_zo = doublet("zo.toml", "zo_ohm = " + zo + "\nwire_mm = 2.0\nvelocity = 0.97");
    for (const char* bands : {"80,40,20", "160,10"}) {
        const nlohmann::json a = json_of(run_command({"bands", by_type, "--bands", bands, "--format", "json"}));
        const nlohmann::json b = json_of(run_command({"bands", by_zo, "--bands", bands, "--format", "json"}));
        ASSERT_EQ(a["rows"].size(), b["rows"].size());
        for (std::size_t i = 0; i < a["rows"].size(); ++i) {
            EXPECT_EQ(a["rows"][i]["results"], b["rows"][i]["results"]) << bands << " row " << i;
            // No published attenuation: the model's loss, and said so.
            EXPECT_EQ(a["rows"][i]["line_loss"]["twinline_loss_source"], "model");
        }
    }
    // The same by --set, and a spacing beside an explicit Zo is refused there too.
    const std::string wire_only = doublet("wire.toml", "wire_mm = 2.0\nvelocity = 0.97\nzo_ohm = 300.0");
    const CommandRun both = run_command({"show", wire_only, "--set", "twinline.spacing_mm=150"});
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("--set: twinline.spacing_mm and twinline.zo_ohm are both given"), std::string::npos)
        << both.err;
    const nlohmann::json preset = json_of(run_command(
        {"show", "--preset", "g5rv", "--set", "twinline.spacing_mm=150", "--set", "twinline.wire_mm=2",
         "--format", "json"}));
    EXPECT_NEAR(preset["inputs"]["twinline"]["zo_ohm"].get<double>(), 120 * 0.98 * std::acosh(75.0), 1e-9);
}

}  // namespace
