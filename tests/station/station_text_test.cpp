// A station written back into its own file changes only the text of what changed.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "station/cables.h"
#include "station/station.h"

namespace {

// A station as its owner wrote it: comments, blank lines, odd spacing, an integer, a
// line of zero length, the keys in an order of the owner's own.
const std::string kOwnFile = R"(# My back garden doublet
name = "Back garden"   # shown in the reports

[coax]
type = "RG-213"        # zo, velocity and inner from the library
length_m   =   20.0    # shack to the balun

[balun]
ratio = 1

[twinline]
  # ladder line up to the feed point
  velocity = 0.9
  length_m = 0
  zo_ohm = 450.0
  wire_mm = 1.3

[dipole]
height_m = 10.0
length_m = 31.401
wire_mm = 1.63

[ground]
resistivity_ohm_m = 120.0

[operating]
frequency_mhz = 14.15
)";

Station parsed(const std::string& text) {
    std::vector<std::string> warnings;
    return parse_station(text, "own.toml", warnings);
}

/// `text` with `from` replaced by `to` once; the test fails when `from` is not there.
std::string with(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

void set(Station& st, double SystemState::*member, double value) {
    st.inputs.*member = value;
    for (std::size_t i = 0; i < kInputs.size(); ++i)
        if (kInputs[i].member == member) st.origin[i] = InputOrigin::set;
}

TEST(StationFileText, OnlyTheChangedValuesTextChanges) {
    struct Case {
        const char* what;
        std::string file;
        std::function<void(Station&)> change;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"nothing changed", kOwnFile, [](Station&) {}, kOwnFile},
        {"a stepped length, its comment and spacing kept", kOwnFile,
         [](Station& st) {
             double l = 20.0;
             for (int i = 0; i < 5; ++i) l += 0.01;  // 20.050000000000008 by the sweep key
             set(st, &SystemState::L3, l);
         },
         with(kOwnFile, "length_m   =   20.0    #", "length_m   =   20.05    #")},
        {"an integer that stays whole stays an integer", kOwnFile,
         [](Station& st) { set(st, &SystemState::ZR, 4); }, with(kOwnFile, "ratio = 1\n", "ratio = 4\n")},
        {"an integer that takes a fraction", kOwnFile,
         [](Station& st) { set(st, &SystemState::ZR, 1.5); },
         with(kOwnFile, "ratio = 1\n", "ratio = 1.5\n")},
        {"a zero length stays 0 while another value changes", kOwnFile,
         [](Station& st) { set(st, &SystemState::FREQ, 7.1); },
         with(kOwnFile, "frequency_mhz = 14.15", "frequency_mhz = 7.1")},
        {"a type's figure the user changes joins its table, indented as its last key", kOwnFile,
         [](Station& st) { set(st, &SystemState::ZO3, 52); },
         with(kOwnFile, "shack to the balun\n", "shack to the balun\nzo_ohm = 52.0\n")},
        {"a new type replaces the old one's text, its figures left to it", kOwnFile,
         [](Station& st) { set_line_type(st, "coax", "RG-58", "test"); },
         with(kOwnFile, "type = \"RG-213\"", "type = \"RG-58\"")},
        {"inside an inline table",
         with(kOwnFile, "[coax]\ntype = \"RG-213\"        # zo, velocity and inner from the library\n"
                        "length_m   =   20.0    # shack to the balun\n",
              "coax = { type = 'RG-213', length_m = 20 }\n"),
         [](Station& st) { set(st, &SystemState::ZO3, 52); },
         with(kOwnFile, "[coax]\ntype = \"RG-213\"        # zo, velocity and inner from the library\n"
                        "length_m   =   20.0    # shack to the balun\n",
              "coax = { type = 'RG-213', length_m = 20, zo_ohm = 52.0 }\n")},
        {"dotted keys at the top",
         with(kOwnFile, "[coax]\ntype = \"RG-213\"        # zo, velocity and inner from the library\n"
                        "length_m   =   20.0    # shack to the balun\n",
              "coax.type = 'RG-213'\ncoax.length_m = 20.0\n"),
         [](Station& st) { set(st, &SystemState::V3, 0.7); },
         with(kOwnFile, "[coax]\ntype = \"RG-213\"        # zo, velocity and inner from the library\n"
                        "length_m   =   20.0    # shack to the balun\n",
              "coax.type = 'RG-213'\ncoax.length_m = 20.0\ncoax.velocity = 0.7\n")},
    };
    for (const Case& c : cases) {
        Station st = parsed(c.file);
        c.change(st);
        const std::string text = station_file_text(st);
        EXPECT_EQ(text, c.expected) << c.what;
        const Station back = parsed(text);  // and it says what the station says
        for (const InputSpec& in : kInputs)
            EXPECT_NEAR(back.inputs.*in.member, st.inputs.*in.member, 1e-12) << c.what << " " << in.file_key;
        EXPECT_EQ(back.coax_type, st.coax_type) << c.what;
    }
}

TEST(StationFileText, ATypeChangeDoesNotKeepTheOldTypesFigures) {
    Station st = parsed(kOwnFile);
    set_line_type(st, "coax", "RG-58", "test");
    const Station back = parsed(station_file_text(st));
    EXPECT_EQ(back.inputs.D3, *find_cable("RG-58")->conductor_mm);
    EXPECT_NE(back.inputs.D3, *find_cable("RG-213")->conductor_mm);
    // Written whole, the station leaves the figures to its type as well.
    EXPECT_EQ(station_toml(parsed(kOwnFile)).find("inner_mm"), std::string::npos);
    EXPECT_NE(station_toml(parsed(kOwnFile)).find("[twinline]\nlength_m = 0.0\n"), std::string::npos)
        << "a line of no length is written as the 0 its owner gave";
}

}  // namespace
