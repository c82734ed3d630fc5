#pragma once
// The views of `bands`: one installation's table across the bands, or several
// installations' overall losses side by side with their differences from the first.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "analysis/band_table.h"
#include "analysis/point_report.h"
#include "state/soil.h"

struct BandTable {
    std::vector<std::string> labels;  ///< one per station
    std::vector<BandRow> rows;
    /// reports[i][k]: power, line loss and tuner limits of station k at rows[i].
    std::vector<std::vector<PointReport>> reports;
    std::vector<std::string> coax_types, twinline_types;  ///< one per station
    AntennaModel antenna = AntennaModel::Model;  ///< named in every view
    double soil_eps = kDefaultSoilPermittivity;  ///< NEC-2's soil, named with it
    bool comparison() const { return labels.size() > 1; }
};

std::string bands_text(const BandTable& table);
std::string bands_markdown(const BandTable& table);
/// One station: band, mhz and every result. Several: one record per station and point
/// with its overall loss and difference from the first.
std::string bands_csv(const BandTable& table);
nlohmann::ordered_json bands_json(const BandTable& table);

/// `bands --tuning`: at each point the tuner's parts as a ham sets them and what that
/// setting gives, within 80 columns (text), or as a Markdown table.
std::string bands_tuning_text(const BandTable& table, bool markdown = false);
