#include "analysis/point_report.h"

#include <cmath>

#include "models/lines.h"

namespace {

LineLossReport line_report(std::span<const LossPoint> table, double model_db_per_30m, double mhz,
                           const EvaluationSettings& settings) {
    const DatasheetLoss sheet = datasheet_loss(table, mhz);
    return {model_db_per_30m, sheet.db_per_100m * 0.3, sheet.extrapolated,
            settings.line_loss == LineLossSource::datasheet && !table.empty()};
}

bool any_limit(const TunerSpec& t) {
    return t.inductor_uh_max || t.capacitor_pf_min || t.capacitor_pf_max || t.voltage_max_v ||
           t.current_max_a;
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
    r.power = power_flow(s, settings.power_w, r.coil_q);
    r.limits_given = any_limit(settings.tuner);
    r.breaches = tuner_limit_breaches(s, r.power, settings.tuner);
    return r;
}

std::string loss_source(const LineLossReport& line) {
    if (!line.used) return "model";
    return line.extrapolated ? "datasheet, extrapolated" : "datasheet";
}
