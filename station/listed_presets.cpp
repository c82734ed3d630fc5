// The worked stations wired as hams wire them, beside the classic presets: each a
// station file's text, read by the station file's own reader.

#include <string_view>

#include "station/station.h"

namespace {

struct ListedPreset {
    std::string_view name;
    std::string_view text;
};

constexpr ListedPreset kListedPresets[] = {
    {"remote-tuner", R"(name = "Doublet, remote tuner at the balun"

# The coax runs matched from the shack to the tuner at the foot of the ladder line.
[[part]]
kind = "coax"
name = "feed"
type = "RG-213"
length_m = 25.0

[[part]]
kind = "tuner"
name = "remote"

[[part]]
kind = "balun"
name = "balun"
ratio = 1.0
balun = "current"
core = "31"
size = "FT-240"
turns = 12

[[part]]
kind = "twinline"
name = "ladder"
type = "Window-450"
length_m = 15.0
velocity = 0.91

[dipole]
length_m = 30.0
height_m = 10.0
wire_mm = 2.0

[ground]
resistivity_ohm_m = 100.0

[operating]
frequency_mhz = 7.1
)"},
    {"choke-dipole", R"(name = "Coax-fed 40 m dipole with a choke"

[[part]]
kind = "tuner"
name = "shack"

[[part]]
kind = "coax"
name = "feed"
type = "RG-213"
length_m = 30.0

# RG-58 wound on two stacked FT-240 cores of mix 31 at the feed point.
[[part]]
kind = "choke"
name = "choke"
type = "RG-58"
core = "31"
size = "FT-240"
stack = 2
turns = 8

[dipole]
length_m = 20.1
height_m = 10.0
wire_mm = 2.0

[ground]
resistivity_ohm_m = 100.0

[operating]
frequency_mhz = 7.1
)"},
    {"g5rv-4to1", R"(name = "G5RV with a 4:1 voltage balun, on 40 m"

[[part]]
kind = "tuner"
name = "shack"

[[part]]
kind = "coax"
name = "feed"
length_m = 10.62
zo_ohm = 75.0
inner_mm = 0.7
velocity = 0.665

# The 4:1 voltage balun at the foot of the ladder line, 10 turns on an FT-240 of mix 43.
[[part]]
kind = "balun"
name = "balun"
ratio = 4.0
balun = "voltage"
core = "43"
size = "FT-240"
turns = 10

[[part]]
kind = "twinline"
name = "ladder"
length_m = 10.389
zo_ohm = 450.0
wire_mm = 1.3
velocity = 0.98

[dipole]
length_m = 31.401
height_m = 10.0
wire_mm = 1.63

[ground]
resistivity_ohm_m = 120.0

[operating]
frequency_mhz = 7.1
)"},
};

}  // namespace

std::optional<Station> listed_preset(std::string_view name) {
    for (const ListedPreset& p : kListedPresets)
        if (p.name == name) {
            std::vector<std::string> warnings;
            Station station = parse_station(p.text, "preset " + std::string(name), warnings);
            // A built-in station has no file: written out, it is written whole.
            station.file_text.clear();
            return station;
        }
    return std::nullopt;
}
