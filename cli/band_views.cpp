#include "cli/band_views.h"

#include <optional>
#include <sstream>

#include "cli/antenna_option.h"
#include "cli/text_table.h"
#include "export/report_fields.h"
#include "export/result_fields.h"
#include "export/table_writers.h"
#include "export/tuning_table.h"
#include "models/tuner_network.h"
#include "text/number_text.h"
#include "text/printable_text.h"

namespace {

std::string band_label(const FrequencyPoint& p) {
    return p.band.empty() ? std::string() : std::string(p.band) + "m";
}

Cell band_cell(const FrequencyPoint& p) {
    if (p.band.empty()) return std::monostate{};
    return band_label(p);
}

double result(const SystemState& s, std::string_view name) { return find_result(name)->number(s); }

// A result that is a text or a flag (where the tuner's shunt stands, whether it matched).
Cell result_cell(const SystemState& s, std::string_view name) { return find_result(name)->cell(s); }

// The tuner element as a person reads it: a coil in uH or a capacitor in pF.
std::string element_text(const SystemState& s, std::string_view part) {
    if (!matched(s.SIDE)) return "no match";
    const std::string base = "tuner_" + std::string(part) + "_";
    const double uh = result(s, base + "uh");
    if (std::isfinite(uh)) return fixed_text(uh, 3) + " uH";
    return fixed_text(result(s, base + "pf"), 1) + " pF";
}

// The columns every single-station band table ends with, after its tuner columns.
const std::vector<std::string> kChainColumns = {"Shack SWR", "Coax SWR", "Twin SWR", "Tuner dB", "Coax dB",
                                                "Twin dB",   "Dipole dB", "Eff %",   "Loss dB",  "S-units"};

// A single-station table headed by `leading` (band, MHz and the tuner's columns), each
// left-aligned where `leading_left` says, then the chain's columns, all numbers.
TextTable single_station_table(std::vector<std::string> leading, std::vector<bool> leading_left) {
    leading.insert(leading.end(), kChainColumns.begin(), kChainColumns.end());
    leading_left.resize(leading.size(), false);
    return {std::move(leading), std::move(leading_left), {}};
}

// `row` (band, MHz and the tuner's cells) followed by the chain's cells of one point.
std::vector<std::string> with_chain_cells(std::vector<std::string> row, const SystemState& s,
                                          const PointReport& report) {
    for (std::string cell : {fixed_text(report.shack_swr, 2), fixed_text(s.SWR3, 2), fixed_text(s.SWR2, 2),
                             fixed_text(result(s, "tuner_loss_db"), 2), fixed_text(s.DB3, 2),
                             fixed_text(s.DB2, 2), fixed_text(s.DB1, 2), fixed_text(overall_efficiency(s), 1),
                             fixed_text(s.DBTOT, 2), fixed_text(result(s, "overall_s_units"), 2)})
        row.push_back(std::move(cell));
    return row;
}

// The user's own network: its parts compactly in one column, or no match.
TextTable own_network_table(const BandTable& t) {
    const std::string network(network_name(t.rows.front().computed.front().network.network));
    TextTable table = single_station_table({"Band", "MHz", "Tuner " + network}, {true, false, true});
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const BandRow& row = t.rows[i];
        const SystemState& s = row.computed.front();
        table.rows.push_back(with_chain_cells({row.point.band.empty() ? "-" : band_label(row.point),
                                               mhz_text(row.point.mhz),
                                               matched(s.SIDE) ? network_parts_text(s) : "no match"},
                                              s, t.reports[i].front()));
    }
    return table;
}

