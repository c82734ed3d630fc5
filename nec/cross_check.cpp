#include "nec/cross_check.h"

#include "analysis/band_plan.h"
#include "nec/output.h"

#include <cmath>

namespace {

// The strongest gain at each whole degree of elevation among the directions computed
// by the degree (broadside to the wire and along it both ways).
std::vector<double> elevation_gains(const NecResult& r) {
    std::vector<double> gains(91, kNoFigure);
    for (const PatternPoint& p : r.pattern) {
        const double elevation = 90 - p.theta_deg;
        const long e = std::lround(elevation);
        if (e < 0 || e > 90 || std::abs(elevation - static_cast<double>(e)) > 1e-6 || p.gain_dbi <= -999) continue;
        double& g = gains[static_cast<std::size_t>(e)];
        if (!(g >= p.gain_dbi)) g = p.gain_dbi;
    }
    return gains;
}

DipoleFeed feed_of(const NecResult& r) {
    DipoleFeed feed{r.r_in_ohm, r.x_in_ohm, r.eff_pct,
                    r.cannot_model.empty() ? std::string() : std::string(kCannotModel) + ": " + r.cannot_model};
    if (!r.cannot_model.empty()) return feed;
    feed.max_gain_dbi = r.max_gain_dbi;
    feed.takeoff_deg = r.takeoff_deg;
    feed.max_azimuth_deg = r.max_azimuth_deg;
    feed.elevation_gain_dbi = elevation_gains(r);
    return feed;
}

}  // namespace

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
        table.add(points[i], points[i].FREQ, feed_of(results[i]));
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
