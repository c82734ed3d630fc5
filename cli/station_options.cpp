// The options every command on an installation takes, parsed once here so that a
// value given on the command line meets the same checks as one in a station file.

#include <cmath>
#include <ostream>
#include <stdexcept>

#include "analysis/frequency_points.h"

#include "cli/cli.h"
#include "cli/number_options.h"
#include "state/inputs.h"
#include "text/number_text.h"
#include "text/printable_text.h"

namespace {

std::string file_keys() {
    std::string keys;
    for (const InputSpec& in : kInputs) keys += (keys.empty() ? "" : ", ") + std::string(in.file_key);
    return keys + ", twinline.spacing_mm, coax.type, twinline.type";
}

void print_warnings(const std::vector<std::string>& warnings, CliIo& io) {
    for (const std::string& w : warnings) io.err << "hfchain: warning: " << printable_text(w) << "\n";
}

void apply_overrides(Station& station, const StationOptions& options, CliIo& io) {
    std::vector<std::string> warnings;
    apply_sets(station, options.sets, warnings, options.each);
    if (options.mhz)
        station.inputs.FREQ = checked_input("operating.frequency_mhz", *options.mhz, "--mhz", warnings);
    print_warnings(warnings, io);
}

Station read_file(const std::string& path, CliIo& io) {
    // An empty name is what `hfchain show "$FILE"` gives with FILE unset.
    if (path.empty()) throw UsageError("STATION: needs a value, not an empty string");
    std::vector<std::string> warnings;
    Station station = read_station_file(path, warnings);
    print_warnings(warnings, io);
    return station;
}

}  // namespace

namespace {

bool is_type_key(std::string_view key) { return key == "coax.type" || key == "twinline.type"; }

std::string key_of(const std::string& assignment) {
    const auto equals = assignment.find('=');
    if (equals == std::string::npos)
        throw StationError("--set " + assignment + ": expected KEY=VALUE, as coax.length_m=20");
    return assignment.substr(0, equals);
}

}  // namespace

void apply_sets(Station& station, const std::vector<std::string>& assignments,
                std::vector<std::string>& warnings, const std::string& each) {
    std::vector<std::pair<std::string, std::string_view>> all;
    for (const std::string& set : assignments) all.emplace_back(set, "--set");
    if (!each.empty()) all.emplace_back(each, "--each");
    // The numbers first, so that a type fills only what no --set gives, whatever the order.
    for (const auto& [set, option] : all)
        if (!is_type_key(key_of(set))) apply_set(station, set, warnings, option);
    for (const auto& [set, option] : all)
        if (is_type_key(key_of(set))) apply_set(station, set, warnings, option);
    if (!all.empty()) settle_twinline(station, each.empty() ? "--set" : "--set/--each");
}

void apply_set(Station& station, const std::string& assignment, std::vector<std::string>& warnings,
               std::string_view option) {
    const std::string opt(option);
    const std::string key = key_of(assignment);
    const std::string text = assignment.substr(key.size() + 1);
    if (set_part_key(station, key, text, opt, warnings)) return;
    if (is_type_key(key)) {
        set_line_type(station, key.substr(0, key.find('.')), text, opt + " " + assignment);
        return;
    }
    if (key == "twinline.spacing_mm") {
        double value = 0;
        try {
            value = parse_number(text, opt + " " + key);
        } catch (const std::invalid_argument& e) {
            throw StationError(e.what());
        }
        if (!std::isfinite(value) || !(value > 0))
            throw StationError(opt + ": twinline.spacing_mm = " + text + " must be a number above 0");
        station.twinline_spacing_mm = value;
        return;
    }
    const InputSpec* in = find_input(key);
    if (in && is_listed(station) && !is_dipole_input(in->member))
        throw StationError(opt + " " + key + ": this station lists its parts; set a part's key by its name, as " +
                           station.parts.front().name + ".length_m=20");
    if (!in) throw StationError(opt + ": unknown key " + key + " (keys: " + file_keys() + ")");
    double value = 0;
    try {
        value = parse_number(text, opt + " " + key);
    } catch (const std::invalid_argument& e) {
        throw StationError(e.what());
    }
    station.inputs.*in->member = checked_input(key, value, opt, warnings);
    station.origin[static_cast<std::size_t>(in - kInputs.data())] = InputOrigin::set;
}

void add_station_options(CLI::App& sub, StationOptions& options, StationCount count,
                         bool with_mhz) {
    options.command = sub.get_name();
    if (count == StationCount::One)
        sub.add_option("STATION", options.files, "Station file (TOML)")->expected(0, 1);
    else
        sub.add_option("STATION", options.files, "Station files (TOML); the first is compared with the others");
    sub.add_option("--preset", options.preset, "A built-in installation instead of a file")
        ->check(CLI::IsMember({"g5rv", "160m", "remote-tuner", "choke-dipole", "g5rv-4to1"}));
    sub.add_option("--set", options.sets,
                   "Override one input, as coax.length_m=20 or coax.type=RG-58 (repeatable; the "
                   "file's checks)")
        ->type_name("KEY=VALUE")
        ->allow_extra_args(false);
    if (with_mhz)
        sub.add_option("--mhz", options.mhz, "Operating frequency, MHz (the file's checks)")
            ->type_name("F")
            ->transform(decimal_number(NumberRule().in("MHz")));
}

std::vector<Station> load_stations(const StationOptions& options, CliIo& io) {
    if (options.files.empty() && options.preset.empty())
        throw UsageError("needs a STATION file or --preset g5rv|160m");
    std::vector<Station> stations;
    for (const std::string& path : options.files) stations.push_back(read_file(path, io));
    if (!options.preset.empty()) stations.push_back(preset_station(options.preset));
    for (Station& station : stations) {
        apply_overrides(station, options, io);
        if (is_listed(station) && !options.takes_list)
            throw StationError((station.name.empty() ? std::string("the station") : printable_text(station.name)) +
                               " lists its parts in an order of its own: " + std::string(options.command) +
                               " takes the classic chain only; show takes the list");
    }
    return stations;
}

Station load_station(const StationOptions& options, CliIo& io) {
    if (!options.files.empty() && !options.preset.empty())
        throw UsageError("give either a STATION file or --preset, not both");
    return load_stations(options, io).front();
}

void add_format_option(CLI::App& sub, std::string& format, std::vector<std::string> choices) {
    format = choices.front();
    sub.add_option("--format", format, "Output format (default " + choices.front() + ")")
        ->type_name("FORMAT")
        ->check(CLI::IsMember(choices));
}
