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

void print_warnings(const std::vector<std::string>& warnings, CliIo& io) {
    for (const std::string& w : warnings) io.err << "hfchain: warning: " << printable_text(w) << "\n";
}

}  // namespace

std::vector<StationOverride> station_overrides(const StationOptions& options) {
    std::vector<StationOverride> all;
    const auto add = [&](const std::string& assignment, const std::string& option) {
        const auto equals = assignment.find('=');
        if (equals == std::string::npos)
            throw StationError(option + " " + assignment + ": expected KEY=VALUE, as coax.length_m=20");
        all.push_back({assignment.substr(0, equals), assignment.substr(equals + 1), option});
    };
    for (const std::string& set : options.sets) add(set, "--set");
    if (!options.each.empty()) add(options.each, "--each");
    // --mhz is the frequency's override, written back exactly.
    if (options.mhz) all.push_back({"operating.frequency_mhz", shortest_decimal(*options.mhz), "--mhz"});
    return all;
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
    const std::vector<StationOverride> overrides = station_overrides(options);
    std::vector<Station> stations;
    for (const std::string& path : options.files) {
        // An empty name is what `hfchain show "$FILE"` gives with FILE unset.
        if (path.empty()) throw UsageError("STATION: needs a value, not an empty string");
        std::vector<std::string> warnings;
        stations.push_back(read_station_file(path, warnings, overrides));
        print_warnings(warnings, io);
    }
    if (!options.preset.empty()) {
        std::vector<std::string> warnings;
        stations.push_back(preset_station(options.preset));
        apply_overrides(stations.back(), overrides, warnings);
        print_warnings(warnings, io);
    }
    for (const Station& station : stations)
        if (is_listed(station) && !options.takes_list)
            throw StationError((station.name.empty() ? std::string("the station") : printable_text(station.name)) +
                               " lists its parts in an order of its own: " + options.command +
                               " takes the classic chain only");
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
