#include "export/json_stream.h"
#include "cli/scan_views.h"

#include <cstdint>
#include <sstream>

#include "cli/antenna_option.h"
#include "cli/text_table.h"
#include "export/table_writers.h"
#include "text/number_text.h"
#include "text/printable_text.h"

namespace {

std::string score_name(Objective o) {
    if (o == Objective::ShackSwr) return "mean_shack_swr";
    return o == Objective::Mean ? "mean_eff_pct" : "worst_eff_pct";
}

bool by_swr(const ScanHeading& h) { return h.objective == Objective::ShackSwr; }

/// A score as people read it: the shack SWR ranks negated, and shows as itself.
double shown(const ScanHeading& h, double score) { return by_swr(h) ? -score : score; }

/// What each frequency's value is: "eff_pct" or "shack_swr".
std::string point_name(const ScanHeading& h) { return by_swr(h) ? "shack_swr" : "eff_pct"; }

std::string objective_name(Objective o) {
    return o == Objective::ShackSwr ? "shack-swr" : o == Objective::Mean ? "mean" : "worst";
}

std::vector<std::string> csv_names(const ScanHeading& h, bool ranked) {
    std::vector<std::string> names;
    if (ranked) names.emplace_back("rank");
    for (const VaryAxis& a : h.grid.axes()) names.emplace_back(a.key());
    names.push_back(score_name(h.objective));
    for (double f : h.mhz) names.push_back(point_name(h) + "_" + shortest_decimal(f) + "_mhz");
    names.emplace_back("antenna_model");
    return names;
}

std::vector<Cell> csv_cells(const ScanHeading& h, const ScanResult& r, std::size_t rank) {
    std::vector<Cell> cells;
    if (rank) cells.emplace_back(static_cast<double>(rank));
    for (double v : h.grid.values(r.index)) cells.emplace_back(v);
    cells.push_back(number_cell(shown(h, r.score)));
    for (double e : r.efficiencies) cells.push_back(number_cell(shown(h, e)));
    cells.emplace_back(std::string(antenna_model_name(h.antenna)));
    return cells;
}

nlohmann::ordered_json json_result(const ScanHeading& h, const ScanResult& r, std::size_t rank) {
    nlohmann::ordered_json j;
    if (rank) j["rank"] = rank;
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    const std::vector<double> v = h.grid.values(r.index);
    for (std::size_t k = 0; k < v.size(); ++k) values[std::string(h.grid.axes()[k].key())] = v[k];
    j["values"] = values;
    j[score_name(h.objective)] = json_cell(number_cell(shown(h, r.score)));
    nlohmann::ordered_json points = nlohmann::ordered_json::array();
    for (double e : r.efficiencies) points.push_back(json_cell(number_cell(shown(h, e))));
    j[point_name(h)] = points;
    return j;
}

nlohmann::ordered_json json_heading(const ScanHeading& h) {
    nlohmann::ordered_json doc;
    doc["station"] = h.station;
    doc["antenna_model"] = std::string(antenna_model_name(h.antenna));
    doc["coax_loss_source"] = h.coax_loss == "the model" ? "model" : "datasheet";
    doc["twinline_loss_source"] = h.twinline_loss == "the model" ? "model" : "datasheet";
    doc["objective"] = objective_name(h.objective);
    doc["frequencies_mhz"] = h.mhz;
    doc["combinations"] = static_cast<std::uint64_t>(h.grid.combinations());
    return doc;
}

// The text view's width: a terminal's 80 columns.
constexpr std::size_t kTextWidth = 80;

std::size_t widest_line(const std::string& text) {
    std::size_t widest = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        widest = std::max(widest, end - at);
        at = end + 1;
    }
    return widest;
}

/// The columns of the efficiencies: one per frequency, or with `by_band` one per band
/// (the points of a band are next to each other) and one per frequency outside them.
struct EfficiencyColumn {
    std::string header;
    std::size_t first, count;  ///< the frequencies it averages
};

