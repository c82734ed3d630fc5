#include "cli/show_views.h"

#include <cmath>
#include <sstream>

#include "analysis/evaluate.h"
#include "cli/antenna_option.h"
#include "cli/text_table.h"
#include "export/part_fields.h"
#include "export/report_fields.h"
#include "export/result_fields.h"
#include "export/table_writers.h"
#include "models/tuner_network.h"
#include "nec/output.h"
#include "state/inputs.h"
#include "station/evaluation.h"
#include "text/number_text.h"
#include "text/printable_text.h"

namespace {

/// A part of the chain as the readable views group it: its title, the station-file
/// tables of its inputs and the prefix of its results, from the transmitter outwards.
struct Part {
    std::string_view title;
    std::string_view tables[2];
    std::string_view results;
};

constexpr Part kParts[] = {
    {"Tuner (L-network)", {}, "tuner_"},
    {"Coaxial line", {"coax"}, "coax_"},
    {"Balun", {"balun"}, ""},
    {"Twin line", {"twinline"}, "twinline_"},
    {"Dipole", {"dipole", "ground"}, "dipole_"},
    {"Whole installation", {}, "overall_"},
};

/// Readable names of the inputs and results, by the name after the part's prefix.
struct Label {
    std::string_view key;
    std::string_view text;
};

constexpr Label kLabels[] = {
    {"length_m", "length"},
    {"zo_ohm", "Zo"},
    {"inner_mm", "inner diameter"},
    {"velocity", "velocity factor"},
    {"ratio", "impedance ratio"},
    {"wire_mm", "wire diameter"},
    {"height_m", "height"},
    {"resistivity_ohm_m", "soil resistivity"},
    {"r_in_ohm", "input resistance"},
    {"x_in_ohm", "input reactance"},
    {"swr", "SWR"},
    {"db_per_30m", "matched loss per 30 m"},
    {"eff_pct", "efficiency"},
    {"loss_db", "loss"},
    {"wavelengths", "electrical length"},
    {"series_x_ohm", "series reactance"},
    {"shunt_x_ohm", "shunt reactance"},
    {"shunt_at", "shunt element at"},
    {"series_uh", "series coil"},
    {"series_pf", "series capacitor"},
    {"shunt_uh", "shunt coil"},
    {"shunt_pf", "shunt capacitor"},
    {"s_units", "S-units"},
};

std::string label_of(std::string_view key) {
    for (const Label& l : kLabels)
        if (l.key == key) return std::string(l.text);
    return std::string(key);
}

std::string_view table_of(std::string_view file_key) {
    return file_key.substr(0, file_key.find('.'));
}

struct ViewRow {
    std::string part;
    std::string quantity;
    std::string value;
    std::string unit;
};

bool belongs(const Part& part, std::string_view table) {
    for (std::string_view t : part.tables)
        if (!t.empty() && t == table) return true;
    return false;
}

// A tuner part is either a coil or a capacitor: the other kind's row says nothing. A T
// or pi has no one series and shunt element: its parts are listed instead.
bool shown_in_text(const ResultField& f, const SystemState& s) {
    const bool three_parts = s.network.network == TunerNetwork::t || s.network.network == TunerNetwork::pi;
    if (three_parts && (f.name.starts_with("tuner_series") || f.name.starts_with("tuner_shunt")))
        return false;
    if (f.cell) return false;
    const bool kind_only = f.unit == "uH" || f.unit == "pF";
    return !kind_only || std::isfinite(f.number(s)) || !matched(s.SIDE);
}

// The shunt element's end, and for the user's own network its name, parts or reason.
void add_cell_rows(const std::string& title, const ResultField& f, const SystemState& s,
                   std::vector<ViewRow>& rows) {
    const Cell c = f.cell(s);
    const std::string* text = std::get_if<std::string>(&c);
    if (f.name == "tuner_shunt_at" && text) rows.push_back({title, label_of("shunt_at"), *text, ""});
    if (s.network.network == TunerNetwork::any_l) return;
    if (f.name == "tuner_network" && text) {
        rows.push_back({title, "network", *text, ""});
        if (matched(s.SIDE)) rows.push_back({title, "parts", network_parts_text(s), ""});
    }
    if (f.name == "tuner_no_match_reason" && text)
        rows.push_back({title, "match", "no match with this tuner: " + *text, ""});
}

// The tuner's block names its network: the screen's L and lc and cl are L-networks.
std::string part_title(const Part& part, const SystemState& s) {
    if (part.results != "tuner_") return std::string(part.title);
    if (s.network.network == TunerNetwork::t) return "Tuner (T-network)";
    if (s.network.network == TunerNetwork::pi) return "Tuner (pi-network)";
    return std::string(part.title);
}

void add_part_rows(const Part& part, const ShownStation& shown, std::vector<ViewRow>& rows) {
    const std::string title = part_title(part, shown.s);
    for (const InputSpec& in : kInputs)
        if (belongs(part, table_of(in.file_key)))
            rows.push_back({title, label_of(in.file_key.substr(in.file_key.find('.') + 1)),
                            readable_text(shown.station.inputs.*in.member), std::string(in.unit)});
    if (part.results.empty()) return;
    for (const ResultField& f : kResultFields) {
        if (f.name.substr(0, part.results.size()) != part.results) continue;
        if (f.cell) {
            add_cell_rows(title, f, shown.s, rows);
            continue;
        }
        if (!f.text && !shown_in_text(f, shown.s)) continue;
        const std::string label = label_of(f.name.substr(part.results.size()));
        const std::string unit = f.name.ends_with("wavelengths") ? "wavelengths" : std::string(f.unit);
        rows.push_back({title, label, f.text ? std::string(f.text(shown.s)) : readable_text(f.number(shown.s)),
                        unit});
    }
}

std::vector<ViewRow> view_rows(const ShownStation& shown) {
    std::vector<ViewRow> rows;
    for (const Part& part : kParts) add_part_rows(part, shown, rows);
    return rows;
}

std::string heading(const ShownStation& shown) {
    const std::string at = "at " + readable_text(shown.s.FREQ) + " MHz";
    return shown.station.name.empty() ? "At" + at.substr(2) : printable_text(shown.station.name) + ", " + at;
}

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// ---- A listed chain's views ----------------------------------------------------------

bool is_antenna_table(std::string_view table) {
    return table == "dipole" || table == "ground" || table == "operating";
}

nlohmann::ordered_json entry_json(const PartEntry& e) {
    nlohmann::ordered_json one;
    one["kind"] = e.kind;
    one["name"] = e.name;
    for (const PartValue& v : e.keys) {
        if (const auto* d = std::get_if<double>(&v.value)) one[v.key] = json_cell(number_cell(*d));
        else if (const auto* i = std::get_if<long long>(&v.value)) one[v.key] = *i;
        else one[v.key] = std::get<std::string>(v.value);
    }
    return one;
}

const PartFigures* listed_tuner(const ChainWalk& walk) {
    return walk.has_tuner ? &walk.parts[walk.tuner_index] : nullptr;
}

nlohmann::ordered_json listed_json(const ShownStation& shown) {
    const ChainWalk& walk = *shown.walk;
    nlohmann::ordered_json doc;
    doc["name"] = shown.station.name;
    doc["antenna_model"] = std::string(antenna_model_name(shown.antenna));
    nlohmann::ordered_json inputs = nlohmann::ordered_json::object();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const PartEntry& e : shown.station.part_entries) list.push_back(entry_json(e));
    inputs["parts"] = list;
    for (const InputSpec& in : kInputs) {
        const std::string table(table_of(in.file_key));
        if (is_antenna_table(table))
            inputs[table][std::string(in.file_key.substr(table.size() + 1))] = shown.station.inputs.*in.member;
    }
    doc["inputs"] = inputs;
    nlohmann::ordered_json results = nlohmann::ordered_json::object();
    const std::vector<std::string> names = result_names();
    const std::vector<Cell> cells = result_cells(shown.s);
    for (std::size_t k = 0; k < names.size(); ++k)
        if (names[k].starts_with("dipole_")) results[names[k]] = json_cell(cells[k]);
    const std::vector<std::string> own = listed_result_names();
    const std::vector<Cell> own_cells = listed_result_cells(walk, shown.report.ref_ohm);
    for (std::size_t k = 0; k < own.size(); ++k) results[own[k]] = json_cell(own_cells[k]);
    doc["results"] = results;
    doc["power"] = {{"transmitter_w", json_cell(number_cell(walk.transmitter_w))},
                    {"dipole_in_w", json_cell(number_cell(walk.dipole_in_w))},
                    {"dipole_lost_w", json_cell(number_cell(walk.dipole_lost_w))},
                    {"radiated_w", json_cell(number_cell(walk.radiated_w))}};
    if (const PartFigures* t = listed_tuner(walk)) {
        nlohmann::ordered_json tuner;
        tuner["name"] = t->name;
        tuner["network"] = std::string(network_name(t->step.tuner.network.network));
        tuner["matched"] = walk.matched;
        tuner["parts"] = walk.matched ? nlohmann::ordered_json(network_parts_text(t->step.tuner)) : nullptr;
        tuner["no_match_reason"] = walk.matched ? nlohmann::ordered_json(nullptr)
                                                : nlohmann::ordered_json(t->step.tuner.network.no_match_reason);
        doc["tuner"] = tuner;
    } else {
        doc["tuner"] = nullptr;
    }
    doc["parts"] = parts_json(walk);
    doc["gain"] = report_json(shown.report).at("gain");
    doc["warnings"] = walk.warnings;
    return doc;
}

