#include "cli/nec_views.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "cli/text_table.h"
#include "export/pattern_plot.h"
#include "export/table_writers.h"
#include "text/number_text.h"
#include "text/printable_text.h"

namespace {

/// One column of the cross-check: its machine name, its heading in the readable
/// tables, decimals there, and its value.
struct Column {
    std::string_view name;
    std::string_view heading;
    int decimals;
    double (*value)(const CrossCheckRow&);
};

constexpr Column kColumns[] = {
    {"mhz", "MHz", 4, [](const CrossCheckRow& r) { return r.mhz; }},
    {"dipole_r_in_ohm", "R ours", 2, [](const CrossCheckRow& r) { return r.model.RIN1; }},
    {"nec_r_in_ohm", "R NEC", 2, [](const CrossCheckRow& r) { return r.nec.r_in_ohm; }},
    {"diff_r_in_ohm", "R diff", 2,
     [](const CrossCheckRow& r) { return r.model.RIN1 - r.nec.r_in_ohm; }},
    {"dipole_x_in_ohm", "X ours", 2, [](const CrossCheckRow& r) { return r.model.XIN1; }},
    {"nec_x_in_ohm", "X NEC", 2, [](const CrossCheckRow& r) { return r.nec.x_in_ohm; }},
    {"diff_x_in_ohm", "X diff", 2,
     [](const CrossCheckRow& r) { return r.model.XIN1 - r.nec.x_in_ohm; }},
    {"dipole_eff_pct", "Eff% ours", 2, [](const CrossCheckRow& r) { return r.model.E1; }},
    {"nec_eff_pct", "Eff% NEC", 2, [](const CrossCheckRow& r) { return r.nec.eff_pct; }},
    {"diff_eff_pct", "Eff diff", 2,
     [](const CrossCheckRow& r) { return r.model.E1 - r.nec.eff_pct; }},
    {"nec_conductor_loss_pct", "Copper%", 2,
     [](const CrossCheckRow& r) { return r.nec.conductor_loss_pct; }},
    {"nec_ground_loss_pct", "Ground%", 2,
     [](const CrossCheckRow& r) { return r.nec.ground_loss_pct; }},
    {"nec_max_gain_dbi", "Max dBi", 2, [](const CrossCheckRow& r) { return r.nec.max_gain_dbi; }},
    {"nec_takeoff_deg", "TO deg", 0, [](const CrossCheckRow& r) { return r.nec.takeoff_deg; }},
    {"segments", "Segs", 0,
     [](const CrossCheckRow& r) { return static_cast<double>(r.segments.segments); }},
};

std::string angle_key(int elevation) { return std::to_string(elevation); }

double broadside_gain(const CrossCheckRow& r, int elevation) {
    return pattern_gain(r.nec, elevation, 0);
}

bool soil(const NecView& v) { return v.deck.ground == NecGround::Soil; }

std::string shape_line(const NecView& v) {
    const DipoleGeometry& g = v.geometry;
    std::string out = g.shape == DipoleShape::InvertedV
                          ? "an inverted V, legs " + readable_text(g.apex_angle_deg) + " degrees apart, " +
                                readable_text(v.inputs.LX) + " m of " + readable_text(v.inputs.D1) +
                                " mm copper with its apex " + readable_text(v.inputs.H1) + " m high"
                          : "a straight wire " + readable_text(v.inputs.LX) + " m long, " +
                                readable_text(v.inputs.D1) + " mm copper, " + readable_text(v.inputs.H1) + " m high";
    out += g.feed_offset == 0 ? ", fed at its centre"
                              : ", fed " + readable_text(g.feed_offset) + " of the half-length off centre, " +
                                    readable_text(feed_place_m(nec_antenna(v.inputs, {}, g))) + " m from one end";
    return out;
}

std::string ground_text(const NecView& v) {
    switch (v.deck.ground) {
        case NecGround::Soil:
            return "soil of " + readable_text(v.inputs.GRND) + " ohm.m (Sommerfeld/Norton), relative " +
                   "permittivity " + readable_text(v.deck.eps) +
                   (v.deck.eps == kDefaultEps ? " (average soil, the default)" : "");
        case NecGround::Perfect: return "perfectly conducting";
        case NecGround::Free: return "none (free space)";
    }
    return {};
}

std::vector<std::string> heading_lines(const NecView& v) {
    const SystemState& s = v.inputs;
    std::vector<std::string> lines;
    lines.push_back("NEC-2 cross-check of the dipole" + (v.name.empty() ? "" : ": " + printable_text(v.name)));
    (void)s;
    lines.push_back((quick_model_takes(v.geometry) ? "Antenna: our dipole model beside NEC-2 (nec2c) on "
                                                   : "Antenna: NEC-2 (nec2c) alone (our model computes only "
                                                     "the flat, centre-fed dipole) on ") +
                    shape_line(v));
    lines.push_back("Ground: " + ground_text(v));
    lines.push_back("Differences are ours minus NEC-2's; NEC-2's losses are percent of its input power.");
    lines.push_back("Max dBi: NEC-2's strongest gain above the horizon; TO deg: its elevation, the take-off angle.");
    if (v.check.cannot_model > 0)
        lines.push_back(std::string(kCannotModel) + " at " + std::to_string(v.check.cannot_model) +
                        " frequencies (n/a): an answer outside physics or a wire it cannot be given.");
    if (v.check.segments_bounded)
        lines.push_back("Note: the wire is long for some frequencies; NEC-2 ran with at most " +
                        std::to_string(kMaxSegments) +
                        " segments there, fewer than 20 per half wavelength (Segs column).");
    return lines;
}

std::vector<std::string> table_cells(const CrossCheckRow& row) {
    std::vector<std::string> cells{row.band.empty() ? std::string("-") : std::string(row.band) + " m"};
    for (const Column& c : kColumns) cells.push_back(std::isfinite(c.value(row)) ? fixed_text(c.value(row), c.decimals) : std::string("n/a"));
    if (row.segments.bounded) cells.back() += "*";
    return cells;
}

std::vector<std::string> table_headings() {
    std::vector<std::string> h{"Band"};
    for (const Column& c : kColumns) h.emplace_back(c.heading);
    return h;
}

std::vector<std::string> machine_names() {
    std::vector<std::string> names{"band"};
    for (const Column& c : kColumns) names.emplace_back(c.name);
    names.emplace_back("segments_bounded");
    return names;
}

std::vector<Cell> machine_cells(const CrossCheckRow& row) {
    std::vector<Cell> cells{std::string(row.band)};
    for (const Column& c : kColumns) cells.push_back(number_cell(c.value(row)));
    cells.emplace_back(std::string(row.segments.bounded ? "true" : "false"));
    return cells;
}

// CSV spreads the broadside gains over one column per elevation, and the reason a
// point cannot be modelled.
std::vector<std::string> csv_extra_names() {
    std::vector<std::string> names;
    for (int e : kReportedElevations) names.push_back("nec_gain_dbi_at_" + angle_key(e));
    names.emplace_back("nec_cannot_model");
    return names;
}

std::vector<Cell> csv_extra_cells(const CrossCheckRow& row) {
    std::vector<Cell> cells;
    for (int e : kReportedElevations) cells.push_back(number_cell(broadside_gain(row, e)));
    cells.emplace_back(row.nec.cannot_model);
    return cells;
}


}  // namespace

