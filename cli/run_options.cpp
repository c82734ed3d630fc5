#include "cli/run_options.h"

#include "analysis/frequency_points.h"
#include "cli/antenna_option.h"
#include "cli/cli.h"
#include "cli/number_options.h"
#include "export/progress.h"
#include "text/number_text.h"
#include "text/printable_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

/// What a path names, so that two spellings of one file (./a.csv, a link, a hard link)
/// compare equal. Empty for a device, a pipe or a folder, which never clash.
struct FileIdentity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string path;  ///< for a file not there yet: its absolute, normalised name
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity_of(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return std::nullopt;
        return FileIdentity{true, st.st_dev, st.st_ino, {}};
    }
    // "o.csv", "./o.csv" and "/here/o.csv" are one new file: each made absolute, its
    // folders' links followed, and "." and ".." taken out.
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (!ec) full = std::filesystem::weakly_canonical(full, ec);
    return FileIdentity{false, 0, 0, ec ? path : full.lexically_normal().string()};
}

}  // namespace

void add_run_options(CLI::App& sub, RunOptions& options) {
    sub.add_option("--jobs", options.jobs, "Threads to use (default: all cores)")
        ->type_name("N")
        ->transform(decimal_number(NumberRule().count().least(1)));
    sub.add_flag("--quiet", options.quiet, "No progress bar on stderr");
    sub.add_flag("--force", options.force,
                 "Allow more than ten million evaluations, or more than 10,000 NEC-2 runs");
}

void check_evaluations(double evaluations, const RunOptions& options) {
    if (evaluations > kMaxEvaluations && !options.force)
        throw UsageError("this run needs " + shortest_decimal(evaluations) +
                         " evaluations, more than ten million; add --force to run it");
}

NecFeedRun nec_feed_run(const RunOptions& run, const EvaluationChoice& choice, CliIo& io) {
    NecFeedRun out;
    out.jobs = run.jobs;
    out.use_cache = choice.nec_cache;
    out.force = run.force;
    out.progress = progress_wanted(run);
    out.notes = &io.err;
    return out;
}

bool progress_wanted(const RunOptions& options) {
    return !options.quiet && ProgressBar::stderr_is_terminal();
}

bool writes_to_terminal(const std::string& path) {
    if (path.empty()) return isatty(STDOUT_FILENO) == 1;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool terminal = isatty(fd) == 1;
    ::close(fd);
    return terminal;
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
    for (const std::string& w : warnings) io.err << "hfchain: warning: " << printable_text(w) << "\n";
    return mhz;
}

std::string station_label(const StationOptions& options, const Station& station, std::size_t k) {
    if (!station.name.empty()) return station.name;
    if (k < options.files.size()) return options.files[k];
    return "preset " + options.preset;
}

void check_outputs(const StationOptions& station, std::initializer_list<NamedOutput> outputs,
                   std::initializer_list<NamedOutput> reads) {
    std::vector<std::pair<std::string_view, FileIdentity>> seen;
    for (const NamedOutput& out : outputs) {
        if (out.path.empty()) continue;
        const auto id = identity_of(out.path);
        if (!id) continue;
        for (const std::string& file : station.files)
            if (identity_of(file) == id)
                throw UsageError(std::string(out.option) + " " + out.path +
                                 " is the station file read; it would be overwritten");
        for (const NamedOutput& read : reads)
            if (!read.path.empty() && identity_of(read.path) == id)
                throw UsageError(std::string(out.option) + " " + out.path + " is " + std::string(read.option) +
                                 " read; it would be overwritten");
        for (const auto& [option, other] : seen)
            if (other == *id)
                throw UsageError(std::string(option) + " and " + std::string(out.option) +
                                 " both name " + out.path + "; give each its own file");
        seen.emplace_back(out.option, *id);
    }
}
