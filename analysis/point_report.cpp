#include "analysis/point_report.h"

#include <cmath>
#include <cstdio>

#include "analysis/part_walk.h"
#include "models/tuner_network.h"

#include "models/lines.h"

namespace {

LineLossReport line_report(std::span<const LossPoint> table, double model_db_per_30m, double mhz,
                           const EvaluationSettings& settings) {
    const DatasheetLoss sheet = datasheet_loss(table, mhz);
    return {model_db_per_30m, sheet.db_per_100m * 0.3, sheet.extrapolated,
            settings.line_loss == LineLossSource::datasheet && !table.empty()};
}

}  // namespace

// The network's parts at `transmitter_w`: the cascade's waves scaled to that power.
std::vector<NetworkPartPower> network_part_power(const SystemState& s, double transmitter_w) {
    std::vector<NetworkPartPower> parts;
    if (!matched(s.SIDE) || s.network.count == 0) return parts;
    const NetworkWaves w = network_waves(s.network, {s.RIN3, s.XIN3});
    const double scale = std::sqrt(transmitter_w / (w.v_in * std::conj(w.i_in)).real());
    for (std::size_t k = 0; k < s.network.count; ++k) {
        const NetworkPart& p = s.network.part[k];
        const double a = std::abs(w.part[k].i) * scale;
        parts.push_back({p.role, part_setting(p.x_ohm, s.OMEGA), p.x_ohm, std::abs(w.part[k].v) * scale, a,
                         a * a * p.r_ohm});
    }
    return parts;
}

bool within_ratings(const std::vector<NetworkPartPower>& parts, const TunerSpec& t) {
    for (const NetworkPartPower& p : parts)
        if ((t.voltage_max_v && p.v_rms > *t.voltage_max_v) || (t.current_max_a && p.a_rms > *t.current_max_a))
            return false;
    return true;
}

namespace {

// The user's own network is designed within its ranges: only its ratings can break.
std::vector<std::string> rating_breaches(const std::vector<NetworkPartPower>& parts, const TunerSpec& t) {
    std::vector<std::string> breaches;
    const auto number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", v);
        return std::string(text);
    };
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const NetworkPartPower& p = parts[k];
        const std::string name = "part " + std::to_string(k + 1) + " " +
                                 (p.role == PartRole::series ? "series " : "shunt ") +
                                 (p.setting.coil ? "coil " : "capacitor ");
        if (t.voltage_max_v && p.v_rms > *t.voltage_max_v)
            breaches.push_back(name + number(p.v_rms) + " V above " + number(*t.voltage_max_v) + " V");
        if (t.current_max_a && p.a_rms > *t.current_max_a)
            breaches.push_back(name + number(p.a_rms) + " A above " + number(*t.current_max_a) + " A");
    }
    return breaches;
}

bool any_limit(const TunerSpec& t) {
    return t.inductor_uh_max || t.capacitor_pf_min || t.capacitor_pf_max || t.voltage_max_v ||
           t.current_max_a;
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
    // The model's own figures: the same inputs evaluated without the datasheets.
    const bool followed = settings.line_loss == LineLossSource::datasheet;
    const SystemState model = followed ? evaluate(s, s.FREQ, {.tuner = settings.tuner}) : s;
    r.coax = line_report(settings.coax_datasheet, model.DB30M3, s.FREQ, settings);
    r.twinline = line_report(settings.twinline_datasheet, model.DB30M2, s.FREQ, settings);
    const ShackMatch shack = shack_match({s.RIN3, s.XIN3}, settings.ref_ohm);
    r.shack_swr = shack.swr;
    r.shack_return_loss_db = shack.return_loss_db;
    r.ref_ohm = settings.ref_ohm;
    r.transmitter_w = settings.power_w;
    r.coil_q = settings.tuner.q();
    r.power = power_flow(s, settings.power_w, r.coil_q);
    r.limits_given = any_limit(settings.tuner);
    r.parts = network_part_power(s, settings.power_w);
    if (settings.tuner.network == TunerNetwork::any_l) {
        r.breaches = tuner_limit_breaches(s, r.power, settings.tuner);
        return r;
    }
    // The L networks' series and shunt parts as their own cascade works them.
    if (r.power && r.parts.size() == 2) {
        const bool shunt_first = r.parts[0].role == PartRole::shunt;
        const auto as_flow = [](const NetworkPartPower& p) { return TunerPartPower{true, p.x_ohm, p.v_rms, p.a_rms}; };
        r.power->series = as_flow(r.parts[shunt_first ? 1 : 0]);
        r.power->shunt = as_flow(r.parts[shunt_first ? 0 : 1]);
    } else if (r.power) {
        r.power->series = r.power->shunt = TunerPartPower{};
    }
    r.limits_given = settings.tuner.voltage_max_v || settings.tuner.current_max_a;
    r.breaches = rating_breaches(r.parts, settings.tuner);
    return r;
}

std::string loss_source(const LineLossReport& line) {
    if (!line.used) return "model";
    return line.extrapolated ? "datasheet, extrapolated" : "datasheet";
}
