#include "cli/listed_views.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <sstream>

#include "cli/text_table.h"
#include "export/part_fields.h"
#include "export/result_fields.h"
#include "export/table_writers.h"
#include "models/lines.h"
#include "text/number_text.h"
#include "text/printable_text.h"

namespace {

std::vector<std::string> dipole_names() {
    std::vector<std::string> names;
    for (const std::string& n : result_names())
        if (n.starts_with("dipole_")) names.push_back(n);
    return names;
}

std::vector<Cell> dipole_cells(const SystemState& s) {
    std::vector<Cell> cells;
    const std::vector<std::string> names = result_names();
    std::vector<Cell> all = result_cells(s);
    for (std::size_t k = 0; k < names.size(); ++k)
        if (names[k].starts_with("dipole_")) cells.push_back(std::move(all[k]));
    return cells;
}

void row_cells(const ListedTable& t, const ListedRow& r, std::vector<std::string>& names, std::vector<Cell>& cells) {
    if (t.bands) {
        names.emplace_back("band");
        cells.emplace_back(r.band);
    }
    names.emplace_back("mhz");
    cells.push_back(number_cell(r.mhz));
    for (const std::string& n : listed_result_names()) names.push_back(n);
    for (Cell& c : listed_result_cells(r.walk, t.ref_ohm)) cells.push_back(std::move(c));
    for (const std::string& n : dipole_names()) names.push_back(n);
    for (Cell& c : dipole_cells(r.s)) cells.push_back(std::move(c));
    append_part_columns(r.walk, names, cells);
}

std::string fixed(double v, int decimals) { return std::isfinite(v) ? fixed_text(v, decimals) : "-"; }

}  // namespace

ListedRow listed_row(const SystemState& inputs, double mhz, const EvaluationSettings& settings, std::string band) {
    const SystemState s = evaluate(inputs, mhz, settings);
    return {std::move(band), mhz, s, settings_walk(s, settings)};
}

std::string listed_csv(const ListedTable& table) {
    std::ostringstream os;
    for (std::size_t k = 0; k < table.rows.size(); ++k) {
        std::vector<std::string> names;
        std::vector<Cell> cells;
        row_cells(table, table.rows[k], names, cells);
        if (k == 0) write_csv_header(os, names);
        write_csv_record(os, cells);
    }
    return os.str();
}

std::string listed_json(const ListedTable& table) {
    nlohmann::ordered_json doc;
    doc["station"] = table.label;
    doc["antenna_model"] = table.antenna_name;
    nlohmann::ordered_json points = nlohmann::ordered_json::array();
    for (const ListedRow& r : table.rows) {
        nlohmann::ordered_json p;
        if (table.bands) p["band"] = r.band;
        p["mhz"] = r.mhz;
        const std::vector<std::string> own = listed_result_names();
        const std::vector<Cell> own_cells = listed_result_cells(r.walk, table.ref_ohm);
        for (std::size_t k = 0; k < own.size(); ++k) p[own[k]] = json_cell(own_cells[k]);
        const std::vector<std::string> dn = dipole_names();
        const std::vector<Cell> dc = dipole_cells(r.s);
        for (std::size_t k = 0; k < dn.size(); ++k) p[dn[k]] = json_cell(dc[k]);
        p["tuner_matched"] = r.walk.matched;
        p["parts"] = parts_json(r.walk);
        p["warnings"] = r.walk.warnings;
        points.push_back(p);
    }
    doc[table.bands ? "bands" : "points"] = points;
    return doc.dump(2) + "\n";
}

std::string listed_text(const ListedTable& table, bool markdown) {
    std::vector<std::string> head;
    if (table.bands) head.push_back("Band");
    for (const char* h : {"MHz", "Shack SWR", "Eff %", "Loss dB", "Rad W"}) head.emplace_back(h);
    if (!table.rows.empty())
        for (const PartFigures& p : table.rows.front().walk.parts) head.push_back(printable_text(p.name) + " dB");
    std::vector<std::vector<std::string>> body;
    std::set<std::string> warnings;
    for (const ListedRow& r : table.rows) {
        std::vector<std::string> cells;
        if (table.bands) cells.push_back(r.band);
        cells.push_back(shortest_decimal(r.mhz));
        cells.push_back(fixed(shack_match(r.walk.z_in, table.ref_ohm).swr, 2));
        cells.push_back(fixed(r.walk.eff_pct, 1));
        cells.push_back(fixed(r.walk.loss_db, 2));
        cells.push_back(fixed(r.walk.radiated_w, 2));
        for (const PartFigures& p : r.walk.parts) cells.push_back(fixed(p.loss_db, 2));
        body.push_back(cells);
        for (const std::string& w : r.walk.warnings) warnings.insert(shortest_decimal(r.mhz) + " MHz: " + w);
    }
    std::ostringstream os;
    if (markdown) {
        os << "**" << markdown_escaped(table.label) << "**\n\n" << table.antenna_line << "\n\n|";
        for (const std::string& h : head) os << " " << markdown_escaped(h) << " |";
        os << "\n|";
        for (std::size_t k = 0; k < head.size(); ++k) os << (k < (table.bands ? 1u : 0u) ? "---|" : "---:|");
        os << "\n";
        for (const auto& cells : body) {
            os << "|";
            for (const std::string& c : cells) os << " " << c << " |";
            os << "\n";
        }
    } else {
        os << printable_text(table.label) << "\n" << table.antenna_line << "\n\n";
        std::vector<std::size_t> width(head.size());
        for (std::size_t k = 0; k < head.size(); ++k) {
            width[k] = head[k].size();
            for (const auto& cells : body) width[k] = std::max(width[k], cells[k].size());
        }
        const auto line = [&](const std::vector<std::string>& cells) {
            for (std::size_t k = 0; k < cells.size(); ++k) {
                const std::string pad(width[k] - cells[k].size(), ' ');
                os << (k ? "  " : "") << (k == 0 && table.bands ? cells[k] + pad : pad + cells[k]);
            }
            os << "\n";
        };
        line(head);
        for (const auto& cells : body) line(cells);
    }
    for (const std::string& w : warnings) os << "\nWarning: " << printable_text(w);
    if (!warnings.empty()) os << "\n";
    return os.str();
}

