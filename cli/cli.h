#pragma once
// The command line: one CLI11 parser, one subcommand per file.
//
// How a command registers
//  1. cli/NAME_command.cpp defines `void add_NAME_command(CLI::App& app, CliIo& io)`.
//     It calls `app.add_subcommand("NAME", "one-line description")`, binds the options
//     to a std::shared_ptr<Options> that the subcommand's callback captures, and sets
//     `sub->callback([opts, &io] { ... })`, which does the work once parsing succeeded.
//  2. Declare it in cli/commands.h and add it to kCommands in cli/cli.cpp.
//  3. A command on one installation calls add_station_options(*sub, opts->station) and,
//     in its callback, `load_station(opts->station, io)`; several stations (bands)
//     pass StationCount::Many and call load_stations. A command with its own list of
//     frequencies passes with_mhz = false. Formats: add_format_option.
//  4. Output goes to io.out, warnings and notes to io.err. A file the command writes
//     goes through write_file_atomically (files/atomic_output.h).
//  5. Errors are thrown, never printed by the command: UsageError for arguments that
//     are wrong in a way the parser could not see (status 2), StationError for a wrong
//     station (2), FileError for a file that cannot be read or written (1),
//     RuntimeFailure for anything else that failed while running (1). run_cli prints
//     the one line and returns the status. A command that has said its piece itself
//     throws CommandExit{status}.

#include <CLI/CLI.hpp>

#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "station/station.h"

/// The streams a command writes to; tests pass string streams.
struct CliIo {
    std::ostream& out;
    std::ostream& err;
};

/// Arguments that are wrong in a way only the command can see: exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A command that failed while running (an engine, a write): exit status 1.
class RuntimeFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A command that has already said on io.err what happened and ends with `status`
/// (edit passes on the interactive program's status this way).
struct CommandExit {
    int status;
};

/// Exit statuses of the command line.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusFailure = 1;
inline constexpr int kStatusUsage = 2;

/// Runs the command line (argv[0] the program, argv[1] a command or option).
int run_cli(int argc, const char* const* argv, CliIo io);

/// The same on the process's own stdout and stderr.
int run_cli(int argc, const char* const* argv);

// ---- Station options shared by the commands ------------------------------------------

/// What the user said about the installation: station files, a preset, overrides.
struct StationOptions {
    std::vector<std::string> files;   ///< positional STATION (one, or several with Many)
    std::string preset;               ///< --preset g5rv|160m, "" when not given
    std::vector<std::string> sets;    ///< --set KEY=VALUE, in the order given
    std::string each;                 ///< one value of bands' --each, as KEY=VALUE, or ""
    std::optional<double> mhz;        ///< --mhz F (commands registered with_mhz)
    /// The command reads a listed chain (ChainWalk); the others refuse a listed station.
    bool takes_list = false;
    std::string command;              ///< its name, for that refusal
};

enum class StationCount { One, Many };

/// Adds STATION (or STATION...), --preset, --set and, when `with_mhz`, --mhz.
void add_station_options(CLI::App& sub, StationOptions& options,
                         StationCount count = StationCount::One, bool with_mhz = true);

/// The one installation named by the options, with --set and --mhz applied by the
/// same checks as a station file. Neither or both of a file and a preset is a
/// UsageError. Warnings go to io.err.
Station load_station(const StationOptions& options, CliIo& io);

/// Every station named (the files in order, then the preset), each with --set and
/// --mhz applied; none at all is a UsageError.
std::vector<Station> load_stations(const StationOptions& options, CliIo& io);

/// The overrides the options give, in the order applied: every --set, bands' --each
/// value, then --mhz. StationError for an assignment without `=`.
std::vector<StationOverride> station_overrides(const StationOptions& options);

/// Adds --format with its choices, the first the default.
void add_format_option(CLI::App& sub, std::string& format, std::vector<std::string> choices);

/// "hfchain X.Y.Z", from the build's project version.
std::string version_text();