TextTable single_table(const BandTable& t) {
    if (!t.rows.empty() && t.rows.front().computed.front().network.network != TunerNetwork::any_l)
        return own_network_table(t);
    TextTable table = single_station_table({"Band", "MHz", "Series", "Shunt", "Shunt at"},
                                           {true, false, false, false, true});
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const BandRow& row = t.rows[i];
        const SystemState& s = row.computed.front();
        const std::string_view at = tuner_shunt_at(s);
        table.rows.push_back(with_chain_cells({row.point.band.empty() ? "-" : band_label(row.point),
                                               mhz_text(row.point.mhz), element_text(s, "series"),
                                               element_text(s, "shunt"),
                                               at == "none" ? "no match" : std::string(at)},
                                              s, t.reports[i].front()));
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
            const bool match = matched(row.computed[k].SIDE);
            cells.push_back(match ? fixed_text(row.computed[k].DBTOT, 2) : "no match");
            if (k > 0) cells.push_back(fixed_text(loss_difference_db(row, k), 2));
        }
        table.rows.push_back(std::move(cells));
    }
    return table;
}

std::string heading(const BandTable& t) {
    const std::string antenna = antenna_model_line(t.antenna, t.soil_eps) + "\n";
    if (!t.comparison()) return "Bands: " + printable_text(t.labels.front()) + "\n" + antenna + "\n";
    std::string text = "Bands: overall loss compared with station 1 (positive: more loss)\n";
    for (std::size_t k = 0; k < t.labels.size(); ++k)
        text += "  " + std::to_string(k + 1) + "  " + printable_text(t.labels[k]) + "\n";
    return text + antenna + "\n";
}

std::string footnote(const BandTable& t) {
    // The user's own tuner says why, point by point.
    std::string reasons;
    for (const BandRow& row : t.rows)
        for (std::size_t k = 0; k < row.computed.size(); ++k) {
            const SystemState& s = row.computed[k];
            if (s.network.network == TunerNetwork::any_l || matched(s.SIDE)) continue;
            reasons += "  " + (row.point.band.empty() ? "" : band_label(row.point) + " ") + mhz_text(row.point.mhz) +
                       " MHz" + (t.comparison() ? ", station " + std::to_string(k + 1) : "") + ": " +
                       printable_text(s.network.no_match_reason) + "\n";
        }
    if (!reasons.empty()) return "\nno match with this tuner:\n" + reasons;
    for (const BandRow& row : t.rows)
        for (const SystemState& s : row.computed)
            if (!matched(s.SIDE) || !std::isfinite(s.DBTOT))
                return "\nno match: the tuner cannot match the load there; ***: cannot be computed\n";
    return "";
}

// On NEC-2's antenna one station's table ends with how loud it is and at what angle.
TextTable with_gain_columns(TextTable table, const BandTable& t) {
    if (t.antenna != AntennaModel::Nec) return table;
    table.header.insert(table.header.end(), {"System gain dBi", "Take-off deg"});
    table.left.insert(table.left.end(), {false, false});
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const SystemGain& g = t.reports[i].front().gain;
        table.rows[i].push_back(fixed_text(g.system_gain_dbi, 2));
        table.rows[i].push_back(fixed_text(g.takeoff_deg, 0));
    }
    return table;
}

TextTable view_table(const BandTable& t) {
    return t.comparison() ? comparison_table(t) : with_gain_columns(single_table(t), t);
}

// Why one station's table has no system gain, under it.
std::string gain_note(const BandTable& t) {
    if (t.comparison() || t.antenna == AntennaModel::Nec || t.rows.empty()) return "";
    return "\nSystem gain and take-off angle: none, our dipole model computes no far field; NEC-2's antenna "
           "(nec2c installed, or --antenna nec) gives them\n";
}

const std::vector<double>& elevations_of(const BandTable& t) {
    return t.reports.empty() ? kDefaultGainElevations : t.reports.front().front().gain.elevations_deg;
}

// One named value of a station's report at a point.
Cell report_cell(const PointReport& r, std::string_view name) {
    for (const ReportField& f : kReportFields)
        if (f.name == name) return f.cell(r);
    for (const ReportField& f : kGainFields)
        if (f.name == name) return f.cell(r);
    return Cell{};
}

std::string report_number(const PointReport& r, std::string_view name, int decimals) {
    const Cell c = report_cell(r, name);
    return std::holds_alternative<double>(c) ? fixed_text(std::get<double>(c), decimals)
                                             : std::string(kNotComputedText);
}

