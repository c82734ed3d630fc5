#pragma once
// The band table of one or more stations as `bands` computes it (NEC-2 run first when
// the antenna is NEC's), for every command that shows bands: bands itself and report.

#include <string>
#include <vector>

#include "cli/band_views.h"
#include "cli/cli.h"

/// Each station at each point with its own settings, and each point's report; the
/// stations share one antenna (UsageError when they cannot).
BandTable band_table_of(const std::vector<Station>& stations, const std::vector<std::string>& labels,
                        const std::vector<FrequencyPoint>& points, const EvaluationChoice& choice, CliIo& io);