std::vector<EfficiencyColumn> efficiency_columns(const ScanHeading& h, bool by_band) {
    std::vector<EfficiencyColumn> columns;
    for (std::size_t i = 0; i < h.mhz.size(); ++i) {
        const std::string band = by_band && i < h.bands.size() ? h.bands[i] : "";
        if (!band.empty() && !columns.empty() && h.bands[columns.back().first] == band &&
            columns.back().first + columns.back().count == i) {
            ++columns.back().count;
            continue;
        }
        columns.push_back({band.empty() ? mhz_text(h.mhz[i]) + " MHz" : band, i, 1});
    }
    return columns;
}

TextTable ranked_table(const ScanHeading& h, const std::vector<ScanResult>& ranked, bool by_band) {
    TextTable t{{"Rank"}, {false}, {}};
    for (const VaryAxis& a : h.grid.axes()) {
        t.header.emplace_back(a.key());
        t.left.push_back(false);
    }
    t.header.push_back(by_swr(h) ? "Mean SWR" : h.objective == Objective::Mean ? "Mean %" : "Worst %");
    t.left.push_back(false);
    const std::vector<EfficiencyColumn> columns = efficiency_columns(h, by_band);
    for (const EfficiencyColumn& c : columns) {
        t.header.push_back(c.header);
        t.left.push_back(false);
    }
    for (std::size_t k = 0; k < ranked.size(); ++k) {
        std::vector<std::string> row{std::to_string(k + 1)};
        for (double v : h.grid.values(ranked[k].index)) row.push_back(shortest_decimal(v));
        row.push_back(fixed_text(shown(h, ranked[k].score), 2));
        for (const EfficiencyColumn& c : columns) {
            double sum = 0;
            for (std::size_t i = c.first; i < c.first + c.count; ++i) sum += shown(h, ranked[k].efficiencies[i]);
            // A band's mean to the whole percent (its mean SWR to a tenth), so that nine
            // bands fit beside a key.
            const bool band = by_band && c.first < h.bands.size() && !h.bands[c.first].empty();
            row.push_back(fixed_text(sum / static_cast<double>(c.count), by_swr(h) ? (band ? 1 : 2) : band ? 0 : 1));
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

std::string text_view(const ScanHeading& h, const std::vector<ScanResult>& ranked) {
    std::ostringstream os;
    const std::string count = "Scan: " + printable_text(h.station) + ", " +
                              shortest_decimal(static_cast<double>(h.grid.combinations())) +
                              " combinations at " + std::to_string(h.mhz.size()) + " frequencies,";
    const std::string ranking =
        by_swr(h) ? "ranked by the mean shack SWR against " + shortest_decimal(h.ref_ohm) + " ohms, lowest first"
                  : std::string("ranked by the ") + (h.objective == Objective::Mean ? "mean" : "worst") +
                        " overall efficiency (no match counts as 0 %)";
    os << count << (count.size() + 1 + ranking.size() > kTextWidth ? "\n" : " ") << ranking << "\n"
       << antenna_model_line(h.antenna, h.soil_eps) << "\n";
    if (h.coax_loss != "the model" || h.twinline_loss != "the model")
    {
        const std::string coax = "Line loss from " + h.coax_loss + " on the coax,";
        const std::string twin = h.twinline_loss + " on the twin line";
        os << coax << (coax.size() + 1 + twin.size() > kTextWidth ? "\n" : " ") << twin << "\n";
    }
    os << "\n";
    std::string table = table_text(ranked_table(h, ranked, false));
    if (widest_line(table) > kTextWidth && !h.bands.empty()) {
        table = table_text(ranked_table(h, ranked, true));
        if (by_swr(h))
            os << "Each band (by its --bands name) shows its mean shack SWR over its edges and\n"
                  "centre, to a tenth; CSV and JSON give every frequency.\n\n";
        else
            os << "Each band (by its --bands name) shows its mean efficiency % over its edges and\n"
                  "centre, to the whole percent; CSV and JSON give every frequency.\n\n";
    }
    os << table;
    return os.str();
}

}  // namespace

void write_scan_ranked(std::ostream& os, const ScanHeading& h, const std::vector<ScanResult>& ranked,
                       std::string_view format) {
    if (format == "text") {
        os << text_view(h, ranked);
        return;
    }
    if (format == "json") {
        // Streamed result by result: up to 100 000 of them are never one document.
        JsonStream out(os, JsonStream::Errors::replace);
        out.begin_object();
        const nlohmann::ordered_json heading = json_heading(h);
        for (auto it = heading.begin(); it != heading.end(); ++it) out.value(*it, it.key());
        out.begin_array("results");
        for (std::size_t k = 0; k < ranked.size(); ++k) out.value(json_result(h, ranked[k], k + 1));
        out.end();
        out.end();
        os << "\n";
        return;
    }
    write_csv_header(os, csv_names(h, true));
    std::string line;
    for (std::size_t k = 0; k < ranked.size(); ++k) {
        line.clear();
        append_csv_record(line, csv_cells(h, ranked[k], k + 1));
        os << line;
    }
}

std::string scan_ranked(const ScanHeading& h, const std::vector<ScanResult>& ranked, std::string_view format) {
    std::ostringstream os;
    write_scan_ranked(os, h, ranked, format);
    return os.str();
}

ScanStream::ScanStream(std::ostream& out, const ScanHeading& heading, bool json,
                       const nlohmann::ordered_json* shard, const std::string& csv_preface)
    : out_(out), heading_(heading), json_(json) {
    std::vector<std::string> names;
    for (const VaryAxis& a : heading.grid.axes()) names.emplace_back(a.key());
    value_keys_ = json_keys(names);
    score_key_ = json_keys({score_name(heading.objective)}).front();
    if (!json_) {
        out_ << csv_preface;
        write_csv_header(out_, csv_names(heading_, false));
        return;
    }
    nlohmann::ordered_json doc = json_heading(heading_);
    if (shard) doc["shard"] = *shard;
    // A file name as the label need not be UTF-8: its broken bytes are replaced, not fatal.
    std::string head = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    head.pop_back();  // reopen the object after its last member
    while (!head.empty() && (head.back() == '\n' || head.back() == ' ')) head.pop_back();
    out_ << head << ",\n  \"results\": [";
}

// {"values":{KEY:V,...},"mean_eff_pct":S,"eff_pct":[E,...]}, written field by field.
std::string ScanStream::record(const ScanResult& r) const {
    std::string line;
    if (!json_) {
        append_csv_record(line, csv_cells(heading_, r, 0));
        return line;
    }
    line += "{\"values\":";
    std::vector<Cell> values;
    for (double v : heading_.grid.values(r.index)) values.emplace_back(v);
    append_json_object(line, value_keys_, values);
    line += ',';
    line += score_key_;
    append_json_number(line, shown(heading_, r.score));
    line += ",\"" + point_name(heading_) + "\":[";
    for (std::size_t k = 0; k < r.efficiencies.size(); ++k) {
        if (k) line += ',';
        append_json_number(line, shown(heading_, r.efficiencies[k]));
    }
    line += "]}";
    return line;
}

void ScanStream::add(const std::string& record) {
    if (json_) out_ << (first_ ? "\n    " : ",\n    ");
    out_ << record;
    first_ = false;
}

void ScanStream::append(std::string& text, const ScanResult& result, std::size_t k) const {
    if (json_) text += k == 0 ? "\n    " : ",\n    ";
    text += record(result);
}

void ScanStream::add_joined(const std::string& text, std::size_t count) {
    out_ << text;
    if (count > 0) first_ = false;
}

void ScanStream::finish() {
    if (json_) out_ << (first_ ? "]\n}\n" : "\n  ]\n}\n");
}
