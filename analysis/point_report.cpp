#include "analysis/point_report.h"

#include <cmath>

namespace {

LineLossReport line_report(std::span<const LossPoint> table, double model_db_per_30m, double mhz,
                           const EvalOptions& options) {
    const DatasheetLoss sheet = datasheet_loss(table, mhz);
    return {model_db_per_30m, sheet.db_per_100m * 0.3, sheet.extrapolated,
            options.line_loss == LineLossSource::datasheet && !table.empty()};
}

bool any_limit(const TunerSpec& t) {
    return t.inductor_uh_max || t.capacitor_pf_min || t.capacitor_pf_max || t.voltage_max_v ||
           t.current_max_a;
}

}  // namespace

PointReport point_report(const SystemState& s, const EvalOptions& options, double transmitter_w,
                         const TunerSpec& tuner) {
    PointReport r;
    // The model's own figures: the same inputs evaluated without the datasheets.
    const bool followed = options.line_loss == LineLossSource::datasheet;
    const SystemState model = followed ? evaluate(s, s.FREQ, {.coil_q = options.coil_q}) : s;
    r.coax = line_report(options.coax_datasheet, model.DB30M3, s.FREQ, options);
    r.twinline = line_report(options.twinline_datasheet, model.DB30M2, s.FREQ, options);
    r.transmitter_w = transmitter_w;
    r.coil_q = options.coil_q;
    r.power = power_flow(s, transmitter_w, options.coil_q);
    r.limits_given = any_limit(tuner);
    r.breaches = tuner_limit_breaches(s, r.power, tuner);
    return r;
}

std::string loss_source(const LineLossReport& line) {
    if (!line.used) return "model";
    return line.extrapolated ? "datasheet, extrapolated" : "datasheet";
}