std::string listed_csv(const ShownStation& shown) {
    const ChainWalk& walk = *shown.walk;
    std::vector<std::string> names{"name", "antenna_model"};
    std::vector<Cell> cells{shown.station.name, std::string(antenna_model_name(shown.antenna))};
    for (const InputSpec& in : kInputs) {
        if (!is_antenna_table(table_of(in.file_key))) continue;
        names.emplace_back(in.file_key);
        cells.push_back(number_cell(shown.station.inputs.*in.member));
    }
    const std::vector<std::string> results = result_names();
    std::vector<Cell> result = result_cells(shown.s);
    for (std::size_t k = 0; k < results.size(); ++k)
        if (results[k].starts_with("dipole_")) {
            names.push_back(results[k]);
            cells.push_back(std::move(result[k]));
        }
    for (const std::string& n : listed_result_names()) names.push_back(n);
    for (Cell& c : listed_result_cells(walk, shown.report.ref_ohm)) cells.push_back(std::move(c));
    append_part_columns(walk, names, cells);
    for (std::string& n : gain_names(ReportFormat::csv, shown.report.gain.elevations_deg)) names.push_back(std::move(n));
    for (Cell& c : gain_cells(shown.report, ReportFormat::csv)) cells.push_back(std::move(c));
    std::ostringstream os;
    write_csv_header(os, names);
    write_csv_record(os, cells);
    return os.str();
}

