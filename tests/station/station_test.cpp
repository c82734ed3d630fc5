// Station files: what is written reads back bit for bit, and every kind of wrong file
// is refused with a message naming what is wrong.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "state/inputs.h"
#include "station/station.h"

namespace {

std::string preset_text(std::string_view name) { return station_toml(preset_station(name)); }

/// The G5RV station file with one line replaced (or removed, when `to` is empty).
std::string g5rv_with(const std::string& from, const std::string& to) {
    std::string text = preset_text("g5rv");
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    return text;
}

void expect_same_inputs(const SystemState& a, const SystemState& b) {
    for (const InputSpec& in : kInputs) {
        const double x = a.*in.member, y = b.*in.member;
        EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << in.file_key << ": " << x << " vs " << y;
    }
}

Station parsed(const std::string& text, std::vector<std::string>* warnings = nullptr) {
    std::vector<std::string> w;
    Station s = parse_station(text, "test.toml", w);
    if (warnings) *warnings = w;
    return s;
}

TEST(StationFile, PresetsRoundTripBitIdentical) {
    for (std::string_view name : kPresetNames) {
        const Station preset = preset_station(name);
        const std::string text = station_toml(preset);
        const Station back = parsed(text);
        expect_same_inputs(preset.inputs, back.inputs);
        EXPECT_EQ(station_toml(back), text) << name;
    }
}

// Values anywhere in each input's range, with full 53-bit mantissas, and a name that
// needs escaping.
TEST(StationFile, RandomStationsRoundTripBitIdentical) {
    std::mt19937_64 rng(20261224);
    for (int round = 0; round < 500; ++round) {
        Station st;
        st.name = round % 2 ? "Tom's \"backyard\" \\ dipole\t#" + std::to_string(round) : "";
        for (const InputSpec& in : kInputs) {
            const double high = in.upper ? *in.upper : in.lower * 1e6;
            const double u = std::uniform_real_distribution<double>(0, 1)(rng);
            st.inputs.*in.member = in.lower + (high - in.lower) * u * u * u;
        }
        const std::string text = station_toml(st);
        const Station back = parsed(text);
        EXPECT_EQ(back.name, st.name);
        expect_same_inputs(st.inputs, back.inputs);
        EXPECT_EQ(station_toml(back), text);
    }
}

TEST(StationFile, ExampleFileWithNameAndIntegers) {
    const Station st = parsed(
        "name = \"Home dipole\"\n"
        "[coax]\nlength_m = 10.62\nzo_ohm = 75\ninner_mm = 0.7\nvelocity = 0.665\n"
        "[balun]\nratio = 1\n"
        "[twinline]\nlength_m = 10.389\nzo_ohm = 450\nwire_mm = 1.3\nvelocity = 0.98\n"
        "[dipole]\nlength_m = 31.401\nheight_m = 10\nwire_mm = 1.63\n"
        "[ground]\nresistivity_ohm_m = 120\n[operating]\nfrequency_mhz = 14.15\n");
    EXPECT_EQ(st.name, "Home dipole");
    expect_same_inputs(st.inputs, preset_station("g5rv").inputs);
}

// A line of zero length is no line: the prompt's own limit stands in, as when typed.
TEST(StationFile, ZeroLineLengthTakesTheLengthLimit) {
    const Station st = parsed(g5rv_with("length_m = 10.62", "length_m = 0"));
    EXPECT_EQ(st.inputs.L3, input_spec(&SystemState::L3).lower);
    const Station twin = parsed(g5rv_with("length_m = 10.389", "length_m = 0.0"));
    EXPECT_EQ(twin.inputs.L2, input_spec(&SystemState::L2).lower);
}

TEST(StationFile, FrequencyAbove60IsKeptWithAWarning) {
    std::vector<std::string> warnings;
    const Station st = parsed(g5rv_with("frequency_mhz = 14.15", "frequency_mhz = 70.5"), &warnings);
    EXPECT_EQ(st.inputs.FREQ, 70.5);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("operating.frequency_mhz = 70.5 is above 60 MHz"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find("1 to 60 MHz"), std::string::npos) << warnings[0];
}

struct BadFile {
    const char* what;
    std::string text;
    const char* message;  ///< a part of the message that names the fault
};

TEST(StationFile, WrongFilesAreRefusedNamingTheFault) {
    const BadFile cases[] = {
        {"malformed", g5rv_with("zo_ohm = 75.0", "zo_ohm = = 75"), "test.toml:3:"},
        {"malformed string", "name = \"open\n", "test.toml:1:"},
        {"unknown key", g5rv_with("inner_mm", "iner_mm"),
         "test.toml:4:1: unknown key coax.iner_mm (keys of [coax]: length_m, zo_ohm, inner_mm, "
         "velocity, type)"},
        {"unknown table", g5rv_with("[balun]", "[baloon]"), "unknown table [baloon]"},
        {"unknown top-level key", "colour = 3\n" + preset_text("g5rv"), "test.toml:1:1: unknown key colour"},
        {"missing input", g5rv_with("wire_mm = 1.63\n", ""), "test.toml: missing dipole.wire_mm"},
        {"empty file", "", "test.toml: missing coax.length_m"},
        {"not a number", g5rv_with("ratio = 1.0", "ratio = \"4\""), "balun.ratio must be a number"},
        {"boolean", g5rv_with("ratio = 1.0", "ratio = true"), "balun.ratio must be a number"},
        {"name not text", "name = 5\n" + preset_text("g5rv"), "name must be a string"},
        {"below range", g5rv_with("velocity = 0.665", "velocity = 0.1"),
         "coax.velocity = 0.1 is out of range (from 0.2 to 1)"},
        {"above range", g5rv_with("height_m = 10.0", "height_m = 1000.5"),
         "dipole.height_m = 1000.5 is out of range (from 0.1 to 1000 m)"},
        {"no upper limit", g5rv_with("zo_ohm = 450.0", "zo_ohm = 39"),
         "twinline.zo_ohm = 39 is out of range (at least 40 ohm)"},
        {"negative line", g5rv_with("length_m = 10.62", "length_m = -1"),
         "coax.length_m = -1 is out of range (at least 0.0001 m)"},
        {"balun below 1", g5rv_with("ratio = 1.0", "ratio = 0.5"), "balun.ratio = 0.5 is out of range"},
        {"frequency below 1", g5rv_with("frequency_mhz = 14.15", "frequency_mhz = 0.9"),
         "operating.frequency_mhz = 0.9 is out of range (from 1 to 60 MHz)"},
        {"not finite", g5rv_with("length_m = 31.401", "length_m = inf"),
         "dipole.length_m = inf is not a finite number"},
        {"nan", g5rv_with("resistivity_ohm_m = 120.0", "resistivity_ohm_m = nan"),
         "ground.resistivity_ohm_m = nan is not a finite number"},
        {"input as a table", g5rv_with("[ground]\nresistivity_ohm_m = 120.0\n",
                                       "[ground.resistivity_ohm_m]\n"),
         "ground.resistivity_ohm_m must be a number"},
    };
    for (const BadFile& c : cases) {
        try {
            parsed(c.text);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const StationError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

TEST(StationFile, UnreadableFileIsAFileError) {
    std::vector<std::string> warnings;
    EXPECT_THROW(read_station_file("/nonexistent/station.toml", warnings), FileError);
    try {
        read_station_file("/", warnings);
        ADD_FAILURE() << "a folder read as a station";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("/: cannot read: Is a directory"), std::string::npos)
            << e.what();
    }
}

TEST(StationFile, EndlessInputIsRefusedNotReadForever) {
    std::vector<std::string> warnings;
    try {
        read_station_file("/dev/zero", warnings);
        ADD_FAILURE() << "/dev/zero read as a station";
    } catch (const StationError& e) {
        EXPECT_STREQ(e.what(), "/dev/zero: not a station file: larger than 1 MiB");
    }
}

TEST(StationFile, UnknownPresetNamesTheKnownOnes) {
    try {
        preset_station("g5");
        ADD_FAILURE();
    } catch (const StationError& e) {
        EXPECT_STREQ(e.what(), "unknown preset 'g5' (presets: g5rv, 160m, remote-tuner, choke-dipole, g5rv-4to1)");
    }
}

}  // namespace
