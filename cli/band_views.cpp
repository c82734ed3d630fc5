#include "cli/band_views.h"

#include <sstream>

#include "cli/text_table.h"
#include "export/result_fields.h"
#include "export/table_writers.h"

namespace {

std::string band_label(const FrequencyPoint& p) {
    return p.band.empty() ? std::string() : std::string(p.band) + "m";
}

Cell band_cell(const FrequencyPoint& p) {
    if (p.band.empty()) return std::monostate{};
    return band_label(p);
}

double result(const SystemState& s, std::string_view name) { return find_result(name)->number(s); }

// The tuner element as a person reads it: a coil in uH or a capacitor in pF.
std::string element_text(const SystemState& s, std::string_view part) {
    if (tuner_shunt_at(s) == "none") return "no match";
    const std::string base = "tuner_" + std::string(part) + "_";
    const double uh = result(s, base + "uh");
    if (std::isfinite(uh)) return fixed_text(uh, 3) + " uH";
    return fixed_text(result(s, base + "pf"), 1) + " pF";
}

TextTable single_table(const BandTable& t) {
    TextTable table{{"Band", "MHz", "Series", "Shunt", "Shunt at", "Coax SWR", "Twin SWR",
                     "Tuner dB", "Coax dB", "Twin dB", "Dipole dB", "Eff %", "Loss dB", "S-units"},
                    {true, false, false, false, true, false, false, false, false, false, false,
                     false, false, false},
                    {}};
    for (const BandRow& row : t.rows) {
        const SystemState& s = row.computed.front();
        const std::string_view at = tuner_shunt_at(s);
        table.rows.push_back({row.point.band.empty() ? "-" : band_label(row.point),
                              mhz_text(row.point.mhz), element_text(s, "series"),
                              element_text(s, "shunt"), at == "none" ? "no match" : std::string(at),
                              fixed_text(s.SWR3, 2), fixed_text(s.SWR2, 2),
                              fixed_text(result(s, "tuner_loss_db"), 2), fixed_text(s.DB3, 2),
                              fixed_text(s.DB2, 2), fixed_text(s.DB1, 2),
                              fixed_text(overall_efficiency(s), 1), fixed_text(s.DBTOT, 2),
                              fixed_text(result(s, "overall_s_units"), 2)});
    }
    return table;
}

TextTable comparison_table(const BandTable& t) {
    TextTable table{{"Band", "MHz"}, {true, false}, {}};
    for (std::size_t k = 0; k < t.labels.size(); ++k) {
        const std::string n = std::to_string(k + 1);
        table.header.push_back(n + " loss dB");
        table.left.push_back(false);
        if (k == 0) continue;
        table.header.push_back(n + "-1 dB");
        table.left.push_back(false);
    }
    for (const BandRow& row : t.rows) {
        std::vector<std::string> cells{row.point.band.empty() ? "-" : band_label(row.point),
                                       mhz_text(row.point.mhz)};
        for (std::size_t k = 0; k < row.computed.size(); ++k) {
            const bool matched = tuner_shunt_at(row.computed[k]) != "none";
            cells.push_back(matched ? fixed_text(row.computed[k].DBTOT, 2) : "no match");
            if (k > 0) cells.push_back(fixed_text(loss_difference_db(row, k), 2));
        }
        table.rows.push_back(std::move(cells));
    }
    return table;
}

std::string heading(const BandTable& t) {
    if (!t.comparison()) return "Bands: " + t.labels.front() + "\n\n";
    std::string text = "Bands: overall loss compared with station 1 (positive: more loss)\n";
    for (std::size_t k = 0; k < t.labels.size(); ++k)
        text += "  " + std::to_string(k + 1) + "  " + t.labels[k] + "\n";
    return text + "\n";
}

std::string footnote(const BandTable& t) {
    for (const BandRow& row : t.rows)
        for (const SystemState& s : row.computed)
            if (tuner_shunt_at(s) == "none" || !std::isfinite(s.DBTOT))
                return "\nno match: the tuner cannot match the load there; ***: cannot be computed\n";
    return "";
}

TextTable view_table(const BandTable& t) { return t.comparison() ? comparison_table(t) : single_table(t); }

}  // namespace

std::string bands_text(const BandTable& t) { return heading(t) + table_text(view_table(t)) + footnote(t); }

std::string bands_markdown(const BandTable& t) {
    return "**" + heading(t).substr(0, heading(t).find('\n')) + "**\n\n" + table_markdown(view_table(t)) +
           footnote(t);
}

std::string bands_csv(const BandTable& t) {
    std::ostringstream os;
    if (!t.comparison()) {
        std::vector<std::string> names{"band", "mhz"};
        for (const std::string& n : result_names()) names.push_back(n);
        write_csv_header(os, names);
        for (const BandRow& row : t.rows) {
            std::vector<Cell> cells{band_cell(row.point), row.point.mhz};
            for (Cell& c : result_cells(row.computed.front())) cells.push_back(std::move(c));
            write_csv_record(os, cells);
        }
        return os.str();
    }
    write_csv_header(os, {"band", "mhz", "station", "tuner_shunt_at", "overall_loss_db",
                          "loss_difference_db"});
    for (const BandRow& row : t.rows)
        for (std::size_t k = 0; k < row.computed.size(); ++k)
            write_csv_record(os, {band_cell(row.point), row.point.mhz, t.labels[k],
                                  std::string(tuner_shunt_at(row.computed[k])),
                                  number_cell(row.computed[k].DBTOT),
                                  number_cell(loss_difference_db(row, k))});
    return os.str();
}

nlohmann::ordered_json bands_json(const BandTable& t) {
    nlohmann::ordered_json doc;
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    if (!t.comparison()) {
        doc["station"] = t.labels.front();
        for (const BandRow& row : t.rows) {
            nlohmann::ordered_json r;
            r["band"] = json_cell(band_cell(row.point));
            r["mhz"] = row.point.mhz;
            r["results"] = json_object(result_names(), result_cells(row.computed.front()));
            rows.push_back(std::move(r));
        }
    } else {
        doc["stations"] = t.labels;
        for (const BandRow& row : t.rows) {
            nlohmann::ordered_json r;
            r["band"] = json_cell(band_cell(row.point));
            r["mhz"] = row.point.mhz;
            r["stations"] = nlohmann::ordered_json::array();
            for (std::size_t k = 0; k < row.computed.size(); ++k)
                r["stations"].push_back(json_object(
                    {"station", "tuner_shunt_at", "overall_loss_db", "loss_difference_db"},
                    {t.labels[k], std::string(tuner_shunt_at(row.computed[k])),
                     number_cell(row.computed[k].DBTOT), number_cell(loss_difference_db(row, k))}));
            rows.push_back(std::move(r));
        }
    }
    doc["rows"] = std::move(rows);
    return doc;
}
