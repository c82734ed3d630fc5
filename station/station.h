#pragma once
// A station: one installation as the command line and its files know it. Its inputs
// are the fourteen of the table of inputs; a station file holds every one of them
// under its file key, in TOML, plus an optional name.

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <optional>
#include <span>

#include <variant>

#include "analysis/evaluate.h"
#include "models/parts.h"
#include "analysis/scan.h"
#include "analysis/tuner_limits.h"
#include "files/file_error.h"
#include "state/dipole_shape.h"
#include "state/soil.h"
#include "state/inputs.h"
#include "state/system_state.h"

/// Where one input of a station came from: the file or an option or the screen set it
/// (explicit, and written back), or a line's `type` filled it (not written: the type
/// says it), or it is the built-in installation's.
enum class InputOrigin : unsigned char { built_in, file, set, type };

/// One key of a listed part as given: a number (an integer kept as one) or a name.
struct PartValue {
    std::string key;
    std::variant<double, long long, std::string> value;
};

inline bool operator==(const PartValue& a, const PartValue& b) { return a.key == b.key && a.value == b.value; }

/// One `[[part]]` of a station file as written: its kind, its name and its keys in order.
struct PartEntry {
    std::string kind, name;
    std::vector<PartValue> keys;
    bool operator==(const PartEntry&) const = default;
};

struct Station {
    std::string name;     ///< the file's top-level `name`, "" when it has none
    SystemState inputs;   ///< the fourteen inputs set; nothing computed yet
    std::string coax_type;      ///< [coax] type: a cable of the library, "" when none
    std::string twinline_type;  ///< [twinline] type: a balanced line of the library, or ""
    std::optional<TunerSpec> tuner;  ///< the [tuner] table as the file gives it
    DipoleGeometry geometry;         ///< [dipole] shape, apex_angle_deg, feed_offset
    /// [antenna] model: the antenna every command stands the chain on unless --antenna
    /// says otherwise; nullopt when the file does not say (automatic). The presets say
    /// "model": they are the screen's installations, on the screen's model.
    std::optional<AntennaRequest> antenna_model;
    /// [ground] relative_permittivity: the soil's, for NEC-2's decks; nullopt when the
    /// file does not say (kDefaultSoilPermittivity, average soil).
    std::optional<double> soil_permittivity;

    /// Where each input (in the order of kInputs) came from.
    std::array<InputOrigin, kInputs.size()> origin{};
    std::string file_text;   ///< the station file's text as read, "" when not from a file
    SystemState as_read;     ///< the inputs as the file gave them, to tell what changed since
    std::string coax_type_as_read, twinline_type_as_read;  ///< the types the file named
    /// [twinline] spacing_mm, centre to centre, as the file or an option gives it: the
    /// line's Zo then follows from it and the wire (see settle_twinline).
    std::optional<double> twinline_spacing_mm;
    std::optional<double> twinline_spacing_as_read;
    /// Who stated dipole.shape and dipole.apex_angle_deg (built_in: nobody): an inverted
    /// V needs its angle, and an option's flat shape takes the file's angle away with it.
    InputOrigin shape_origin = InputOrigin::built_in, apex_origin = InputOrigin::built_in;
    /// The `[[part]]` list as given (and as --set changed it); empty for the classic sections.
    std::vector<PartEntry> part_entries;
    std::vector<PartEntry> part_entries_as_read;
    /// The list every command walks, from the transmitter; empty when the chain is the
    /// classic one (the classic sections, or a list of exactly their parts, which the
    /// classic routines compute).
    std::vector<PartSpec> parts;
};

/// True when the station's chain is a list the classic routines do not compute.
inline bool is_listed(const Station& station) { return !station.parts.empty(); }

/// Reads `part_entries` again into `parts` (or, for the classic chain's parts in their
/// order, into the classic inputs): after the file and after every --set of a part's key.
/// `where` names the source in messages.
void settle_parts(Station& station, std::string_view where, std::vector<std::string>& warnings);

/// `--set NAME.KEY=VALUE` for the part called NAME: true when `key` names a part (and
/// the value was set and checked), false when no part has that name.
bool set_part_key(Station& station, std::string_view key, std::string_view text, std::string_view where,
                  std::vector<std::string>& warnings);

/// How a key of the station table reads its value.
enum class KeyKind : unsigned char {
    input,            ///< one of the fourteen inputs (index: in kInputs)
    line_type,        ///< coax.type or twinline.type, a cable of the library
    spacing,          ///< twinline.spacing_mm
    shape,            ///< dipole.shape
    geometry_number,  ///< dipole.apex_angle_deg (index 0) or dipole.feed_offset (1)
    antenna_model,    ///< antenna.model
    tuner_network,    ///< tuner.network
    tuner_number,     ///< a figure of [tuner] (index: in its table of keys)
    soil_permittivity,  ///< ground.relative_permittivity, NEC-2's soil
};