std::string band_column(const FrequencyPoint& p) { return p.band.empty() ? "-" : band_label(p); }

// "ok", "outside" or "-" (no limits given, or no match) for one point's tuner.
std::string limits_word(const PointReport& r) {
    if (!r.breaches.empty()) return "outside";
    return r.limits_given && r.power ? "ok" : "-";
}

// The short names of the user's own network's parts in the power table's headings: a
// T's or pi's C1, L, C2; an L's L and C.
std::vector<std::string> part_labels(const std::vector<NetworkPartPower>& parts) {
    std::vector<std::string> labels;
    for (const NetworkPartPower& p : parts)
        labels.push_back(p.setting.coil ? "L" : parts.size() == 3 ? "C" + std::to_string(p.capacitor) : "C");
    return labels;
}

// "Max W" where the station rates its tuner: the power at which the first part reaches
// a rating, 0 where a part lies outside its range, "-" where nothing limits it.
bool shows_power_limit(const BandTable& t) {
    for (const auto& reports : t.reports)
        if (reports.front().ratings_given) return true;
    return false;
}

std::string power_limit_text(const PointReport& r) {
    if (!r.power) return "no match";
    return std::isnan(r.rating.power_limit_w) ? "-" : fixed_text(r.rating.power_limit_w, 0);
}

TextTable power_table(const BandTable& t) {
    TextTable table{{"Band", "MHz", "Radiated W", "Tuner W", "Coax W", "Twin W", "Dipole W", "Coax V", "Twin V"},
                    {true, false, false, false, false, false, false, false, false},
                    {}};
    // The screen's L by its series and shunt parts; the user's own network part by part,
    // each with its volts RMS and peak, amperes and loss.
    const SystemState& first = t.rows.front().computed.front();
    const bool own = first.network.network != TunerNetwork::any_l;
    std::vector<std::string> labels;
    for (std::size_t i = 0; own && i < t.reports.size() && labels.empty(); ++i)
        labels = part_labels(t.reports[i].front().parts);
    if (!own)
        for (const char* h : {"Series V", "Series A", "Shunt V", "Shunt A"}) table.header.emplace_back(h);
    for (const std::string& l : labels)
        for (const char* h : {" V", " Vpk", " A", " W"}) table.header.push_back(l + h);
    const bool max_w = shows_power_limit(t);
    if (max_w) table.header.emplace_back("Max W");
    table.header.emplace_back("Limits");
    table.left.resize(table.header.size(), false);
    table.left.back() = true;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const PointReport& r = t.reports[i].front();
        std::vector<std::string> cells{band_column(t.rows[i].point), mhz_text(t.rows[i].point.mhz)};
        for (const char* name : {"radiated_w", "tuner_lost_w", "coax_lost_w", "twinline_lost_w", "dipole_lost_w",
                                 "coax_v_max_v", "twinline_v_max_v"})
            cells.push_back(r.power ? report_number(r, name, 2) : "no match");
        if (!own)
            for (const char* name : {"tuner_series_v", "tuner_series_a", "tuner_shunt_v", "tuner_shunt_a"})
                cells.push_back(r.power ? report_number(r, name, 2) : "no match");
        for (std::size_t k = 0; k < labels.size(); ++k) {
            if (!r.power || k >= r.parts.size()) {
                cells.insert(cells.end(), 4, r.power ? std::string(kNotComputedText) : "no match");
                continue;
            }
            const NetworkPartPower& p = r.parts[k];
            for (double v : {p.v_rms, std::sqrt(2.0) * p.v_rms, p.a_rms, p.loss_w}) cells.push_back(fixed_text(v, 2));
        }
        if (max_w) cells.push_back(power_limit_text(r));
        cells.push_back(limits_word(r));
        table.rows.push_back(std::move(cells));
    }
    return table;
}

