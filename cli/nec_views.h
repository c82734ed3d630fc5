#pragma once
// The views of `nec`: our dipole model beside NEC-2's at each frequency, with the
// differences (ours minus NEC's) and NEC's split of the loss, in each output format.
// Every view says which ground and permittivity NEC-2 ran with.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "nec/cross_check.h"

struct NecView {
    std::string name;      ///< the station's name, "" when it has none
    SystemState inputs;    ///< the station's inputs
    DeckOptions deck;
    CrossCheck check;
    DipoleGeometry geometry;
};

/// {"name", "antenna_model", "ground", "eps", "soil_resistivity_ohm_m", "points": [...]}.
nlohmann::ordered_json nec_json(const NecView& view);

/// One record per frequency, with the ground and permittivity in every record.
std::string nec_csv(const NecView& view);

/// A heading saying what ran, then a table of the frequencies.
std::string nec_text(const NecView& view);

/// The same table in Markdown.
std::string nec_markdown(const NecView& view);

/// NEC-2's elevation patterns (and the azimuth pattern at the elevation the decks
/// asked for) of every frequency, as SVG.
std::string nec_pattern_svg(const NecView& view, std::optional<double> azimuth_elevation_deg);
