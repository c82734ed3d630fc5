#pragma once
// Options shared by the commands that evaluate many points (bands, sweep, scan): those
// that govern a long run, and the checks of lists, counts and outputs. Each is
// registered and checked here once.

#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/evaluate.h"
#include "cli/cli.h"

/// --jobs, --quiet and --force.
struct RunOptions {
    std::size_t jobs = 0;  ///< 0: all cores
    bool quiet = false;    ///< no progress bar
    bool force = false;    ///< allow more than kMaxEvaluations
};

void add_run_options(CLI::App& sub, RunOptions& options);

struct NecFeedRun;

/// How the NEC antenna runs for a command with run options: its jobs, the cache as
/// `choice` says, --force for more than kMaxNecRuns runs, the progress bar when
/// wanted, notes on io.err.
NecFeedRun nec_feed_run(const RunOptions& run, const EvaluationChoice& choice, CliIo& io);

/// Refuses (UsageError) a run of more than kMaxEvaluations evaluations without --force.
void check_evaluations(double evaluations, const RunOptions& options);

/// True when a progress bar may be drawn: stderr is a terminal and not --quiet.
bool progress_wanted(const RunOptions& options);

/// True when the output (the file `path`, or stdout when it is "") is a terminal: a
/// bar there would stand among the lines written while it runs.
bool writes_to_terminal(const std::string& path);

/// The frequencies of a --mhz list, each checked as the file checks a frequency
/// (StationError below 1 MHz; a warning on io.err above 60 MHz).
std::vector<double> checked_mhz_list(const std::string& list, CliIo& io);

/// The label of the k-th station for tables: its name, else its file, else the preset.
std::string station_label(const StationOptions& options, const Station& station, std::size_t k);

/// A file a command writes, by the option that names it ("" when not asked for).
struct NamedOutput {
    std::string_view option;
    const std::string& path;
};

/// Refuses (UsageError) an output that would overwrite one of the station files read,
/// or another file read (`reads`, each named by what it is, as "the measurement"), or
/// two outputs that name the same file (one would silently replace the other).
/// Devices and pipes (/dev/null) may be named more than once.
void check_outputs(const StationOptions& station, std::initializer_list<NamedOutput> outputs,
                   std::initializer_list<NamedOutput> reads = {});