TextTable line_loss_table(const BandTable& t) {
    TextTable table{{"Band", "MHz", "Coax model dB", "Coax sheet dB", "Twin model dB", "Twin sheet dB"},
                    {true, false, false, false, false, false},
                    {}};
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const PointReport& r = t.reports[i].front();
        const auto sheet = [](const LineLossReport& l) {
            return std::isfinite(l.datasheet_db_per_30m)
                       ? fixed_text(l.datasheet_db_per_30m, 3) + (l.extrapolated ? " x" : "")
                       : "-";
        };
        table.rows.push_back({band_column(t.rows[i].point), mhz_text(t.rows[i].point.mhz),
                              fixed_text(r.coax.model_db_per_30m, 3), sheet(r.coax),
                              fixed_text(r.twinline.model_db_per_30m, 3), sheet(r.twinline)});
    }
    return table;
}

std::string source_of(const LineLossReport& line, const std::string& type) {
    if (line.floored) return "the model (the datasheet of " + type + " is below its conductors' loss)";
    return line.used ? "the datasheet of " + type : "the model";
}

// The lines after a table: indented in the text view, a Markdown list in Markdown (a
// numbered one when each line is a station's), with the text escaped there.
struct FooterStyle {
    bool markdown;
    std::string item(const std::string& line, std::optional<std::size_t> station = std::nullopt) const {
        if (!markdown) return "  " + (station ? std::to_string(*station) + "  " : std::string()) + line + "\n";
        return (station ? std::to_string(*station) + ". " : std::string("- ")) + markdown_escaped(line) + "\n";
    }
};

std::string breaches_text(const BandTable& t, FooterStyle style) {
    std::string text;
    for (std::size_t i = 0; i < t.rows.size(); ++i)
        for (std::size_t k = 0; k < t.reports[i].size(); ++k)
            for (const std::string& b : t.reports[i][k].breaches)
                text += style.item((t.rows[i].point.band.empty() ? "" : band_label(t.rows[i].point) + " ") +
                                   mhz_text(t.rows[i].point.mhz) + " MHz" +
                                   (t.comparison() ? ", station " + std::to_string(k + 1) : "") + ": " + b);
    return text.empty() ? "" : "\nOutside the tuner's limits:\n" + std::string(style.markdown ? "\n" : "") + text;
}

// The coils that run hot, point by point.
std::string warnings_text(const BandTable& t, FooterStyle style) {
    std::string text;
    for (std::size_t i = 0; i < t.rows.size(); ++i)
        for (std::size_t k = 0; k < t.reports[i].size(); ++k)
            for (const std::string& w : t.reports[i][k].rating.warnings)
                text += style.item((t.rows[i].point.band.empty() ? "" : band_label(t.rows[i].point) + " ") +
                                   mhz_text(t.rows[i].point.mhz) + " MHz" +
                                   (t.comparison() ? ", station " + std::to_string(k + 1) : "") + ": " + w);
    return text.empty() ? "" : "\nTuner warnings:\n" + std::string(style.markdown ? "\n" : "") + text;
}

// What the power table's own columns are, where it has them.
std::string power_table_note(const BandTable& t) {
    std::string note;
    const SystemState& first = t.rows.front().computed.front();
    if (first.network.network != TunerNetwork::any_l) {
        for (std::size_t i = 0; i < t.reports.size() && note.empty(); ++i) {
            const std::vector<NetworkPartPower>& parts = t.reports[i].front().parts;
            const std::vector<std::string> labels = part_labels(parts);
            for (std::size_t k = 0; k < parts.size(); ++k)
                note += (k ? ", " : "") + labels[k] + " the " + std::string(parts[k].name);
        }
        if (!note.empty()) note = " (" + note + "; V RMS, Vpk peak, A RMS, W lost)";
    }
    if (shows_power_limit(t)) note += "; Max W: the power at which the first part reaches a rating";
    return note;
}

