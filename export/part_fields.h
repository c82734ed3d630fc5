#pragma once
// The named figures of each part of a listed chain: the one table that the JSON
// `parts` list, the CSV's part-prefixed columns and the text views read, so a figure has
// the same name and value wherever it appears.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "analysis/part_walk.h"
#include "export/table_writers.h"

struct PartField {
    std::string_view name;   ///< e.g. "eff_pct"; a CSV column is the part's name, '_', this
    std::string_view label;  ///< as the text view says it
    std::string_view unit;
    double (*number)(const PartFigures&);
    bool balun_only = false;  ///< core_w and flux_mt: a balun's figures
};

extern const std::vector<PartField> kPartFields;

/// The fields one part carries: every common one, and a balun's own for a balun.
bool carries(const PartField& field, const PartFigures& part);

/// [{"name", "kind", "r_in_ohm", ...}] in chain order; null where a kind has no figure.
nlohmann::ordered_json parts_json(const ChainWalk& walk);

/// The CSV names and cells of every part's fields, `name_field`, in chain order.
void append_part_columns(const ChainWalk& walk, std::vector<std::string>& names, std::vector<Cell>& cells);

/// The installation's own figures of a listed chain: overall efficiency, loss and
/// S-units, and at the transmitter its impedance, SWR and return loss.
std::vector<std::string> listed_result_names();
std::vector<Cell> listed_result_cells(const ChainWalk& walk, double ref_ohm);
