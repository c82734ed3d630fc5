#include "analysis/sweep.h"

#include <algorithm>
#include <optional>

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_sort.h>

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

// Each worker thread keeps its own best `top` of every chunk it computes, so the
// ranking is merged on all the threads at once and the one thread that follows the
// chunks in order only counts them; the threads' best are then sorted together. The
// best of the whole grid are among them, and the ranking (score, then index) is a
// total order, so the result is the same however the work was divided.
std::vector<ScanResult> scan_top(const SystemState& inputs, const ScanSpec& spec, std::size_t top,
                                 const std::function<void(std::size_t)>& progress) {
    // A ranked scan hands over only a count, so its chunks can be larger.
    constexpr std::size_t kLargestRankedChunk = 1024;
    const auto combinations = static_cast<std::size_t>(spec.grid.combinations());
    const ScanScorer scorer(inputs, spec);
    tbb::enumerable_thread_specific<TopResults> best([top] { return TopResults(top); });
    std::size_t done = 0;
    ordered_parallel_chunks(
        combinations, chunk_size(combinations, kLargestRankedChunk),
        [&](std::size_t first, std::size_t last) {
            TopResults& mine = best.local();
            for (std::size_t i = first; i < last; ++i) mine.offer(scorer(i));
            return last - first;
        },
        [&](std::size_t, std::size_t count) {
            done += count;
            if (progress) progress(done);
        });
    std::vector<ScanResult> all;
    for (TopResults& kept : best)
        for (ScanResult& r : kept.take_ranked()) all.push_back(std::move(r));
    tbb::parallel_sort(all.begin(), all.end(), ranks_before);
    if (all.size() > top) all.resize(top);
    return all;
}