// One station: its power table and line-loss table, saying the coil Q and where each
// line's loss came from. Several: each station's coil Q and line-loss sources. Then
// every limit of the user's tuner broken, point by point.
std::string reports_text(const BandTable& t, bool markdown) {
    if (t.rows.empty()) return "";
    const auto table = [markdown](const TextTable& x) { return markdown ? table_markdown(x) : table_text(x); };
    const FooterStyle style{markdown};
    std::string text = "\n";
    for (std::size_t k = 0; k < t.labels.size(); ++k) {
        const PointReport& r = t.reports.front()[k];
        const std::string line = "Coils of Q " + shortest_decimal(r.coil_q) +
                                 (r.capacitor_q ? ", capacitors of Q " + shortest_decimal(*r.capacitor_q) : "") +
                                 "; line loss from " +
                                 source_of(r.coax, t.coax_types[k]) + " on the coax, " +
                                 source_of(r.twinline, t.twinline_types[k]) + " on the twin line";
        if (t.comparison())
            text += style.item(line, k + 1);
        else
            text += markdown ? markdown_escaped(line) + "\n" : line + "\n";
    }
    if (!t.comparison()) {
        text += "\nPower, " + shortest_decimal(t.reports.front().front().transmitter_w) +
                " W at the transmitter: W radiated and lost in each part, the largest RMS volts on "
                "each line, the tuner parts' volts and amperes" + power_table_note(t) + "\n\n" +
                table(power_table(t));
        if (!t.coax_types[0].empty() || !t.twinline_types[0].empty())
            text += "\nMatched line loss per 30 m, the model's and the datasheet's (x: extrapolated)\n\n" +
                    table(line_loss_table(t));
    }
    return text + breaches_text(t, style) + warnings_text(t, style);
}

}  // namespace

std::string bands_text(const BandTable& t) {
    return heading(t) + table_text(view_table(t)) + footnote(t) + gain_note(t) + reports_text(t, false);
}

std::string bands_markdown(const BandTable& t) {
    std::string stations;  // which station is which, as the text view's "1 ... / 2 ..."
    if (t.comparison()) {
        for (std::size_t k = 0; k < t.labels.size(); ++k)
            stations += FooterStyle{true}.item(printable_text(t.labels[k]), k + 1);
        stations += "\n";
    }
    return "**" + markdown_escaped(heading(t).substr(0, heading(t).find('\n'))) + "**\n\n" + stations +
           antenna_model_line(t.antenna, t.soil_eps) + "\n\n" + table_markdown(view_table(t)) +
           markdown_escaped(footnote(t)) + markdown_escaped(gain_note(t)) + reports_text(t, true);
}

std::string bands_csv(const BandTable& t) {
    std::ostringstream os;
    if (!t.comparison()) {
        std::vector<std::string> names{"band", "mhz"};
        for (const std::string& n : result_names()) names.push_back(n);
        names.emplace_back("antenna_model");
        for (const std::string& n : report_names(ReportFormat::csv, elevations_of(t))) names.push_back(n);
        write_csv_header(os, names);
        for (std::size_t i = 0; i < t.rows.size(); ++i) {
            const BandRow& row = t.rows[i];
            std::vector<Cell> cells{band_cell(row.point), row.point.mhz};
            for (Cell& c : result_cells(row.computed.front())) cells.push_back(std::move(c));
            cells.emplace_back(std::string(antenna_model_name(t.antenna)));
            for (Cell& c : report_cells(t.reports[i].front())) cells.push_back(std::move(c));
            write_csv_record(os, cells);
        }
        return os.str();
    }
    write_csv_header(os, {"band", "mhz", "station", "tuner_matched", "tuner_shunt_at", "overall_loss_db",
                          "loss_difference_db", "shack_swr", "antenna_model", "radiated_w", "tuner_coil_q",
                          "tuner_limits", "coax_loss_source", "twinline_loss_source", "system_gain_dbi",
                          "nec_takeoff_deg", "eirp_w"});
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const BandRow& row = t.rows[i];
        for (std::size_t k = 0; k < row.computed.size(); ++k)
            write_csv_record(os, {band_cell(row.point), row.point.mhz, t.labels[k],
                                  result_cell(row.computed[k], "tuner_matched"),
                                  result_cell(row.computed[k], "tuner_shunt_at"),
                                  number_cell(row.computed[k].DBTOT),
                                  number_cell(loss_difference_db(row, k)),
                                  report_cell(t.reports[i][k], "shack_swr"),
                                  std::string(antenna_model_name(t.antenna)),
                                  report_cell(t.reports[i][k], "radiated_w"),
                                  report_cell(t.reports[i][k], "tuner_coil_q"),
                                  report_cell(t.reports[i][k], "tuner_limits"),
                                  report_cell(t.reports[i][k], "coax_loss_source"),
                                  report_cell(t.reports[i][k], "twinline_loss_source"),
                                  report_cell(t.reports[i][k], "system_gain_dbi"),
                                  report_cell(t.reports[i][k], "nec_takeoff_deg"),
                                  report_cell(t.reports[i][k], "eirp_w")});
    }
    return os.str();
}

