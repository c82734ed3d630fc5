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
    constexpr std::size_t kSweepChunk = 256;
    ordered_parallel(
        plan.size(), kSweepChunk,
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
};

/// Evaluates every combination of the grid at every frequency; consume(result) in
/// combination order.
void run_scan(const SystemState& inputs, const ScanSpec& spec,
              const std::function<void(ScanResult&&)>& consume);

/// The best `top` combinations, best first; `progress(done)` after each combination.
std::vector<ScanResult> scan_top(const SystemState& inputs, const ScanSpec& spec, std::size_t top,
                                 const std::function<void(std::size_t)>& progress = {});
