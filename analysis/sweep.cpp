#include "analysis/sweep.h"

#include "analysis/ordered_parallel.h"

namespace {

// Chunks big enough that handing one over costs little next to evaluating it.
constexpr std::size_t kSweepChunk = 256;
constexpr std::size_t kScanChunk = 64;

}  // namespace

void run_sweep(const SystemState& inputs, const SweepPlan& plan, const EvalOptions& options,
               const std::function<void(std::size_t, const SystemState&)>& consume) {
    ordered_parallel(
        plan.size(), kSweepChunk,
        [&](std::size_t i) { return evaluate(inputs, plan.at(i), options); },
        [&](std::size_t i, SystemState&& s) { consume(i, s); });
}

void run_scan(const SystemState& inputs, const ScanSpec& spec,
              const std::function<void(ScanResult&&)>& consume) {
    const auto combinations = static_cast<std::size_t>(spec.grid.combinations());
    ordered_parallel(
        combinations, kScanChunk,
        [&](std::size_t index) {
            const SystemState varied = spec.grid.apply(inputs, index);
            ScanResult r{index, 0, {}};
            r.efficiencies.reserve(spec.mhz.size());
            for (double f : spec.mhz)
                r.efficiencies.push_back(spec.score(evaluate(varied, f, spec.options)));
            r.score = objective_score(r.efficiencies, spec.objective);
            return r;
        },
        [&](std::size_t, ScanResult&& r) { consume(std::move(r)); });
}

std::vector<ScanResult> scan_top(const SystemState& inputs, const ScanSpec& spec, std::size_t top,
                                 const std::function<void(std::size_t)>& progress) {
    TopResults best(top);
    std::size_t done = 0;
    run_scan(inputs, spec, [&](ScanResult&& r) {
        best.offer(std::move(r));
        if (progress) progress(++done);
    });
    return best.take_ranked();
}
