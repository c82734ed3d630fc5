// A published line loss below the loss of the line's own conductors cannot be true:
// the chain uses that floor, says so once naming the datasheet, and the cable listing
// marks such figures; a figure above the floor is used as before.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/cli/command_run.h"

using json = nlohmann::json;

namespace {

CommandRun show_json(const std::string& twin_type, const std::string& mhz, const std::string& loss = "auto") {
    return run_command({"show", "--preset", "g5rv", "--antenna", "model", "--set", "twinline.type=" + twin_type,
                        "--set", "twinline.velocity=0.91", "--mhz", mhz, "--line-loss", loss, "--format", "json"});
}

std::size_t lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

TEST(LineFloor, TheWindow450FigureGivesWayToItsConductorsAndTheWarningNamesIt) {
    const CommandRun floored = show_json("Window-450", "7");
    ASSERT_EQ(floored.status, 0) << floored.err;
    EXPECT_EQ(floored.err,
              "hfchain: warning: the twin line's Window-450 datasheet gives 0.0719 dB per 30 m at 7 MHz, below the "
              "0.139 dB its own 1.024 mm wires at 405 ohms lose by skin effect alone: the chain uses that floor "
              "wherever the datasheet is below it\n");
    const json doc = json::parse(floored.out);
    const json& loss = doc.at("line_loss");
    EXPECT_EQ(loss.at("twinline_loss_source"), "conductor floor");
    EXPECT_NEAR(loss.at("twinline_datasheet_db_per_30m").get<double>(), 0.072, 0.0005);
    EXPECT_NEAR(loss.at("twinline_model_db_per_30m").get<double>(), 0.138, 0.001);
    // The chain is the conductor-only model's, every result to the last digit.
    const CommandRun model = show_json("Window-450", "7", "model");
    ASSERT_EQ(model.status, 0) << model.err;
    EXPECT_EQ(model.err, "");
    EXPECT_EQ(doc.at("results"), json::parse(model.out).at("results"));
    EXPECT_EQ(doc.at("results").at("twinline_db_per_30m"), loss.at("twinline_model_db_per_30m"));

    // One warning for a whole band table, which says where the loss came from.
    const CommandRun bands = run_command({"bands", "--preset", "g5rv", "--antenna", "model", "--set",
                                          "twinline.type=Window-450", "--set", "twinline.velocity=0.91"});
    ASSERT_EQ(bands.status, 0) << bands.err;
    EXPECT_EQ(lines(bands.err), 1u) << bands.err;
    EXPECT_NE(bands.err.find("Window-450 datasheet gives"), std::string::npos) << bands.err;
    EXPECT_NE(bands.out.find("the model (the datasheet of Window-450 is below its conductors' loss) on the twin line"),
              std::string::npos)
        << bands.out;
    const CommandRun text = run_command({"show", "--preset", "g5rv", "--antenna", "model", "--set",
                                         "twinline.type=Window-450", "--set", "twinline.velocity=0.91"});
    EXPECT_NE(text.out.find("the chain uses the model: the datasheet is below its conductors' own loss"),
              std::string::npos)
        << text.out;
}

TEST(LineFloor, AFigureAboveTheFloorIsUsedAsBefore) {
    for (const std::string type : {"Wireman-553"}) {
        const CommandRun r = show_json(type, "7");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "") << type;
        const json doc = json::parse(r.out);
        const json& loss = doc.at("line_loss");
        EXPECT_EQ(loss.at("twinline_loss_source"), "datasheet, extrapolated") << type;
        const double sheet = loss.at("twinline_datasheet_db_per_30m").get<double>();
        EXPECT_GT(sheet, loss.at("twinline_model_db_per_30m").get<double>()) << type;
        EXPECT_NEAR(doc.at("results").at("twinline_db_per_30m").get<double>(), sheet, sheet * 1e-4) << type;
    }
    const CommandRun coax = run_command({"show", "--preset", "g5rv", "--antenna", "model", "--set",
                                         "coax.type=RG-213", "--mhz", "7", "--format", "json"});
    ASSERT_EQ(coax.status, 0) << coax.err;
    EXPECT_EQ(coax.err, "");
    EXPECT_EQ(json::parse(coax.out).at("line_loss").at("coax_loss_source"), "datasheet, extrapolated");
}

TEST(LineFloor, TheCableListingMarksFiguresBelowTheFloor) {
    const CommandRun r = run_command({"cables", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> below;
    for (const json& cable : json::parse(r.out))
        for (const json& point : cable.at("loss")) {
            if (point.at("below_conductor_floor") == true) below.push_back(cable.at("type").get<std::string>());
            if (point.at("below_conductor_floor").is_boolean()) {
                EXPECT_EQ(point.at("below_conductor_floor").get<bool>(),
                          point.at("db_per_100m").get<double>() < point.at("conductor_floor_db_per_100m").get<double>());
            }
        }
    EXPECT_EQ(below, (std::vector<std::string>{"Window-450", "Window-450"}));
    const std::string text = run_command({"cables"}).out;
    EXPECT_NE(text.find("0.479 at 28 MHz (below its conductors' 0.924)"), std::string::npos) << text;
}
