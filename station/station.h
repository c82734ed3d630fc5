#pragma once
// A station: one installation as the command line and its files know it. Its inputs
// are the fourteen of the table of inputs; a station file holds every one of them
// under its file key, in TOML, plus an optional name.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <optional>

#include "analysis/evaluate.h"
#include "analysis/tuner_limits.h"
#include "files/file_error.h"
#include "state/dipole_shape.h"
#include "state/system_state.h"

struct Station {
    std::string name;     ///< the file's top-level `name`, "" when it has none
    SystemState inputs;   ///< the fourteen inputs set; nothing computed yet
    std::string coax_type;      ///< [coax] type: a cable of the library, "" when none
    std::string twinline_type;  ///< [twinline] type: a balanced line of the library, or ""
    std::optional<TunerSpec> tuner;  ///< the [tuner] table as the file gives it
    DipoleGeometry geometry;         ///< [dipole] shape, apex_angle_deg, feed_offset
    /// [antenna] model: the antenna every command stands the chain on unless --antenna
    /// says otherwise; nullopt when the file does not say.
    std::optional<AntennaModel> antenna_model;
};

/// A station file or option that is wrong: unreadable TOML, an unknown key, a missing
/// input, a value that is not a number or out of its range. The message names what.
class StationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The two built-in installations, by the names `--preset` takes.
inline constexpr std::string_view kPresetNames[] = {"g5rv", "160m"};

/// The preset called `name` ("g5rv" or "160m"); throws StationError for any other name.
Station preset_station(std::string_view name);

/// Checks one value for the input with file key `key` by the limits its prompt states,
/// and returns the value to use. A line length of 0 (no line) becomes the length
/// limit, as the prompt takes it; a value above the upper limit that the sweep keys may
/// still reach (a frequency above 60 MHz) is kept, with a line added to `warnings`.
/// Anything else outside the limits, unknown keys and non-finite values throw
/// StationError naming `where`, the key, the value and the range.
double checked_input(std::string_view key, double value, std::string_view where,
                     std::vector<std::string>& warnings);

/// Reads a station from TOML text; `source` names it in messages (a file name).
/// Throws StationError; `warnings` collects what is accepted but worth saying.
Station parse_station(std::string_view text, std::string_view source,
                      std::vector<std::string>& warnings);

/// Reads the station file at `path`: FileError when it cannot be read, StationError
/// when it is wrong.
Station read_station_file(const std::string& path, std::vector<std::string>& warnings);

/// The station as a station file: every input under its table, each number in the
/// shortest form that reads back to the same double.
std::string station_toml(const Station& station);
