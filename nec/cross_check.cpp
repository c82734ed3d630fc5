#include "nec/cross_check.h"

#include "analysis/band_plan.h"

std::vector<SystemState> station_points(const SystemState& inputs, std::span<const double> mhz) {
    std::vector<SystemState> points;
    points.reserve(mhz.size());
    for (double f : mhz) {
        SystemState p = inputs;
        p.FREQ = f;
        points.push_back(p);
    }
    return points;
}

DipoleFeedTable nec_feed_table(std::span<const SystemState> points, const DeckOptions& deck,
                               const NecRunOptions& run) {
    std::vector<NecJob> jobs;
    jobs.reserve(points.size());
    for (const SystemState& p : points) jobs.push_back({nec_antenna(p), p.FREQ, deck});
    const std::vector<NecResult> results = run_nec(jobs, run);
    DipoleFeedTable table;
    for (std::size_t i = 0; i < points.size(); ++i)
        table.add(points[i], points[i].FREQ,
                  {results[i].r_in_ohm, results[i].x_in_ohm, results[i].eff_pct});
    return table;
}

CrossCheck cross_check(const SystemState& inputs, const std::string& name,
                       std::span<const double> mhz, const DeckOptions& deck,
                       const NecRunOptions& run) {
    std::vector<NecJob> jobs;
    for (double f : mhz) jobs.push_back({nec_antenna(inputs, name), f, deck});
    const std::vector<NecResult> results = run_nec(jobs, run);
    CrossCheck out;
    for (std::size_t i = 0; i < mhz.size(); ++i) {
        CrossCheckRow row;
        row.mhz = mhz[i];
        if (const Band* b = band_of(mhz[i])) row.band = b->name;
        row.model = evaluate(inputs, mhz[i]);
        row.nec = results[i];
        row.segments = segmentation(inputs.LX, mhz[i]);
        out.segments_bounded = out.segments_bounded || row.segments.bounded;
        out.rows.push_back(row);
    }
    return out;
}