nlohmann::ordered_json nec_json(const NecView& v) {
    nlohmann::ordered_json doc;
    doc["name"] = v.name;
    doc["antenna_model"] = quick_model_takes(v.geometry) ? "model and nec" : "nec";
    doc["dipole_shape"] = std::string(shape_name(v.geometry.shape));
    doc["apex_angle_deg"] = v.geometry.shape == DipoleShape::InvertedV
                                ? nlohmann::ordered_json(v.geometry.apex_angle_deg)
                                : nlohmann::ordered_json(nullptr);
    doc["feed_offset"] = v.geometry.feed_offset;
    doc["ground"] = std::string(ground_name(v.deck.ground));
    doc["eps"] = soil(v) ? nlohmann::ordered_json(v.deck.eps) : nlohmann::ordered_json(nullptr);
    doc["soil_resistivity_ohm_m"] = v.inputs.GRND;
    doc["points"] = nlohmann::ordered_json::array();
    const std::vector<std::string> names = machine_names();
    for (const CrossCheckRow& row : v.check.rows) {
        nlohmann::ordered_json point = json_object(names, machine_cells(row));
        point["band"] = row.band.empty() ? nlohmann::ordered_json(nullptr)
                                         : nlohmann::ordered_json(std::string(row.band));
        point["segments_bounded"] = row.segments.bounded;
        nlohmann::ordered_json at = nlohmann::ordered_json::object();
        for (int e : kReportedElevations) {
            const double g = broadside_gain(row, e);
            at[angle_key(e)] = std::isfinite(g) ? nlohmann::ordered_json(g) : nlohmann::ordered_json(nullptr);
        }
        point["nec_gain_dbi_at"] = row.nec.cannot_model.empty() ? at : nlohmann::ordered_json(nullptr);
        point["nec_cannot_model"] = row.nec.cannot_model.empty()
                                        ? nlohmann::ordered_json(nullptr)
                                        : nlohmann::ordered_json(std::string(kCannotModel) + ": " +
                                                                 row.nec.cannot_model);
        doc["points"].push_back(point);
    }
    return doc;
}

