#include "export/tuning_table.h"

#include <cmath>

#include "models/tuner_network.h"
#include "text/number_text.h"

namespace {

struct NetworkColumns {
    TunerNetwork network;
    std::vector<std::string> parts;  ///< headers of the part columns
    bool shunt_at;                   ///< an L: which end its shunt part stands at
};

const NetworkColumns kNetworkColumns[] = {
    {TunerNetwork::any_l, {"Series", "Shunt"}, true},
    {TunerNetwork::lc, {"Series L", "Shunt C"}, true},
    {TunerNetwork::cl, {"Series C", "Shunt L"}, true},
    {TunerNetwork::t, {"Tx C", "Shunt L", "Ant C"}, false},
    {TunerNetwork::pi, {"Tx C", "Series L", "Ant C"}, false},
};

const NetworkColumns& columns_of(TunerNetwork network) {
    for (const NetworkColumns& c : kNetworkColumns)
        if (c.network == network) return c;
    return kNetworkColumns[0];
}

std::string band_text(const FrequencyPoint& p) { return p.band.empty() ? "-" : std::string(p.band) + "m"; }

// An L's parts by role (series first), a T's or a pi's from the transmitter side.
std::vector<std::string> part_cells(const TuningRow& row, const NetworkColumns& columns) {
    if (row.parts.empty()) return std::vector<std::string>(columns.parts.size(), "no match");
    std::vector<std::string> cells;
    if (columns.shunt_at) {
        for (PartRole role : {PartRole::series, PartRole::shunt})
            for (const TuningPart& part : row.parts)
                if (part.role == role) cells.push_back(setting_text(part.setting));
    } else {
        for (const TuningPart& part : row.parts) cells.push_back(setting_text(part.setting));
    }
    cells.resize(columns.parts.size(), "-");
    return cells;
}

// The shunt part stands at the antenna end when it is the last from the transmitter.
std::string shunt_at_text(const TuningRow& row) {
    if (row.parts.empty()) return "no match";
    return row.parts.back().role == PartRole::shunt ? "antenna" : "transmitter";
}

}  // namespace

std::string setting_text(const PartSetting& setting) {
    const double v = setting.value;
    const int decimals = std::isfinite(v) && v > 0 ? std::max(0, 2 - static_cast<int>(std::floor(std::log10(v)))) : 0;
    return fixed_text(v, decimals) + (setting.coil ? " uH" : " pF");
}

TuningCells tuning_cells(const std::vector<TuningRow>& chart) {
    const NetworkColumns& columns = columns_of(chart.empty() ? TunerNetwork::any_l : chart.front().network);
    TuningCells cells{{"Band", "Edge", "MHz"}, {true, true, false}, {}, {}};
    for (const std::string& h : columns.parts) {
        cells.header.push_back(h);
        cells.left.push_back(false);
    }
    if (columns.shunt_at) {
        cells.header.emplace_back("Shunt at");
        cells.left.push_back(true);
    }
    for (const char* h : {"Tx SWR", "Tuner dB"}) {
        cells.header.emplace_back(h);
        cells.left.push_back(false);
    }
    for (const TuningRow& row : chart) {
        std::vector<std::string> r{band_text(row.point), std::string(edge_name(row.edge)), mhz_text(row.point.mhz)};
        if (r[1].empty()) r[1] = "-";
        for (std::string& c : part_cells(row, columns)) r.push_back(std::move(c));
        if (columns.shunt_at) r.push_back(shunt_at_text(row));
        const bool set = !row.parts.empty();
        r.push_back(set ? fixed_text(row.transmitter_swr, 2) : "-");
        r.push_back(set ? fixed_text(row.tuner_loss_db, 2) : "-");
        cells.rows.push_back(std::move(r));
        if (!set && !row.no_match_reason.empty())
            cells.no_match.push_back((row.point.band.empty() ? "" : band_text(row.point) + " ") +
                                     mhz_text(row.point.mhz) + " MHz: " + row.no_match_reason);
    }
    return cells;
}

std::string tuning_caption(TunerNetwork network, double coil_q) {
    return "Tuner " + std::string(network_name(network)) + ", coils of Q " + shortest_decimal(coil_q) +
           "; each part as it is set, to three figures,\nand the SWR and the loss that setting gives";
}
