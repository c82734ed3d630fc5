#pragma once
// The station's dipole through NEC-2: the feed table that puts the chain on NEC's
// antenna, and the cross-check of our dipole model against it, point by point.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/evaluate.h"
#include "nec/deck.h"
#include "nec/runner.h"
#include "state/system_state.h"

/// NEC-2's feed impedance and efficiency at every point (a station's inputs with
/// FREQ set to the point's frequency); each distinct deck runs once.
DipoleFeedTable nec_feed_table(std::span<const SystemState> points, const DeckOptions& deck,
                               const NecRunOptions& run);

/// The points of one station at each frequency, for nec_feed_table.
std::vector<SystemState> station_points(const SystemState& inputs, std::span<const double> mhz);

/// One frequency of the cross-check: our model's chain there and NEC-2's dipole.
struct CrossCheckRow {
    double mhz = 0;
    std::string_view band;  ///< the amateur band holding mhz, "" outside them
    SystemState model;      ///< evaluated with the dipole model
    NecResult nec;
    Segmentation segments;
};

struct CrossCheck {
    std::vector<CrossCheckRow> rows;
    bool segments_bounded = false;  ///< some wire had fewer than 20 segments per half wave
};

CrossCheck cross_check(const SystemState& inputs, const std::string& name,
                       std::span<const double> mhz, const DeckOptions& deck,
                       const NecRunOptions& run);