std::string nec_csv(const NecView& v) {
    std::ostringstream os;
    std::vector<std::string> names{"name", "ground", "eps"};
    for (const std::string& n : machine_names()) names.push_back(n);
    for (const std::string& n : csv_extra_names()) names.push_back(n);
    write_csv_header(os, names);
    for (const CrossCheckRow& row : v.check.rows) {
        std::vector<Cell> cells{v.name, std::string(ground_name(v.deck.ground)),
                                soil(v) ? number_cell(v.deck.eps) : Cell{}};
        for (Cell& c : machine_cells(row)) cells.push_back(std::move(c));
        for (Cell& c : csv_extra_cells(row)) cells.push_back(std::move(c));
        write_csv_record(os, cells);
    }
    return os.str();
}

std::string nec_text(const NecView& v) {
    std::ostringstream os;
    for (const std::string& line : heading_lines(v)) os << line << "\n";
    std::vector<std::vector<std::string>> rows{table_headings()};
    for (const CrossCheckRow& row : v.check.rows) rows.push_back(table_cells(row));
    std::vector<std::size_t> width(rows.front().size(), 0);
    for (const auto& r : rows)
        for (std::size_t i = 0; i < r.size(); ++i) width[i] = std::max(width[i], r[i].size());
    os << "\n";
    for (const auto& r : rows) {
        std::string line;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const std::string pad(width[i] - r[i].size(), ' ');
            line += i == 0 ? r[i] + pad : "  " + pad + r[i];  // band left, numbers right
        }
        os << line << "\n";
    }
    return os.str();
}

std::string nec_markdown(const NecView& v) {
    std::ostringstream os;
    const std::vector<std::string> lines = heading_lines(v);
    os << "**" << markdown_escaped(lines.front()) << "**\n\n";
    for (std::size_t i = 1; i < lines.size(); ++i) os << lines[i] << "\n\n";
    const std::vector<std::string> h = table_headings();
    os << "|";
    for (const std::string& c : h) os << " " << c << " |";
    os << "\n|---|";
    for (std::size_t i = 1; i < h.size(); ++i) os << "---:|";
    os << "\n";
    for (const CrossCheckRow& row : v.check.rows) {
        os << "|";
        for (const std::string& c : table_cells(row)) os << " " << c << " |";
        os << "\n";
    }
    return os.str();
}

std::string nec_pattern_svg(const NecView& v, std::optional<double> azimuth_elevation_deg) {
    std::vector<FrequencyPattern> patterns;
    for (const CrossCheckRow& row : v.check.rows) {
        FrequencyPattern f;
        f.heading = readable_text(row.mhz) + " MHz: " +
                    (row.nec.cannot_model.empty()
                         ? fixed_text(row.nec.max_gain_dbi, 2) + " dBi at " + fixed_text(row.nec.takeoff_deg, 0) +
                               " degrees elevation"
                         : std::string(kCannotModel));
        // Horizon to horizon: the far side of each cut mirrors the near one across the
        // wire's plane (broadside) or is the wire's other end (along it).
        for (int e = 0; e <= 90; ++e) {
            f.broadside.push_back({static_cast<double>(e), pattern_gain(row.nec, e, 0)});
            f.along_wire.push_back({static_cast<double>(e), pattern_gain(row.nec, e, 90)});
        }
        for (int e = 90; e >= 0; --e) {
            f.broadside.push_back({180.0 - e, pattern_gain(row.nec, e, 0)});
            f.along_wire.push_back({180.0 - e, pattern_gain(row.nec, e, -90)});
        }
        if (azimuth_elevation_deg) {
            f.azimuth_elevation_deg = azimuth_elevation_deg;
            for (int phi = 0; phi <= 360; phi += 5)
                f.azimuth.push_back({90.0 - phi, pattern_gain(row.nec, *azimuth_elevation_deg, phi)});
        }
        patterns.push_back(std::move(f));
    }
    const std::string over = v.deck.ground == NecGround::Free ? "free space"
                                                               : std::string(ground_name(v.deck.ground)) + " ground";
    return pattern_svg(patterns, "NEC-2 far field" + (v.name.empty() ? std::string() : ": " + v.name) +
                                     " (" + over + ")");
}
