#pragma once
// The views of `show`: every input and every result of one computed installation, in
// each output format. The numbers all come from the same computed state.

#include <nlohmann/json.hpp>

#include <string>

#include "analysis/part_walk.h"
#include "analysis/point_report.h"
#include "analysis/evaluate.h"
#include "analysis/evaluate.h"
#include "station/station.h"

/// One installation computed at its own frequency.
struct ShownStation {
    Station station;     ///< the inputs as given (file, preset, overrides)
    SystemState s;       ///< after the whole chain
    AntennaModel antenna = AntennaModel::Model;  ///< what the dipole's values came from
    PointReport report;  ///< line-loss sources, power, tuner parts and limits
    /// A listed chain's walk; none for the classic chain (whose views stay as they are).
    std::optional<ChainWalk> walk = std::nullopt;
};

/// The chain as the command line chose (on the feed table's dipole for NEC-2).
ShownStation compute_shown(const Station& station, const EvaluationChoice& choice = {},
                           const DipoleFeedTable* nec_feeds = nullptr);

/// {"name", "antenna_model", "inputs": {table: {key: value}}, "results": {name: value or null}}.
nlohmann::ordered_json show_json(const ShownStation& shown);

/// A header of "name", "antenna_model", the input file keys and the result names, and
/// one record.
std::string show_csv(const ShownStation& shown);

/// A readable block per part of the chain, with units.
std::string show_text(const ShownStation& shown);

/// The same rows as a Markdown table.
std::string show_markdown(const ShownStation& shown);
