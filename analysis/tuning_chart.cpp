#include "analysis/tuning_chart.h"

#include <cmath>
#include <complex>
#include <limits>

#include "models/tuner_network.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTransmitterOhm = 50;

// The part at its set value, keeping the designed part's loss per ohm of reactance
// (its Q): a coil's resistance is X/Q whatever X the knob gives.
NetworkPart set_part(const NetworkPart& designed, const PartSetting& set, double omega) {
    const double x = set.coil ? coil_reactance(set.value, omega) : capacitor_reactance(set.value, omega);
    const double loss_per_ohm = designed.x_ohm != 0 ? designed.r_ohm / std::fabs(designed.x_ohm) : 0;
    return {designed.role, x, std::fabs(x) * loss_per_ohm};
}

}  // namespace

double as_set(double value) {
    if (!std::isfinite(value) || value == 0) return value;
    const double scale = std::pow(10.0, 2 - std::floor(std::log10(std::fabs(value))));
    return std::round(value * scale) / scale;
}

BandEdge band_edge(const FrequencyPoint& point) {
    const Band* band = band_of(point.mhz);
    if (point.band.empty() || band == nullptr) return BandEdge::none;
    // The band table's points are computed from the edges, so they compare exactly.
    if (point.mhz == band->low_mhz) return BandEdge::low;
    if (point.mhz == band->high_mhz) return BandEdge::high;
    if (point.mhz == (band->low_mhz + band->high_mhz) / 2) return BandEdge::centre;
    return BandEdge::none;
}

std::string_view edge_name(BandEdge edge) {
    switch (edge) {
        case BandEdge::low: return "low";
        case BandEdge::centre: return "centre";
        case BandEdge::high: return "high";
        case BandEdge::none: break;
    }
    return "";
}

TuningRow tuning_row(const FrequencyPoint& point, const SystemState& s) {
    TuningRow row{point, band_edge(point), s.network.network, {}, kNaN, kNaN, s.network.no_match_reason};
    if (!matched(s.SIDE) || s.network.count == 0) return row;
    NetworkParts set = s.network;
    for (std::size_t k = 0; k < s.network.count; ++k) {
        const NetworkPart& designed = s.network.part[k];
        PartSetting setting = part_setting(designed.x_ohm, s.OMEGA);
        setting.value = as_set(setting.value);
        row.parts.push_back({designed.role, setting});
        set.part[k] = set_part(designed, setting, s.OMEGA);
    }
    // The design's own loss, moved by what the rounding changes: for the user's own
    // networks that is the set network's loss exactly; the screen's L keeps the loss
    // its formula gives at the designed values.
    const std::complex<double> load{s.RIN3, s.XIN3};
    const NetworkWaves waves = network_waves(set, load);
    const NetworkWaves designed = network_waves(s.network, load);
    row.tuner_loss_db = s.DB4 + 10 * std::log10(designed.efficiency / waves.efficiency);
    const double gamma = std::abs((waves.z_in - kTransmitterOhm) / (waves.z_in + kTransmitterOhm));
    row.transmitter_swr = (1 + gamma) / (1 - gamma);
    return row;
}

std::vector<TuningRow> tuning_chart(const std::vector<BandRow>& rows) {
    std::vector<TuningRow> chart;
    for (const BandRow& row : rows) chart.push_back(tuning_row(row.point, row.computed.front()));
    return chart;
}
