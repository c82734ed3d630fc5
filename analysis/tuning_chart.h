#pragma once
// The tuning chart: at each band's low edge, centre and high edge, the tuner's parts as
// a ham sets them (to three significant figures, as a dial or a roller counter is read)
// and what that setting then gives: the tuner's own loss and the SWR the transmitter
// sees. The setting is worked through the network again at its rounded values, so the
// chart says what the knobs give: the design's loss moved by what the rounding changes,
// and the SWR of the set network (a sharp match shows how much three figures matter).

#include <string>
#include <string_view>
#include <vector>

#include "analysis/band_table.h"
#include "state/tuner_outcome.h"

/// Where a point stands in its band.
enum class BandEdge : unsigned char { none, low, centre, high };

/// One part of the network as it is set.
struct TuningPart {
    PartRole role;
    PartSetting setting;  ///< rounded to three significant figures
};

struct TuningRow {
    FrequencyPoint point;
    BandEdge edge;
    TunerNetwork network;
    std::vector<TuningPart> parts;  ///< from the transmitter side; none without a match
    double tuner_loss_db;           ///< the design's, moved by the rounding; NaN without a match
    double transmitter_swr;         ///< what the transmitter sees at that setting, against 50 ohms
    std::string no_match_reason;    ///< the user's own network's reason, "" when matched or any-l
};

/// `value` to three significant figures, as a part's setting is read and set.
double as_set(double value);

/// "low", "centre", "high", or "" for a frequency that is none of its band's three.
BandEdge band_edge(const FrequencyPoint& point);
std::string_view edge_name(BandEdge edge);

/// The chart's row for one computed point (`s` evaluated at `point`).
TuningRow tuning_row(const FrequencyPoint& point, const SystemState& s);

/// The chart of the first station of `rows`.
std::vector<TuningRow> tuning_chart(const std::vector<BandRow>& rows);
