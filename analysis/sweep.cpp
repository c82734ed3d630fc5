#include "analysis/sweep.h"

#include <algorithm>

namespace {

// A combination is several evaluations, so its chunks are smaller than a sweep's.
constexpr std::size_t kScanChunk = 64;
// A ranked scan hands over only each chunk's best, so its chunks can be larger.
constexpr std::size_t kRankedChunk = 1024;

ScanResult score_combination(const SystemState& inputs, const ScanSpec& spec, std::size_t index) {
    const SystemState varied = spec.grid.apply(inputs, index);
    ScanResult r{index, 0, {}};
    r.efficiencies.reserve(spec.mhz.size());
    for (double f : spec.mhz) r.efficiencies.push_back(spec.score(evaluate(varied, f, spec.options)));
    r.score = objective_score(r.efficiencies, spec.objective);
    return r;
}

}  // namespace

void run_scan(const SystemState& inputs, const ScanSpec& spec,
              const std::function<void(ScanResult&&)>& consume) {
    const std::size_t combinations = spec.grid.combinations();
    ordered_parallel(
        combinations, kScanChunk,
        [&](std::size_t index) { return score_combination(inputs, spec, index); },
        [&](std::size_t, ScanResult&& r) { consume(std::move(r)); });
}

// Each chunk keeps its own best `top` on its worker and hands over only those: the
// best of the whole grid are among them, and the ranking (score, then index) is a
// total order, so the result is the same however the grid was divided.
std::vector<ScanResult> scan_top(const SystemState& inputs, const ScanSpec& spec, std::size_t top,
                                 const std::function<void(std::size_t)>& progress) {
    const std::size_t combinations = spec.grid.combinations();
    const std::size_t chunks = (combinations + kRankedChunk - 1) / kRankedChunk;
    TopResults best(top);
    std::size_t done = 0;
    ordered_parallel(
        chunks, 1,
        [&](std::size_t chunk) {
            TopResults local(top);
            const std::size_t last = std::min(combinations, (chunk + 1) * kRankedChunk);
            for (std::size_t i = chunk * kRankedChunk; i < last; ++i)
                local.offer(score_combination(inputs, spec, i));
            return std::pair(last - chunk * kRankedChunk, local.take_ranked());
        },
        [&](std::size_t, std::pair<std::size_t, std::vector<ScanResult>>&& kept) {
            for (ScanResult& r : kept.second) best.offer(std::move(r));
            done += kept.first;
            if (progress) progress(done);
        });
    return best.take_ranked();
}
