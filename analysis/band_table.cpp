#include "analysis/band_table.h"

std::vector<BandRow> band_table(const std::vector<SystemState>& stations,
                                const std::vector<FrequencyPoint>& points,
                                const EvaluationSettings& settings) {
    return band_table(stations, points, std::vector<EvaluationSettings>(stations.size(), settings));
}

std::vector<BandRow> band_table(const std::vector<SystemState>& stations,
                                const std::vector<FrequencyPoint>& points,
                                const std::vector<EvaluationSettings>& per_station) {
    std::vector<BandRow> rows;
    rows.reserve(points.size());
    for (const FrequencyPoint& p : points) {
        BandRow row{p, {}};
        row.computed.reserve(stations.size());
        for (std::size_t k = 0; k < stations.size(); ++k)
            row.computed.push_back(evaluate(stations[k], p.mhz, per_station[k]));
        rows.push_back(std::move(row));
    }
    return rows;
}

double loss_difference_db(const BandRow& row, std::size_t k) {
    return row.computed[k].DBTOT - row.computed.front().DBTOT;
}
