#pragma once
// Running a sweep or a scan: every evaluation on all cores (as --jobs allows), results
// handed back one at a time, in order, on one thread.

#include <cstddef>
#include <functional>
#include <vector>

#include "analysis/evaluate.h"
#include "analysis/frequency_points.h"
#include "analysis/ordered_parallel.h"
#include "analysis/scan.h"

/// Evaluates `inputs` at every point of `plan`: describe(mhz, computed state) -> T in
/// parallel (so formatting a row costs the writer nothing), consume(i, T&&) in order.
template <class Describe, class Consume>
void run_sweep(const SystemState& inputs, const SweepPlan& plan, const EvaluationSettings& settings,
               Describe describe, Consume consume) {
    // Chunks big enough that handing one over costs little next to evaluating it.
    constexpr std::size_t kLargestSweepChunk = 256;
    ordered_parallel(
        plan.size(), chunk_size(plan.size(), kLargestSweepChunk),
        [&](std::size_t i) {
            const double mhz = plan.at(i);
            return describe(mhz, evaluate(inputs, mhz, settings));
        },
        consume);
}

/// What a scan evaluates and how it ranks.
struct ScanSpec {
    const ScanGrid& grid;
    const std::vector<double>& mhz;
    PointScore score;
    Objective objective;
    EvaluationSettings settings;
    /// When the dipole's hang is varied, NEC-2's feeds for combination `index`'s hang.
    std::function<const DipoleFeedTable*(std::size_t index)> feeds_of = {};
};

/// Scores combinations of a scan. When no varied input is the dipole's, the dipole
/// (and NEC-2's feed, if used) is computed once per frequency and each combination
/// computes only the chain after it: the same numbers, bit for bit, as evaluating
/// the whole chain for each combination.
class ScanScorer {
public:
    ScanScorer(const SystemState& inputs, const ScanSpec& spec);
    ScanResult operator()(std::size_t index) const;
    bool reuses_dipole() const { return !at_mhz_.empty(); }

private:
    const SystemState& inputs_;
    const ScanSpec& spec_;
    std::vector<SystemState> at_mhz_;  ///< the inputs computed at each frequency, when reused
    bool own_settings_ = false;        ///< a tuner figure or the dipole's hang is varied
};

/// Combinations [first, last) of a grid: a whole scan, or one shard of it.
struct ScanRange {
    std::size_t first = 0, last = 0;
};

/// Evaluates combinations `range` at every frequency: describe(result) -> T on the
/// worker threads, consume(T&&) in combination order on one thread.
template <class Describe, class Consume>
void run_scan(const SystemState& inputs, const ScanSpec& spec, ScanRange range, Describe describe,
              Consume consume) {
    // A combination is several evaluations, so its chunks are smaller than a sweep's.
    constexpr std::size_t kLargestScanChunk = 64;
    const ScanScorer scorer(inputs, spec);
    const std::size_t n = range.last > range.first ? range.last - range.first : 0;
    ordered_parallel(
        n, chunk_size(n, kLargestScanChunk),
        [&](std::size_t k) { return describe(scorer(range.first + k)); },
        [&](std::size_t, auto&& described) { consume(std::move(described)); });
}

/// Every combination of the grid; consume(result) in combination order.
void run_scan(const SystemState& inputs, const ScanSpec& spec,
              const std::function<void(ScanResult&&)>& consume);

/// The best `top` combinations, best first; `progress(done)` after each combination.
std::vector<ScanResult> scan_top(const SystemState& inputs, const ScanSpec& spec, std::size_t top,
                                 const std::function<void(std::size_t)>& progress = {});
