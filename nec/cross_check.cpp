#include "nec/cross_check.h"

#include "analysis/band_plan.h"
#include "nec/output.h"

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

DipoleFeedTable nec_feed_table(std::span<const SystemState> points, const DipoleGeometry& geometry,
                               const DeckOptions& deck, const NecRunOptions& run,
                               std::vector<std::pair<std::size_t, std::string>>* cannot_model) {
    std::vector<NecJob> jobs;
    jobs.reserve(points.size());
    for (const SystemState& p : points) jobs.push_back({nec_antenna(p, {}, geometry), p.FREQ, deck});
    const std::vector<NecResult> results = run_nec(jobs, run);
    DipoleFeedTable table;
    for (std::size_t i = 0; i < points.size(); ++i) {
        table.add(points[i], points[i].FREQ,
                  {results[i].r_in_ohm, results[i].x_in_ohm, results[i].eff_pct,
                   results[i].cannot_model.empty()
                       ? std::string()
                       : std::string(kCannotModel) + ": " + results[i].cannot_model});
        if (cannot_model && !results[i].cannot_model.empty())
            cannot_model->emplace_back(i, results[i].cannot_model);
    }
    return table;
}

CrossCheck cross_check(const SystemState& inputs, const std::string& name,
                       const DipoleGeometry& geometry, std::span<const double> mhz,
                       const DeckOptions& deck, const NecRunOptions& run) {
    std::vector<NecJob> jobs;
    for (double f : mhz) jobs.push_back({nec_antenna(inputs, name, geometry), f, deck});
    const std::vector<NecResult> results = run_nec(jobs, run);
    CrossCheck out;
    for (std::size_t i = 0; i < mhz.size(); ++i) {
        CrossCheckRow row;
        row.mhz = mhz[i];
        if (const Band* b = band_of(mhz[i])) row.band = b->name;
        row.model = evaluate(inputs, mhz[i]);
        if (!quick_model_takes(geometry)) row.model.RIN1 = row.model.XIN1 = row.model.E1 = kNoFigure;
        row.nec = results[i];
        if (!row.nec.cannot_model.empty()) ++out.cannot_model;
        row.segments = segmentation(inputs.LX, mhz[i]);
        // The deck's own count: an off-centre feed's pieces round to whole segments.
        row.segments.segments = plan_segments(wire_plan(jobs[i].antenna, mhz[i]));
        out.segments_bounded = out.segments_bounded || row.segments.bounded;
        out.rows.push_back(row);
    }
    return out;
}
