#include "station/evaluation.h"

#include <algorithm>

#include "station/cables.h"

#include <cmath>
#include <numbers>

#include "models/lines.h"
#include "text/number_text.h"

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

namespace {

/// The line as the model sees it at `mhz`, 100 m of it.
LineSpec hundred_metres(const SystemState& in, bool twin, double mhz) {
    const double zo = twin ? in.ZO2 : in.ZO3, velocity = twin ? in.V2 : in.V3;
    const double rw = twin ? twin_line_rw(100, mhz, in.D2) : coax_line_rw(100, mhz, in.D3, in.ZO3, in.V3);
    return {.length = 100, .zo = zo, .velocity = velocity, .rw = rw, .load_r = zo, .load_x = 0};
}

}  // namespace

std::vector<std::string> line_floor_warnings(const Station& station, const EvaluationSettings& settings,
                                             std::span<const double> mhz) {
    std::vector<std::string> warnings;
    if (settings.line_loss != LineLossSource::datasheet || !station.parts.empty()) return warnings;
    for (const bool twin : {false, true}) {
        const std::span<const LossPoint> table = twin ? settings.twinline_datasheet : settings.coax_datasheet;
        if (table.empty()) continue;
        for (double f : mhz) {
            const double sheet = datasheet_loss(table, f).db_per_100m;
            const double floor = conductor_db_per_100m(hundred_metres(station.inputs, twin, f), 2 * std::numbers::pi * f);
            if (!(sheet < floor)) continue;
            const std::string& type = twin ? station.twinline_type : station.coax_type;
            const double wire = twin ? station.inputs.D2 : station.inputs.D3;
            const double zo = twin ? station.inputs.ZO2 : station.inputs.ZO3;
            warnings.push_back(std::string(twin ? "the twin line's " : "the coax's ") + type + " datasheet gives " +
                               significant_text(sheet * 0.3, 3) + " dB per 30 m at " + shortest_decimal(f) +
                               " MHz, below the " + significant_text(floor * 0.3, 3) + " dB its own " +
                               shortest_decimal(wire) + " mm " + (twin ? "wires" : "inner conductor") + " at " +
                               shortest_decimal(zo) +
                               " ohms lose by skin effect alone: the chain uses that floor wherever the "
                               "datasheet is below it");
            break;
        }
    }
    return warnings;
}
