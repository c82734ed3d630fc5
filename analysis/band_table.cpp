#include "analysis/band_table.h"

std::vector<BandRow> band_table(const std::vector<SystemState>& stations,
                                const std::vector<FrequencyPoint>& points,
                                const EvalOptions& options) {
    std::vector<BandRow> rows;
    rows.reserve(points.size());
    for (const FrequencyPoint& p : points) {
        BandRow row{p, {}};
        row.computed.reserve(stations.size());
        for (const SystemState& s : stations) row.computed.push_back(evaluate(s, p.mhz, options));
        rows.push_back(std::move(row));
    }
    return rows;
}

double loss_difference_db(const BandRow& row, std::size_t k) {
    return row.computed[k].DBTOT - row.computed.front().DBTOT;
}
