#include "analysis/sweep.h"

#include <algorithm>
#include <optional>

namespace {

bool varies_dipole(const ScanGrid& grid) {
    return std::any_of(grid.axes().begin(), grid.axes().end(),
                       [](const VaryAxis& a) { return a.target->input && is_dipole_input(a.target->input); });
}

}  // namespace

ScanScorer::ScanScorer(const SystemState& inputs, const ScanSpec& spec)
    : inputs_(inputs), spec_(spec), own_settings_(spec.grid.varies_tuner() || spec.grid.varies_geometry()) {
    if (varies_dipole(spec.grid) || spec.grid.varies_geometry()) return;
    at_mhz_.reserve(spec.mhz.size());
    for (double f : spec.mhz) at_mhz_.push_back(evaluate(inputs, f, spec.settings));
}

ScanResult ScanScorer::operator()(std::size_t index) const {
    ScanResult r{index, 0, {}};
    r.efficiencies.reserve(spec_.mhz.size());
    // A combination of the tuner's figures or the dipole's hang has settings of its own.
    std::optional<EvaluationSettings> own;
    if (own_settings_) {
        own = spec_.settings;
        DipoleGeometry geometry;
        spec_.grid.apply(index, own->tuner, geometry);
        if (spec_.feeds_of) own->dipole_feed = spec_.feeds_of(index);
    }
    const EvaluationSettings& settings = own ? *own : spec_.settings;
    if (reuses_dipole()) {
        for (std::size_t k = 0; k < spec_.mhz.size(); ++k)
            r.efficiencies.push_back(spec_.score(
                evaluate_from_twin_line(spec_.grid.apply(at_mhz_[k], index), settings), settings.tuner));
    } else {
        const SystemState varied = spec_.grid.apply(inputs_, index);
        for (double f : spec_.mhz)
            r.efficiencies.push_back(spec_.score(evaluate(varied, f, settings), settings.tuner));
    }
    r.score = objective_score(r.efficiencies, spec_.objective);
    return r;
}

void run_scan(const SystemState& inputs, const ScanSpec& spec,
              const std::function<void(ScanResult&&)>& consume) {
    const auto combinations = static_cast<std::size_t>(spec.grid.combinations());
    run_scan(
        inputs, spec, {0, combinations}, [](ScanResult&& r) { return std::move(r); },
        [&](ScanResult&& r) { consume(std::move(r)); });
}

// Each chunk keeps its own best `top` on its worker and hands over only those: the
// best of the whole grid are among them, and the ranking (score, then index) is a
// total order, so the result is the same however the grid was divided.
std::vector<ScanResult> scan_top(const SystemState& inputs, const ScanSpec& spec, std::size_t top,
                                 const std::function<void(std::size_t)>& progress) {
    // A ranked scan hands over only each chunk's best, so its chunks can be larger.
    constexpr std::size_t kLargestRankedChunk = 1024;
    const auto combinations = static_cast<std::size_t>(spec.grid.combinations());
    const std::size_t per_chunk = chunk_size(combinations, kLargestRankedChunk);
    const std::size_t chunks = (combinations + per_chunk - 1) / per_chunk;
    const ScanScorer scorer(inputs, spec);
    TopResults best(top);
    std::size_t done = 0;
    ordered_parallel(
        chunks, 1,
        [&](std::size_t chunk) {
            TopResults local(top);
            const std::size_t last = std::min(combinations, (chunk + 1) * per_chunk);
            for (std::size_t i = chunk * per_chunk; i < last; ++i) local.offer(scorer(i));
            return std::pair(last - chunk * per_chunk, local.take_ranked());
        },
        [&](std::size_t, std::pair<std::size_t, std::vector<ScanResult>>&& kept) {
            for (ScanResult& r : kept.second) best.offer(std::move(r));
            done += kept.first;
            if (progress) progress(done);
        });
    return best.take_ranked();
}
