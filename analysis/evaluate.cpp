#include "analysis/evaluate.h"

#include "models/chain.h"

namespace {

double matched_loss(const EvalOptions& options, std::span<const LossPoint> table, double mhz) {
    if (options.line_loss != LineLossSource::datasheet || table.empty()) return kModelLineLoss;
    return datasheet_loss(table, mhz).db_per_100m;
}

}  // namespace

SystemState evaluate(const SystemState& inputs, double mhz, const EvalOptions& options) {
    SystemState s = inputs;
    s.FREQ = mhz;
    CALCULATEALL(s, {.coil_q = options.coil_q,
                     .twinline_matched_db_per_100m =
                         matched_loss(options, options.twinline_datasheet, mhz),
                     .coax_matched_db_per_100m = matched_loss(options, options.coax_datasheet, mhz)});
    return s;
}