std::string part_title(const PartSpec& p) {
    std::string title = printable_text(p.name) + " (" + std::string(part_kind_name(p.kind));
    if (!p.type.empty()) title += ", " + p.type;
    if (p.kind == PartKind::balun) {
        title += ", " + readable_text(p.ratio) + ":1 " + std::string(balun_model_name(p.balun));
        if (p.core) title += ", " + readable_text(p.core->turns) + " turns on " +
                             (p.core->stack > 1 ? readable_text(p.core->stack) + " x " : std::string()) +
                             p.core->size + " mix " + p.core->mix;
    }
    if (p.kind == PartKind::choke && p.core)
        title += ", " + readable_text(p.core->turns) + " turns on " + p.core->size + " mix " + p.core->mix;
    if (p.kind == PartKind::tuner) title += ", " + std::string(network_name(p.tuner.network));
    return title + ")";
}

std::vector<ViewRow> listed_rows(const ShownStation& shown) {
    const ChainWalk& walk = *shown.walk;
    std::vector<ViewRow> rows;
    for (std::size_t k = 0; k < walk.parts.size(); ++k) {
        const PartFigures& p = walk.parts[k];
        const std::string title = std::to_string(k + 1) + ". " + part_title(shown.station.parts[k]);
        if (p.kind == PartKind::coax || p.kind == PartKind::twinline)
            rows.push_back({title, "length", readable_text(shown.station.parts[k].line.length_m), "m"});
        for (const PartField& f : kPartFields) {
            if (!carries(f, p)) continue;
            const double v = f.number(p);
            if (!std::isfinite(v) && (f.name == "swr" || f.name.starts_with("core") || f.name.starts_with("flux")))
                continue;
            rows.push_back({title, std::string(f.label), readable_text(v), std::string(f.unit)});
        }
        if (std::isfinite(p.flux_limit_mt))
            rows.push_back({title, "usual flux limit", readable_text(p.flux_limit_mt), "mT"});
        if (std::isfinite(p.core_z.real()))
            rows.push_back({title, p.kind == PartKind::balun && shown.station.parts[k].balun == BalunModel::voltage
                                       ? "magnetising impedance" : "choking impedance",
                            readable_text(p.core_z.real()) + (p.core_z.imag() < 0 ? " - j" : " + j") +
                                readable_text(std::abs(p.core_z.imag())),
                            "ohm"});
        if (p.kind == PartKind::tuner && walk.matched)
            rows.push_back({title, "parts", network_parts_text(p.step.tuner), ""});
    }
    for (const Part& part : kParts)
        if (part.title == "Dipole") add_part_rows(part, shown, rows);
    const std::string whole = "Whole installation";
    const ShackMatch shack = shack_match(walk.z_in, shown.report.ref_ohm);
    rows.push_back({whole, "transmitter sees", readable_text(walk.z_in.real()) + (walk.z_in.imag() < 0 ? " - j" : " + j") +
                                                   readable_text(std::abs(walk.z_in.imag())), "ohm"});
    rows.push_back({whole, "SWR at the transmitter", readable_text(shack.swr), ""});
    rows.push_back({whole, "efficiency", readable_text(walk.eff_pct), "%"});
    rows.push_back({whole, "loss", readable_text(walk.loss_db), "dB"});
    rows.push_back({whole, "S-units", readable_text(walk.loss_db / kDecibelsPerSUnit), ""});
    rows.push_back({whole, "radiated", readable_text(walk.radiated_w), "W"});
    return rows;
}

}  // namespace

