#include "cli/show_views.h"

#include <cmath>
#include <sstream>

#include "analysis/evaluate.h"
#include "cli/antenna_option.h"
#include "cli/text_table.h"
#include "export/report_fields.h"
#include "export/result_fields.h"
#include "export/table_writers.h"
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

}  // namespace

ShownStation compute_shown(const Station& station, const EvaluationChoice& choice,
                           const DipoleFeedTable* nec_feeds) {
    const EvaluationSettings settings = evaluation_settings(station, choice, nec_feeds);
    const SystemState s = evaluate(station.inputs, station.inputs.FREQ, settings);
    return {station, s, settings.antenna, point_report(s, settings)};
}

nlohmann::ordered_json show_json(const ShownStation& shown) {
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
    std::vector<std::string> names{"name", "antenna_model"};
    std::vector<Cell> cells{shown.station.name, std::string(antenna_model_name(shown.antenna))};
    for (const InputSpec& in : kInputs) {
        names.emplace_back(in.file_key);
        cells.push_back(number_cell(shown.station.inputs.*in.member));
    }
    for (const std::string& n : result_names()) names.push_back(n);
    for (Cell& c : result_cells(shown.s)) cells.push_back(std::move(c));
    for (const std::string& n : report_names()) names.push_back(n);
    for (Cell& c : report_cells(shown.report)) cells.push_back(std::move(c));
    std::ostringstream os;
    write_csv_header(os, names);
    write_csv_record(os, cells);
    return os.str();
}

std::string show_text(const ShownStation& shown) {
    std::ostringstream os;
    os << heading(shown) << "\n" << antenna_model_line(shown.antenna, soil_eps_of(shown.station)) << "\n";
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
    os << report_text(shown.report, shown.s, shown.station.coax_type, shown.station.twinline_type);
    return os.str();
}

std::string show_markdown(const ShownStation& shown) {
    std::ostringstream os;
    os << "**" << markdown_escaped(heading(shown)) << "**\n\n" << antenna_model_line(shown.antenna, soil_eps_of(shown.station))
       << "\n\n| Part | Quantity | Value | Unit |\n|---|---|---:|---|\n";
    for (const ViewRow& row : view_rows(shown))
        os << "| " << row.part << " | " << row.quantity << " | " << row.value << " | " << row.unit
           << " |\n";
    // The line-loss sources, power and tuner parts as the text view gives them.
    os << "\n```" << report_text(shown.report, shown.s, shown.station.coax_type, shown.station.twinline_type)
       << "```\n";
    return os.str();
}