namespace {

std::vector<std::vector<std::string>> comparison_body(const LossComparison& c) {
    std::vector<std::vector<std::string>> body;
    for (const FrequencyPointRow& r : c.rows) {
        std::vector<std::string> cells{r.band, shortest_decimal(r.mhz)};
        for (std::size_t k = 0; k < r.loss_db.size(); ++k) {
            cells.push_back(fixed(r.loss_db[k], 2));
            if (k > 0) cells.push_back(fixed(r.loss_db[k] - r.loss_db[0], 2));
        }
        body.push_back(cells);
    }
    return body;
}

}  // namespace

std::string comparison_text(const LossComparison& c, bool markdown) {
    std::ostringstream os;
    for (std::size_t k = 0; k < c.labels.size(); ++k)
        os << (markdown ? "" : "") << k + 1 << ": " << printable_text(c.labels[k]) << (markdown ? "  \n" : "\n");
    os << (markdown ? "\n" : "") << c.antenna_line << "\n\n";
    std::vector<std::string> head{"Band", "MHz"};
    for (std::size_t k = 0; k < c.labels.size(); ++k) {
        head.push_back(std::to_string(k + 1) + " loss dB");
        if (k > 0) head.push_back(std::to_string(k + 1) + " vs 1 dB");
    }
    const auto body = comparison_body(c);
    if (markdown) {
        os << "|";
        for (const std::string& h : head) os << " " << h << " |";
        os << "\n|---|";
        for (std::size_t k = 1; k < head.size(); ++k) os << "---:|";
        os << "\n";
        for (const auto& cells : body) {
            os << "|";
            for (const std::string& x : cells) os << " " << x << " |";
            os << "\n";
        }
        return os.str();
    }
    std::vector<std::size_t> width(head.size());
    for (std::size_t k = 0; k < head.size(); ++k) {
        width[k] = head[k].size();
        for (const auto& cells : body) width[k] = std::max(width[k], cells[k].size());
    }
    const auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const std::string pad(width[k] - cells[k].size(), ' ');
            os << (k ? "  " : "") << (k == 0 ? cells[k] + pad : pad + cells[k]);
        }
        os << "\n";
    };
    line(head);
    for (const auto& cells : body) line(cells);
    return os.str();
}

std::string comparison_csv(const LossComparison& c) {
    std::ostringstream os;
    write_csv_header(os, {"station", "band", "mhz", "overall_loss_db", "loss_vs_first_db"});
    for (const FrequencyPointRow& r : c.rows)
        for (std::size_t k = 0; k < r.loss_db.size(); ++k)
            write_csv_record(os, {c.labels[k], r.band, number_cell(r.mhz), number_cell(r.loss_db[k]),
                                  number_cell(r.loss_db[k] - r.loss_db[0])});
    return os.str();
}

std::string comparison_json(const LossComparison& c) {
    nlohmann::ordered_json doc;
    doc["stations"] = c.labels;
    doc["antenna_model"] = c.antenna_name;
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const FrequencyPointRow& r : c.rows) {
        nlohmann::ordered_json one;
        one["band"] = r.band;
        one["mhz"] = r.mhz;
        nlohmann::ordered_json loss = nlohmann::ordered_json::array(), diff = nlohmann::ordered_json::array();
        for (double l : r.loss_db) {
            loss.push_back(json_cell(number_cell(l)));
            diff.push_back(json_cell(number_cell(l - r.loss_db[0])));
        }
        one["overall_loss_db"] = loss;
        one["loss_vs_first_db"] = diff;
        rows.push_back(one);
    }
    doc["bands"] = rows;
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

PlotPoint listed_plot_point(double mhz, const ChainWalk& walk, double ref_ohm) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    double coax_swr = none, twinline_swr = none;
    for (const PartFigures& p : walk.parts) {
        if (p.kind != PartKind::coax && p.kind != PartKind::twinline) continue;
        double& worst = p.kind == PartKind::coax ? coax_swr : twinline_swr;
        if (std::isfinite(p.swr) && !(worst >= p.swr)) worst = p.swr;
    }
    const std::complex<double> z = analyser_impedance(walk);
    return {mhz, coax_swr, twinline_swr, z.real(), z.imag(), walk.eff_pct,
            shack_match(z, ref_ohm).swr, walk.matched};
}
