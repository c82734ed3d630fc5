#include "analysis/evaluate.h"

#include <stdexcept>
#include <string>

#include "models/chain.h"
#include "models/tuner_network.h"
#include "models/loss.h"

namespace {

double matched_loss(const EvaluationSettings& settings, std::span<const LossPoint> table, double mhz) {
    if (settings.line_loss != LineLossSource::datasheet || table.empty()) return kModelLineLoss;
    return datasheet_loss(table, mhz).db_per_100m;
}

}  // namespace

DipoleFeedTable::Key DipoleFeedTable::key(const SystemState& s, double mhz) {
    return {s.LX, s.H1, s.D1, s.GRND, mhz};
}

void DipoleFeedTable::add(const SystemState& inputs, double mhz, const DipoleFeed& feed) {
    feeds_[key(inputs, mhz)] = feed;
}

const DipoleFeed* DipoleFeedTable::find(const SystemState& inputs, double mhz) const {
    const auto it = feeds_.find(key(inputs, mhz));
    return it == feeds_.end() ? nullptr : &it->second;
}

std::string_view antenna_model_name(AntennaModel model) {
    return model == AntennaModel::Nec ? "nec" : "model";
}

std::string_view antenna_request_name(AntennaRequest request) {
    switch (request) {
    case AntennaRequest::model: return "model";
    case AntennaRequest::nec: return "nec";
    case AntennaRequest::automatic: break;
    }
    return "auto";
}

bool is_dipole_input(double SystemState::*member) {
    return member == &SystemState::LX || member == &SystemState::H1 || member == &SystemState::D1 ||
           member == &SystemState::GRND || member == &SystemState::FREQ;
}

namespace {

LossParameters loss_parameters(const EvaluationSettings& settings, double mhz) {
    return {.coil_q = settings.tuner.q(),
            .twinline_matched_db_per_100m = matched_loss(settings, settings.twinline_datasheet, mhz),
            .coax_matched_db_per_100m = matched_loss(settings, settings.coax_datasheet, mhz)};
}

// No tuner is to blame when the engine gave the dipole no figures: the point says why.
void engine_reason(SystemState& s, const EvaluationSettings& settings) {
    if (!settings.dipole_feed || matched(s.SIDE)) return;
    const DipoleFeed* feed = settings.dipole_feed->find(s, s.FREQ);
    if (feed && !feed->cannot_model.empty()) s.network.no_match_reason = feed->cannot_model;
}

}  // namespace

SystemState evaluate_from_twin_line(SystemState s, const EvaluationSettings& settings) {
    calculate_from_twin_line(s, loss_parameters(settings, s.FREQ));
    design_network(s, settings.tuner);
    engine_reason(s, settings);
    return s;
}

namespace {

/// NEC-2's figures for the dipole of `s` at `mhz` in place of ours; the feed itself.
const DipoleFeed& engine_dipole(SystemState& s, double mhz, const EvaluationSettings& settings) {
    const DipoleFeed* feed = settings.dipole_feed->find(s, mhz);
    if (!feed) throw std::out_of_range("no NEC-2 result for the dipole at " + std::to_string(mhz) + " MHz");
    s.RIN1 = feed->r_in_ohm;
    s.XIN1 = feed->x_in_ohm;
    return *feed;
}

}  // namespace

SystemState evaluate_to_coax_input(const SystemState& inputs, double mhz, const EvaluationSettings& settings) {
    SystemState s = inputs;
    s.FREQ = mhz;
    calculate_dipole_zin(s);
    if (settings.antenna == AntennaModel::Nec && !settings.dipole_feed)
        throw std::logic_error("the chain on NEC-2's antenna needs its feed table");
    if (settings.dipole_feed) engine_dipole(s, mhz, settings);
    calculate_coax_input(s, loss_parameters(settings, mhz));
    return s;
}

SystemState coax_input_from_twin_line(SystemState s, const EvaluationSettings& settings) {
    calculate_coax_input(s, loss_parameters(settings, s.FREQ));
    return s;
}

SystemState evaluate(const SystemState& inputs, double mhz, const EvaluationSettings& settings) {
    SystemState s = inputs;
    s.FREQ = mhz;
    const LossParameters losses = loss_parameters(settings, mhz);
    CALCULATEALL(s, losses);
    if (settings.antenna == AntennaModel::Nec && !settings.dipole_feed)
        throw std::logic_error("the chain on NEC-2's antenna needs its feed table");
    if (settings.dipole_feed) {
        // The same chain from the twin line on, standing on the other engine's dipole.
        s.E1 = engine_dipole(s, mhz, settings).eff_pct;
        s.DB1 = loss_db(s.E1);
        calculate_from_twin_line(s, losses);
    }
    design_network(s, settings.tuner);
    engine_reason(s, settings);
    return s;
}