ShownStation compute_shown(const Station& station, const EvaluationChoice& choice,
                           const DipoleFeedTable* nec_feeds) {
    const EvaluationSettings settings = evaluation_settings(station, choice, nec_feeds);
    const SystemState s = evaluate(station.inputs, station.inputs.FREQ, settings);
    if (!is_listed(station)) return {station, s, settings.antenna, point_report(s, settings)};
    PointReport report{};
    report.ref_ohm = settings.ref_ohm;
    report.transmitter_w = settings.power_w;
    report.gain = system_gain(s, settings, settings.power_w);
    return {station, s, settings.antenna, report, settings_walk(s, settings)};
}

nlohmann::ordered_json show_json(const ShownStation& shown) {
    if (shown.walk) return listed_json(shown);
    nlohmann::ordered_json doc;
    doc["name"] = shown.station.name;
    doc["antenna_model"] = std::string(antenna_model_name(shown.antenna));
    nlohmann::ordered_json inputs = nlohmann::ordered_json::object();
    for (const InputSpec& in : kInputs) {
        const std::string_view key = in.file_key;
        const std::string table(table_of(key));
        inputs[table][std::string(key.substr(table.size() + 1))] = shown.station.inputs.*in.member;
    }
    doc["inputs"] = inputs;
    doc["results"] = json_object(result_names(), result_cells(shown.s));
    const nlohmann::ordered_json report = report_json(shown.report);
    for (auto group = report.begin(); group != report.end(); ++group) doc[group.key()] = *group;
    return doc;
}

