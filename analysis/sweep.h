#pragma once
// Running a sweep or a scan: every evaluation on all cores (as --jobs allows), results
// handed back one at a time, in order, on one thread.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/evaluate.h"
#include "analysis/frequency_points.h"
#include "analysis/ordered_parallel.h"
#include "analysis/scan.h"

/// Points of a sweep handed over at once: big enough that handing a chunk over costs
/// little next to evaluating it.
inline constexpr std::size_t kLargestSweepChunk = 256;

/// Evaluates `inputs` at every point of `plan`: describe(mhz, computed state) -> T in
/// parallel (so formatting a row costs the writer nothing), consume(i, T&&) in order.
template <class Describe, class Consume>
void run_sweep(const SystemState& inputs, const SweepPlan& plan, const EvaluationSettings& settings,
               Describe describe, Consume consume) {
    ordered_parallel(
        plan.size(), chunk_size(plan.size(), kLargestSweepChunk),
        [&](std::size_t i) {
            const double mhz = plan.at(i);
            return describe(mhz, evaluate(inputs, mhz, settings));
        },
        consume);
}

/// The same evaluations a chunk of consecutive points at a time, for an output written
/// on the worker threads: start() -> T begins a chunk, describe(T&, i, mhz, computed
/// state) adds point i to it there, and consume(T&&) takes the chunks in order on one
/// thread (one hand-over a chunk, not one a point).
template <class Start, class Describe, class Consume>
void run_sweep_chunks(const SystemState& inputs, const SweepPlan& plan, const EvaluationSettings& settings,
                      Start start, Describe describe, Consume consume) {
    ordered_parallel_chunks(
        plan.size(), chunk_size(plan.size(), kLargestSweepChunk),
        [&](std::size_t first, std::size_t last) {
            auto chunk = start();
            for (std::size_t i = first; i < last; ++i) {
                const double mhz = plan.at(i);
                describe(chunk, i, mhz, evaluate(inputs, mhz, settings));
            }
            return chunk;
        },
        [&](std::size_t, auto&& chunk) { consume(std::move(chunk)); });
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

/// Evaluates combinations `range` at every frequency a chunk at a time, for an output
/// of every combination: append(text, result, k) adds combination k's record (k from 0
/// within the range) to its chunk's text on the worker threads; consume(text, count)
/// takes each chunk's text and its number of combinations, in order, on one thread.
template <class Append, class Consume>
void run_scan_joined(const SystemState& inputs, const ScanSpec& spec, ScanRange range, Append append,
                     Consume consume) {
    // Records are short: a chunk of this many is one write of a few tens of kB.
    constexpr std::size_t kLargestJoinedChunk = 512;
    const ScanScorer scorer(inputs, spec);
    const std::size_t n = range.last > range.first ? range.last - range.first : 0;
    ordered_parallel_chunks(
        n, chunk_size(n, kLargestJoinedChunk),
        [&](std::size_t first, std::size_t last) {
            std::pair<std::string, std::size_t> joined{std::string(), last - first};
            for (std::size_t k = first; k < last; ++k) append(joined.first, scorer(range.first + k), k);
            return joined;
        },
        [&](std::size_t, std::pair<std::string, std::size_t>&& joined) {
            consume(joined.first, joined.second);
        });
}

/// Every combination of the grid; consume(result) in combination order.
void run_scan(const SystemState& inputs, const ScanSpec& spec,
              const std::function<void(ScanResult&&)>& consume);

/// The best `top` combinations, best first; `progress(done)` after each combination.
std::vector<ScanResult> scan_top(const SystemState& inputs, const ScanSpec& spec, std::size_t top,
                                 const std::function<void(std::size_t)>& progress = {});
