#include "cli/run_options.h"

#include "analysis/frequency_points.h"
#include "cli/antenna_option.h"
#include "cli/cli.h"
#include "export/number_text.h"
#include "export/progress.h"

#include <stdexcept>

void add_model_options(CLI::App& sub, EvalOptions& options) {
    add_antenna_option(sub, options.antenna);
}

void add_run_options(CLI::App& sub, RunOptions& options) {
    sub.add_option("--jobs", options.jobs, "Threads to use (default: all cores)")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
    sub.add_flag("--quiet", options.quiet, "No progress bar on stderr");
    sub.add_flag("--force", options.force, "Allow more than ten million evaluations");
}

void check_evaluations(double evaluations, const RunOptions& options) {
    if (evaluations > kMaxEvaluations && !options.force)
        throw UsageError("this run needs " + shortest_decimal(evaluations) +
                         " evaluations, more than ten million; add --force to run it");
}

bool progress_wanted(const RunOptions& options) {
    return !options.quiet && ProgressBar::stderr_is_terminal();
}

std::vector<double> checked_mhz_list(const std::string& list, CliIo& io) {
    std::vector<double> mhz;
    try {
        mhz = parse_mhz_list(list);
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
    std::vector<std::string> warnings;
    for (double& f : mhz) f = checked_input("operating.frequency_mhz", f, "--mhz", warnings);
    for (const std::string& w : warnings) io.err << "hfchain: warning: " << w << "\n";
    return mhz;
}

std::string station_label(const StationOptions& options, const Station& station, std::size_t k) {
    if (!station.name.empty()) return station.name;
    if (k < options.files.size()) return options.files[k];
    return "preset " + options.preset;
}
