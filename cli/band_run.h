#pragma once
// The band table of one or more stations as `bands` computes it (NEC-2 run first when
// the antenna is NEC's), for every command that shows bands: bands itself and report.

#include <memory>
#include <string>
#include <vector>

#include "cli/band_views.h"
#include "cli/cli.h"

/// How the stations are evaluated at the band points: the one antenna they share, its
/// soil, NEC-2's dipole of each station when it is NEC's (one run for the stations hung
/// alike), and each station's settings (which point into `feeds`: keep them together).
struct BandSettings {
    AntennaModel antenna = AntennaModel::Model;
    double soil_eps = 0;
    std::vector<std::shared_ptr<const DipoleFeedTable>> feeds;
    std::vector<EvaluationSettings> settings;
};

/// The settings of `stations` at `points`; UsageError when they cannot share an antenna.
/// `progress`: a bar on stderr while NEC-2 runs.
BandSettings band_settings(const std::vector<Station>& stations, const std::vector<std::string>& labels,
                           const std::vector<FrequencyPoint>& points, const EvaluationChoice& choice, CliIo& io,
                           bool progress = false);

/// Each station at each point with its own settings, and each point's report.
BandTable band_table_of(const std::vector<Station>& stations, const std::vector<std::string>& labels,
                        const std::vector<FrequencyPoint>& points, const BandSettings& settings);