std::string show_csv(const ShownStation& shown) {
    if (shown.walk) return listed_csv(shown);
    std::vector<std::string> names{"name", "antenna_model"};
    std::vector<Cell> cells{shown.station.name, std::string(antenna_model_name(shown.antenna))};
    for (const InputSpec& in : kInputs) {
        names.emplace_back(in.file_key);
        cells.push_back(number_cell(shown.station.inputs.*in.member));
    }
    for (const std::string& n : result_names()) names.push_back(n);
    for (Cell& c : result_cells(shown.s)) cells.push_back(std::move(c));
    for (const std::string& n : report_names(ReportFormat::csv, shown.report.gain.elevations_deg)) names.push_back(n);
    for (Cell& c : report_cells(shown.report)) cells.push_back(std::move(c));
    std::ostringstream os;
    write_csv_header(os, names);
    write_csv_record(os, cells);
    return os.str();
}

std::string show_text(const ShownStation& shown) {
    std::ostringstream os;
    os << heading(shown) << "\n" << antenna_model_line(shown.antenna, soil_eps_of(shown.station)) << "\n";
    if (shown.walk) {
        std::string part;
        for (const ViewRow& row : listed_rows(shown)) {
            if (row.part != part) os << "\n" << (part = row.part) << "\n";
            os << "  " << padded(row.quantity, 24)
               << (row.unit.empty() ? row.value : padded(row.value + " ", 14) + row.unit) << "\n";
        }
        if (!shown.walk->matched) {
            const std::string& why = shown.walk->parts[shown.walk->tuner_index].step.tuner.network.no_match_reason;
            os << "\nThe tuner finds no match at this frequency" << (why.empty() ? "" : ": " + printable_text(why))
               << ".\n";
        }
        for (const std::string& w : shown.walk->warnings) os << "\nWarning: " << printable_text(w) << "\n";
        const ChainWalk& walk = *shown.walk;
        if (walk.tuner_power_limit_w == 0)
            os << "\nThe tuner gives no power: its " << walk.tuner_power_limit_part << " lies outside its range.\n";
        else if (std::isfinite(walk.tuner_power_limit_w))
            os << "\nThe tuner's first rating is reached at " << fixed_text(walk.tuner_power_limit_w, 1)
               << " W from the transmitter: the " << walk.tuner_power_limit_part << "'s "
               << walk.tuner_power_limit_rating << " rating.\n";
        os << gain_text(shown.report);
        return os.str();
    }
    std::string part;
    for (const ViewRow& row : view_rows(shown)) {
        if (row.part != part) os << "\n" << (part = row.part) << "\n";
        os << "  " << padded(row.quantity, 24)
           << (row.unit.empty() ? row.value : padded(row.value, 14) + row.unit) << "\n";
    }
    if (!matched(shown.s.SIDE))
        os << "\n"
           << (shown.s.network.no_match_reason.starts_with(kCannotModel)
                   ? printable_text(shown.s.network.no_match_reason) + "."
                   : std::string("The tuner finds no match at this frequency."))
           << "\n";
    os << report_text(shown.report, shown.s, shown.station.coax_type, shown.station.twinline_type)
       << gain_text(shown.report);
    return os.str();
}

std::string show_markdown(const ShownStation& shown) {
    std::ostringstream os;
    if (shown.walk) {
        os << "**" << markdown_escaped(heading(shown)) << "**\n\n" << antenna_model_line(shown.antenna, soil_eps_of(shown.station))
           << "\n\n| Part | Quantity | Value | Unit |\n|---|---|---:|---|\n";
        for (const ViewRow& row : listed_rows(shown))
            os << "| " << markdown_escaped(row.part) << " | " << row.quantity << " | " << row.value << " | "
               << row.unit << " |\n";
        os << "\n```" << gain_text(shown.report) << "```\n";
        return os.str();
    }
    os << "**" << markdown_escaped(heading(shown)) << "**\n\n" << antenna_model_line(shown.antenna, soil_eps_of(shown.station))
       << "\n\n| Part | Quantity | Value | Unit |\n|---|---|---:|---|\n";
    for (const ViewRow& row : view_rows(shown))
        os << "| " << row.part << " | " << row.quantity << " | " << row.value << " | " << row.unit
           << " |\n";
    // The line-loss sources, power and tuner parts as the text view gives them.
    os << "\n```" << report_text(shown.report, shown.s, shown.station.coax_type, shown.station.twinline_type)
       << gain_text(shown.report) << "```\n";
    return os.str();
}
