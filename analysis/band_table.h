#pragma once
// The band table: one or more installations evaluated at the same frequencies. With
// several, the table compares each installation's overall loss with the first's.

#include <vector>

#include "analysis/evaluate.h"
#include "analysis/frequency_points.h"

struct BandRow {
    FrequencyPoint point;
    std::vector<SystemState> computed;  ///< one per station, in the order given
};

std::vector<BandRow> band_table(const std::vector<SystemState>& stations,
                                const std::vector<FrequencyPoint>& points,
                                const EvaluationSettings& settings = {});

/// The same with each station's own settings (its lines' datasheets, its tuner).
std::vector<BandRow> band_table(const std::vector<SystemState>& stations,
                                const std::vector<FrequencyPoint>& points,
                                const std::vector<EvaluationSettings>& per_station);

/// Station `k`'s overall loss minus the first station's, dB: positive means more loss.
double loss_difference_db(const BandRow& row, std::size_t k);