nlohmann::ordered_json bands_json(const BandTable& t) {
    nlohmann::ordered_json doc;
    if (t.comparison())
        doc["stations"] = t.labels;
    else
        doc["station"] = t.labels.front();
    doc["antenna_model"] = std::string(antenna_model_name(t.antenna));
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const BandRow& row = t.rows[i];
        nlohmann::ordered_json r;
        r["band"] = json_cell(band_cell(row.point));
        r["mhz"] = row.point.mhz;
        if (!t.comparison()) {
            r["results"] = json_object(result_names(), result_cells(row.computed.front()));
            const nlohmann::ordered_json report = report_json(t.reports[i].front());
            for (auto group = report.begin(); group != report.end(); ++group) r[group.key()] = *group;
        } else {
            r["stations"] = nlohmann::ordered_json::array();
            for (std::size_t k = 0; k < row.computed.size(); ++k)
                r["stations"].push_back(json_object(
                    {"station", "tuner_matched", "tuner_shunt_at", "overall_loss_db", "loss_difference_db",
                     "shack_swr", "radiated_w", "tuner_coil_q", "tuner_limits", "coax_loss_source",
                     "twinline_loss_source", "system_gain_dbi", "nec_takeoff_deg", "eirp_w"},
                    {t.labels[k], result_cell(row.computed[k], "tuner_matched"),
                     result_cell(row.computed[k], "tuner_shunt_at"),
                     number_cell(row.computed[k].DBTOT), number_cell(loss_difference_db(row, k)),
                     report_cell(t.reports[i][k], "shack_swr"), report_cell(t.reports[i][k], "radiated_w"),
                     report_cell(t.reports[i][k], "tuner_coil_q"),
                     report_cell(t.reports[i][k], "tuner_limits"),
                     report_cell(t.reports[i][k], "coax_loss_source"),
                     report_cell(t.reports[i][k], "twinline_loss_source"),
                     report_cell(t.reports[i][k], "system_gain_dbi"),
                     report_cell(t.reports[i][k], "nec_takeoff_deg"), report_cell(t.reports[i][k], "eirp_w")}));
        }
        rows.push_back(std::move(r));
    }
    doc["rows"] = std::move(rows);
    return doc;
}

std::string bands_tuning_text(const BandTable& t, bool markdown) {
    const TuningCells cells = tuning_cells(tuning_chart(t.rows));
    const TextTable table{cells.header, cells.left, cells.rows};
    const SystemState& first = t.rows.front().computed.front();
    std::string caption = tuning_caption(first.network.network, t.reports.front().front().coil_q);
    std::string reasons;
    for (const std::string& line : cells.no_match) reasons += FooterStyle{markdown}.item(printable_text(line));
    if (!reasons.empty()) reasons = "\nno match with this tuner:\n" + std::string(markdown ? "\n" : "") + reasons;
    if (!markdown)
        return "Tuning chart: " + printable_text(t.labels.front()) + "\n" + antenna_model_line(t.antenna) + "\n" +
               caption + "\n\n" + table_text(table) + reasons;
    caption[caption.find('\n')] = ' ';
    return "**Tuning chart: " + markdown_escaped(printable_text(t.labels.front())) + "**\n\n" +
           antenna_model_line(t.antenna) + "\n\n" + markdown_escaped(caption) + "\n\n" + table_markdown(table) +
           reasons;
}
