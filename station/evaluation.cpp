#include "station/evaluation.h"

#include <algorithm>

#include "station/cables.h"

namespace {

std::span<const LossPoint> datasheet_of(const std::string& type) {
    const Cable* cable = type.empty() ? nullptr : find_cable(type);
    return cable ? cable->loss : std::span<const LossPoint>{};
}

}  // namespace

AntennaRequest station_antenna(const Station& station, const EvaluationChoice& choice) {
    return choice.antenna.value_or(station.antenna_model.value_or(AntennaRequest::automatic));
}

bool has_line_type(const Station& station) {
    if (is_listed(station))
        return std::any_of(station.parts.begin(), station.parts.end(), [](const PartSpec& p) { return !p.type.empty(); });
    return !station.coax_type.empty() || !station.twinline_type.empty();
}

EvaluationSettings evaluation_settings(const Station& station, const EvaluationChoice& choice,
                                       const DipoleFeedTable* feeds, bool untyped_keeps_model) {
    if (choice.line_loss == LineLossChoice::datasheet && !has_line_type(station) &&
        !untyped_keeps_model)
        throw StationError("--line-loss datasheet needs a line type: type = \"...\" in [coax] (" +
                           known_cable_names(LineKind::coax) + ") or [twinline] (" +
                           known_cable_names(LineKind::twinline) + ")");
    const AntennaRequest asked = station_antenna(station, choice);
    const bool nec = asked == AntennaRequest::nec || (asked == AntennaRequest::automatic && feeds);
    const LineLossSource source = choice.line_loss == LineLossChoice::model
                                      ? LineLossSource::model
                                      : LineLossSource::datasheet;
    std::vector<std::span<const LossPoint>> part_datasheets;
    for (const PartSpec& p : station.parts)
        part_datasheets.push_back(source == LineLossSource::datasheet ? datasheet_of(p.type)
                                                                      : std::span<const LossPoint>{});
    return {.line_loss = source,
            .coax_datasheet = datasheet_of(station.coax_type),
            .twinline_datasheet = datasheet_of(station.twinline_type),
            .tuner = station.tuner.value_or(TunerSpec{}),
            .antenna = nec ? AntennaModel::Nec : AntennaModel::Model,
            .dipole_feed = feeds,
            .power_w = choice.power_w,
            .ref_ohm = choice.ref_ohm,
            .parts = station.parts,
            .part_datasheets = std::move(part_datasheets),
            .gain_elevations_deg = choice.gain_elevations_deg};
}
