#include "analysis/point_report.h"

#include <cmath>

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

PointReport point_report(const SystemState& s, const EvaluationSettings& settings) {
    PointReport r;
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

std::string loss_source(const LineLossReport& line) {
    if (!line.used) return "model";
    return line.extrapolated ? "datasheet, extrapolated" : "datasheet";
}
