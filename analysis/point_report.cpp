#include "analysis/point_report.h"

#include <cmath>

#include "analysis/part_walk.h"
#include "models/tuner_network.h"

#include "models/lines.h"

namespace {

// `length`, `rw` and `ro`: the line's as the chain computed them. They are the same
// whichever loss the chain followed, so the model's own figure and the conductors' floor
// come from them without computing the chain again on the model.
LineLossReport line_report(std::span<const LossPoint> table, double mhz, const EvaluationSettings& settings,
                           double length, double rw, double ro) {
    const DatasheetLoss sheet = datasheet_loss(table, mhz);
    const bool followed = settings.line_loss == LineLossSource::datasheet && !table.empty();
    const bool floored = followed && below_conductor_floor(sheet.db_per_100m, length, rw, ro);
    return {model_db_per_30m(length, rw, ro), sheet.db_per_100m * 0.3, sheet.extrapolated, followed && !floored,
            floored};
}

}  // namespace

SystemGain system_gain(const SystemState& s, const EvaluationSettings& settings, double transmitter_w) {
    SystemGain g;
    g.elevations_deg = settings.gain_elevations_deg;
    g.system_gain_dbi_at.assign(g.elevations_deg.size(), SystemGain::kNoGain);
    g.nec = settings.antenna == AntennaModel::Nec;
    const DipoleFeed* feed = settings.antenna == AntennaModel::Nec && settings.dipole_feed
                                 ? settings.dipole_feed->find(s, s.FREQ)
                                 : nullptr;
    if (!feed || feed->elevation_gain_dbi.size() != 91) return g;
    g.far_field = true;
    g.nec_max_gain_dbi = feed->max_gain_dbi;
    g.takeoff_deg = feed->takeoff_deg;
    g.azimuth_deg = feed->max_azimuth_deg;
    // Everything between the transmitter and the antenna: the chain's loss but the
    // dipole's, the listed chain's when the station is a list of parts.
    const bool listed = !settings.parts.empty();
    const ChainWalk walk = listed ? settings_walk(s, settings) : ChainWalk{};
    if (listed ? !walk.matched : !matched(s.SIDE)) return g;
    g.feed_loss_db = (listed ? walk.loss_db : s.DBTOT) - s.DB1;
    g.system_gain_dbi = g.nec_max_gain_dbi - g.feed_loss_db;
    g.eirp_w = transmitter_w * std::pow(10.0, g.system_gain_dbi / 10);
    for (std::size_t k = 0; k < g.elevations_deg.size(); ++k) {
        const long e = std::lround(g.elevations_deg[k]);
        if (e >= 0 && e <= 90) g.system_gain_dbi_at[k] = feed->elevation_gain_dbi[static_cast<std::size_t>(e)] - g.feed_loss_db;
    }
    return g;
}

PointReport point_report(const SystemState& s, const EvaluationSettings& settings) {
    PointReport r;
    r.gain = system_gain(s, settings, settings.power_w);
    r.coax = line_report(settings.coax_datasheet, s.FREQ, settings, s.L3, s.RW3, s.RO3);
    r.twinline = line_report(settings.twinline_datasheet, s.FREQ, settings, s.L2, s.RW2, s.RO2);
    const ShackMatch shack = shack_match({s.RIN3, s.XIN3}, settings.ref_ohm);
    r.shack_swr = shack.swr;
    r.shack_return_loss_db = shack.return_loss_db;
    r.ref_ohm = settings.ref_ohm;
    r.transmitter_w = settings.power_w;
    r.coil_q = settings.tuner.q();
    // The screen's L works its capacitors lossless, whatever the table says.
    if (settings.tuner.network != TunerNetwork::any_l) r.capacitor_q = settings.tuner.capacitor_q;
    r.power = power_flow(s, settings.power_w, r.coil_q);
    r.limits_given = any_limit(settings.tuner);
    r.parts = network_part_power(s, settings.power_w);
    // The screen's L is designed without the ranges, so they are checked too; the
    // user's own network is designed within them, so only its ratings can break.
    const bool screen_l = settings.tuner.network == TunerNetwork::any_l;
    r.ratings_given = screen_l ? any_limit(settings.tuner) : any_rating(settings.tuner);
    r.rating = screen_l ? rate_tuner(screen_part_power(s, r.power, r.coil_q), settings.tuner, settings.power_w, true)
                        : rate_tuner(r.parts, settings.tuner, settings.power_w, false);
    r.breaches = r.rating.breaches;
    if (screen_l) return r;
    // The L networks' series and shunt parts as their own cascade works them.
    if (r.power && r.parts.size() == 2) {
        const bool shunt_first = r.parts[0].role == PartRole::shunt;
        const auto as_flow = [](const NetworkPartPower& p) { return TunerPartPower{true, p.x_ohm, p.v_rms, p.a_rms}; };
        r.power->series = as_flow(r.parts[shunt_first ? 1 : 0]);
        r.power->shunt = as_flow(r.parts[shunt_first ? 0 : 1]);
    } else if (r.power) {
        r.power->series = r.power->shunt = TunerPartPower{};
    }
    r.limits_given = any_rating(settings.tuner);
    return r;
}

std::string_view loss_source(const LineLossReport& line) {
    if (line.floored) return "conductor floor";
    if (!line.used) return "model";
    return line.extrapolated ? "datasheet, extrapolated" : "datasheet";
}