/// One key of a station, as a file, --set, --each and --vary name it. The table of
/// them is the one list of what a station holds: the file's reader, the options and the
/// shell completions all read it.
struct StationKey {
    std::string name;  ///< "coax.length_m", "tuner.coil_q", "dipole.shape"
    KeyKind kind;
    std::size_t index;
    /// For a number a scan may vary: what it changes; nullopt for a name or a text.
    std::optional<VaryTarget> vary;
    std::vector<std::string> words;  ///< the values a text key takes ("flat", "RG-58"...)
};

/// Every key of a station, in the order a station file writes them.
const std::vector<StationKey>& station_keys();

/// The key called `name` ("coax.type"), or nullptr.
const StationKey* find_station_key(std::string_view name);

/// What --vary changes for `key`, or nullptr for an unknown key; std::invalid_argument
/// naming the way out for a key that is no number a scan can vary.
const VaryTarget* find_vary_target(std::string_view key);

/// A figure a line's type fills: its value and what it is ("velocity factor").
struct TypeFigure {
    double value;
    std::string_view what;
};

/// The figure the library's cable `type` fills for the input `file_key`
/// ("coax.velocity"), or nullopt when the cable has none or `file_key` is not one a
/// type fills.
std::optional<TypeFigure> type_figure(std::string_view file_key, std::string_view type);

/// One `KEY=VALUE` given beside a station (by --set, --each or --mhz), named in
/// messages by its option.
struct StationOverride {
    std::string key, value, option;
};

/// A station file or option that is wrong: unreadable TOML, an unknown key, a missing
/// input, a value that is not a number or out of its range. The message names what.
class StationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The two built-in installations, by the names `--preset` takes.
inline constexpr std::string_view kPresetNames[] = {"g5rv", "160m"};
/// The built-in stations that list their parts, also taken by `--preset`.
inline constexpr std::string_view kListedPresetNames[] = {"remote-tuner", "choke-dipole", "g5rv-4to1"};

/// The listed preset called `name`, or nullopt.
std::optional<Station> listed_preset(std::string_view name);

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
/// `overrides` are applied after the file's keys and before the station is checked
/// whole, so that they may complete it (a line's type then fills as the file's does).
Station parse_station(std::string_view text, std::string_view source,
                      std::vector<std::string>& warnings, std::span<const StationOverride> overrides = {});

/// Reads the station file at `path`: FileError when it cannot be read, StationError
/// when it is wrong.
Station read_station_file(const std::string& path, std::vector<std::string>& warnings,
                          std::span<const StationOverride> overrides = {});

/// Sets one key of `station` from its text as an option gives it, by the file's checks
/// (StationError naming the option when wrong). What holds between keys (a type's
/// figures, the twin line's geometry, the shape's angle) is settled by apply_overrides.
void set_station_key(Station& station, const StationOverride& override_, std::vector<std::string>& warnings);

/// Applies every override to a whole station (a preset) and settles what holds between
/// its keys again.
void apply_overrides(Station& station, std::span<const StationOverride> overrides,
                     std::vector<std::string>& warnings);

/// Gives the station's line in `table` ("coax" or "twinline") the library's cable `name`,
/// filling its Zo, velocity factor and conductor from the datasheet except where an
/// input is explicit (the file's or an option's). A name not in the library, a cable of
/// the other kind, or a figure the datasheet lacks that nothing explicit gives throws
/// StationError, the message starting with `where`.
void set_line_type(Station& station, std::string_view table, std::string_view name,
                   const std::string& where);

/// Gives the twin line the Zo of its geometry, 120 v acosh(D/d) with v its velocity
/// factor (the dielectric's share; 1 for a line in air), when a spacing D is
/// stated (or its type has one) and no explicit zo_ohm: wire d is the line's, explicit or
/// its type's. A stated spacing with an explicit zo_ohm, a spacing not above the wire,
/// or a Zo below the twin line's limit throws StationError starting with `where`.
void settle_twinline(Station& station, const std::string& where);

/// The spacing to write for a station with a stated spacing: the one read while the Zo
/// and the wire are unchanged, else the one that gives the current Zo with the current
/// wire (the screen moves the Zo, not the spacing).
double spacing_to_write(const Station& station);

/// The station as a station file: every input under its table except those a line's
/// type fills, each number in the shortest form that reads back to the same double.
std::string station_toml(const Station& station);

/// The station's own file with only what changed since it was read rewritten, in
/// place: comments, blank lines, order, quoting and every other key stay as they were.
/// A changed number is written in its shortest decimal within 1e-12; an explicit input
/// the file did not have is added at the end of its table; a changed type replaces the
/// old one's text. A station not read from a file, or one whose edit would not read back
/// the same, is written whole by station_toml.
std::string station_file_text(const Station& station);
