#pragma once
// Running nec2c: found on PATH, started without a shell in a private temporary
// folder of its own, stopped at a time limit, and its folder removed on every way out
// (success, failure, time limit, SIGINT, SIGTERM, SIGHUP). Several frequencies run in
// parallel, at most one process per core, and a deck that occurs twice runs once.

#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "nec/deck.h"
#include "nec/output.h"

/// A failure of the engine or of its output; the message is one or more lines ready
/// for stderr. The command line exits 1 on it.
class NecError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// More runs than the limit allows, refused before any starts.
class NecRunLimit : public NecError {
  public:
    using NecError::NecError;
};

/// Runs beyond which a batch needs saying so (--force).
inline constexpr std::size_t kMaxNecRuns = 10000;

struct NecRunOptions {
    int jobs = 0;             ///< processes at once; 0 or more than the cores: one per core
    double timeout_s = 60;    ///< per run
    std::string program = "nec2c";  ///< looked up on PATH unless it holds a '/'
    bool use_cache = true;    ///< results of identical decks kept between runs
    std::string cache_dir{};  ///< "" for default_cache_dir()
    std::size_t max_runs = 0; ///< refuse (NecRunLimit) more runs than this; 0: no limit
    /// Called after each run with the runs done and to do, from one thread at a time.
    std::function<void(std::size_t done, std::size_t total)> progress{};
};

inline constexpr double kDefaultTimeoutS = 60;

/// The executable `program` names: itself when it holds a '/', else the first match
/// on PATH. Throws NecError saying how to install nec2c when there is none.
std::string find_program(std::string_view program);

/// One problem for the engine.
struct NecJob {
    NecAntenna antenna;
    double mhz = 0;
    DeckOptions options;
};

/// The result of every job, in job order; identical decks (comments aside) run once,
/// and a deck found in the cache not at all. A wire NEC-2 cannot be given, and an
/// answer outside physics, is a result that cannot be modelled (its reason set), not a
/// failure. Throws NecError for the first job, in job order, that failed; by then
/// every process has ended and every temporary folder is gone.
std::vector<NecResult> run_nec(std::span<const NecJob> jobs, const NecRunOptions& options);

/// Distinct decks among the jobs: how many processes run_nec starts.
std::size_t distinct_runs(std::span<const NecJob> jobs);
