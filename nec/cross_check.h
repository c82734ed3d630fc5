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
/// FREQ set to the point's frequency), the wire hung as `geometry` says; each distinct
/// deck runs once. A point NEC-2 cannot model has NaN figures; `cannot_model` (when
/// given) gets the reason of each such point, by its index in `points`.
DipoleFeedTable nec_feed_table(std::span<const SystemState> points, const DipoleGeometry& geometry,
                               const DeckOptions& deck, const NecRunOptions& run,
                               std::vector<std::pair<std::size_t, std::string>>* cannot_model = nullptr);

/// The points of one station at each frequency, for nec_feed_table.
std::vector<SystemState> station_points(const SystemState& inputs, std::span<const double> mhz);

/// One frequency of the cross-check: our model's chain there and NEC-2's dipole.
struct CrossCheckRow {
    double mhz = 0;
    std::string_view band;  ///< the amateur band holding mhz, "" outside them
    SystemState model;      ///< evaluated with the dipole model (NaN for another shape)
    NecResult nec;
    Segmentation segments;
};

struct CrossCheck {
    std::vector<CrossCheckRow> rows;
    bool segments_bounded = false;  ///< some wire had fewer than 20 segments per half wave
    std::size_t cannot_model = 0;   ///< points NEC-2 cannot model
};

/// Our model beside NEC-2 at each frequency. The quick model computes only the level,
/// centre-fed wire; for another geometry its side is left without figures.
CrossCheck cross_check(const SystemState& inputs, const std::string& name,
                       const DipoleGeometry& geometry, std::span<const double> mhz,
                       const DeckOptions& deck, const NecRunOptions& run);
