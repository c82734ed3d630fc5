#include "analysis/sweep.h"


namespace {

// A combination is several evaluations, so its chunks are smaller than a sweep's.
constexpr std::size_t kScanChunk = 64;

}  // namespace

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
