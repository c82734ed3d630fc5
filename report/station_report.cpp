#include "report/station_report.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "export/report_fields.h"
#include "export/result_fields.h"
#include "export/tuning_table.h"
#include "models/tuner_network.h"
#include "text/number_text.h"

namespace {

// ---- Style -------------------------------------------------------------------------
// Light and dark schemes of at least 4.5:1 contrast (the muted text 7:1 and more), the
// tables scrolling inside their own box on a narrow screen, and a print layout in which
// no row is cut and each plot stands on its own.
constexpr std::string_view kStyle = R"(:root{color-scheme:light dark;--fg:#1b1b1b;--bg:#ffffff;--muted:#454545;--rule:#b9b9b9;--head:#e9eef4;--stripe:#f5f6f7;--note:#7a2400}
@media (prefers-color-scheme:dark){:root{--fg:#e9e9e9;--bg:#15171a;--muted:#bdbdbd;--rule:#50545a;--head:#252a31;--stripe:#1c1f23;--note:#ffb38f}}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%}
body{margin:0;background:var(--bg);color:var(--fg);font:16px/1.5 "DejaVu Sans",Verdana,system-ui,sans-serif}
main{max-width:75rem;margin:0 auto;padding:1rem}
h1{font-size:1.6rem;line-height:1.25;margin:.5rem 0}
h2{font-size:1.3rem;margin:2rem 0 .5rem;border-bottom:1px solid var(--rule)}
h3{font-size:1.05rem;margin:1.25rem 0 .4rem}
h1,h2,h3,p,li,dt,dd,figcaption{overflow-wrap:anywhere}
.lead,.note,figcaption{color:var(--muted)}
.note{font-size:.9rem}
.warn{color:var(--note)}
.scroll{overflow-x:auto;max-width:100%;margin:0 0 1rem;border:1px solid var(--rule)}
.scroll:focus{outline:2px solid var(--fg);outline-offset:2px}
table{border-collapse:collapse;font-size:.9rem;font-variant-numeric:tabular-nums}
caption{text-align:left;font-weight:bold;padding:.35rem .5rem;caption-side:top}
th,td{padding:.2rem .55rem;border-bottom:1px solid var(--rule);white-space:nowrap;text-align:right}
th.t,td.t,tbody th{text-align:left}
thead th{background:var(--head)}
tbody tr:nth-child(even){background:var(--stripe)}
.parts{display:grid;grid-template-columns:repeat(auto-fill,minmax(15rem,1fr));gap:.75rem 1.5rem}
.parts section{border:1px solid var(--rule);padding:.5rem .75rem}
.parts h3{margin:0 0 .3rem;font-family:"DejaVu Sans Mono",monospace}
dl{display:grid;grid-template-columns:auto 1fr;gap:.1rem 1rem;margin:0}
dt{font-family:"DejaVu Sans Mono",monospace}
dd{margin:0;text-align:right;font-variant-numeric:tabular-nums}
figure{margin:0 0 1.5rem}
figure svg{display:block;width:100%;max-width:50rem;height:auto;border:1px solid var(--rule)}
ul{padding-left:1.25rem}
footer{margin-top:2rem;font-size:.85rem;color:var(--muted)}
@media print{
:root{--fg:#000;--bg:#fff;--muted:#333;--rule:#999;--head:#e6e6e6;--stripe:#f4f4f4;--note:#000}
@page{margin:12mm}
body{font-size:9.5pt}
main{max-width:none;padding:0}
h2{break-after:avoid;margin-top:1.2rem}
h3{break-after:avoid}
.scroll{overflow:visible;border:0}
table{font-size:7pt}
th,td{padding:1px 3px}
thead{display:table-header-group}
tr{break-inside:avoid}
figure{break-inside:avoid;page-break-inside:avoid}
figure svg{max-width:160mm;max-height:200mm}
})";

std::string esc(const std::string& text) { return html_text(text); }

std::string band_text(const FrequencyPoint& p) { return p.band.empty() ? "-" : std::string(p.band) + "m"; }

// ---- Cells -------------------------------------------------------------------------

/// One number of a row: where bands' JSON has it (a path through the row's object, as
/// "results.coax_swr") and its value.
struct Figure {
    std::string path;
    double value;
};

double result_number(const SystemState& s, std::string_view name) { return find_result(name)->number(s); }

// A result of the chain, or a value of the point's report, by its name.
Figure field(const SystemState& s, const PointReport& r, std::string_view name) {
    if (find_result(name) != nullptr) return {"results." + std::string(name), result_number(s, name)};
    using Fields = std::span<const ReportField>;
    for (const Fields fields : {Fields(kReportFields), Fields(kGainFields)})
        for (const ReportField& f : fields) {
            if (f.name != name) continue;
            const Cell c = f.cell(r);
            const double v = std::holds_alternative<double>(c) ? std::get<double>(c) : std::nan("");
            return {std::string(f.group) + "." + std::string(name), v};
        }
    return {std::string(name), std::nan("")};
}

// A number cell that names its figure, so that a reader (or a test) can find it in
// bands' JSON; `unit` follows the number inside the cell.
std::string number_cell(const Figure& f, int decimals, const std::string& unit = "") {
    return "<td data-field=\"" + f.path + "\">" + fixed_text(f.value, decimals) + (unit.empty() ? "" : " " + unit) +
           "</td>";
}

std::string text_cell(const std::string& text) { return "<td class=\"t\">" + esc(text) + "</td>"; }

std::string head_row(const std::vector<std::string>& headers, std::size_t text_columns) {
    std::string out = "<thead><tr>";
    for (std::size_t k = 0; k < headers.size(); ++k)
        out += std::string("<th scope=\"col\"") + (k < text_columns ? " class=\"t\"" : "") + ">" + esc(headers[k]) +
               "</th>";
    return out + "</tr></thead>";
}

// A table in its scrolling box, which keyboards can reach and readers can name; what it
// holds is said above the box, so that a phone wraps the words rather than scrolling them.
std::string boxed_table(const std::string& caption, const std::string& head, const std::string& body,
                        const std::string& about = "") {
    return (about.empty() ? "" : "<p class=\"note\">" + esc(about) + "</p>\n") +
           "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"" + esc(caption) +
           "\">\n<table>\n<caption>" + esc(caption) + "</caption>\n" + head + "\n<tbody>\n" + body +
           "</tbody>\n</table>\n</div>\n";
}

std::string row_start(const FrequencyPoint& p) {
    return "<tr><th scope=\"row\">" + esc(band_text(p)) + "</th><td>" + mhz_text(p.mhz) + "</td>";
}

// ---- The band tables ---------------------------------------------------------------

struct NumberColumn {
    const char* header;
    const char* name;  ///< a result or report field
    int decimals;
};

// Every part's loss, the SWRs and what the installation does with the power.
constexpr NumberColumn kLossColumns[] = {
    {"Shack SWR", "shack_swr", 2},    {"Coax SWR", "coax_swr", 2},         {"Twin SWR", "twinline_swr", 2},
    {"Tuner dB", "tuner_loss_db", 2}, {"Coax dB", "coax_loss_db", 2},      {"Twin dB", "twinline_loss_db", 2},
    {"Dipole dB", "dipole_loss_db", 2}, {"Loss dB", "overall_loss_db", 2}, {"Eff %", "overall_eff_pct", 1},
    {"S-units", "overall_s_units", 2}, {"Radiated W", "radiated_w", 2},
};

// On NEC-2's antenna: how loud the station is, and at what angle.
constexpr NumberColumn kGainColumns[] = {
    {"System gain dBi", "system_gain_dbi", 2},
    {"Take-off deg", "nec_takeoff_deg", 0},
};

std::string losses_table(const StationReport& r) {
    std::vector<NumberColumn> columns(std::begin(kLossColumns), std::end(kLossColumns));
    if (r.antenna == AntennaModel::Nec) columns.insert(columns.end(), std::begin(kGainColumns), std::end(kGainColumns));
    std::vector<std::string> headers{"Band", "MHz"};
    for (const NumberColumn& c : columns) headers.emplace_back(c.header);
    std::string body;
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const SystemState& s = r.rows[i].computed.front();
        body += row_start(r.rows[i].point);
        for (const NumberColumn& c : columns) body += number_cell(field(s, r.reports[i], c.name), c.decimals);
        body += "</tr>\n";
    }
    return boxed_table("Losses and SWR", head_row(headers, 1), body,
                       "The loss of every part in dB, the SWR at the shack (against " +
                           shortest_decimal(r.reports.front().ref_ohm) + " ohms) and on each line, and the watts "
                           "radiated of " + shortest_decimal(r.reports.front().transmitter_w) + " W" +
                           (r.antenna == AntennaModel::Nec
                                ? "; the system gain (NEC-2's strongest gain above the horizon less the feed "
                                  "system's loss) and its elevation, the take-off angle."
                                : "."));
}

// The screen's L: its series and shunt elements, where the shunt one stands, and the
// volts and amperes of each.
std::string l_network_cells(const SystemState& s, const PointReport& rep) {
    std::string out;
    for (const char* part : {"series", "shunt"}) {
        const std::string base = std::string("tuner_") + part + "_";
        const Figure uh = field(s, rep, base + "uh");
        if (!matched(s.SIDE)) out += text_cell("no match");
        else if (std::isfinite(uh.value)) out += number_cell(uh, 3, "uH");
        else out += number_cell(field(s, rep, base + "pf"), 1, "pF");
    }
    const std::string_view at = tuner_shunt_at(s);
    out += text_cell(at == "none" ? "no match" : std::string(at));
    for (const char* name : {"tuner_series_v", "tuner_series_a", "tuner_shunt_v", "tuner_shunt_a"})
        out += rep.power ? number_cell(field(s, rep, name), 2) : text_cell("no match");
    return out;
}

// The user's own network: each part from the transmitter side, its value, volts and amperes.
std::string own_network_cells(const PointReport& rep, std::size_t count) {
    std::string out;
    for (std::size_t k = 0; k < count; ++k) {
        if (k >= rep.parts.size()) {
            for (int c = 0; c < 3; ++c) out += text_cell("no match");
            continue;
        }
        const NetworkPartPower& p = rep.parts[k];
        const std::string path = "tuner.tuner_parts." + std::to_string(k) + ".";
        out += p.setting.coil ? number_cell({path + "uh", p.setting.value}, 3, "uH")
                              : number_cell({path + "pf", p.setting.value}, 1, "pF");
        out += number_cell({path + "v_rms", p.v_rms}, 2) + number_cell({path + "a_rms", p.a_rms}, 2);
    }
    return out;
}

std::string limits_text(const PointReport& rep) {
    if (!rep.breaches.empty()) return "outside";
    return rep.limits_given && rep.power ? "ok" : "-";
}

std::size_t part_count(TunerNetwork network) {
    return network == TunerNetwork::t || network == TunerNetwork::pi ? 3 : 2;
}

std::string tuner_table(const StationReport& r) {
    const TunerNetwork network = r.rows.front().computed.front().network.network;
    std::vector<std::string> headers{"Band", "MHz"};
    if (network == TunerNetwork::any_l) {
        for (const char* h : {"Series", "Shunt", "Shunt at", "Series V", "Series A", "Shunt V", "Shunt A"})
            headers.emplace_back(h);
    } else {
        for (std::size_t k = 1; k <= part_count(network); ++k)
            for (const char* h : {"", " V", " A"}) headers.push_back("Part " + std::to_string(k) + h);
    }
    headers.emplace_back("Limits");
    // Where the station rates its tuner: the power at which the first part reaches a rating.
    const bool rated = std::any_of(r.reports.begin(), r.reports.end(), [](const PointReport& p) { return p.ratings_given; });
    if (rated) headers.emplace_back("Max W");
    std::string body;
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const SystemState& s = r.rows[i].computed.front();
        const PointReport& rep = r.reports[i];
        body += row_start(r.rows[i].point);
        body += network == TunerNetwork::any_l ? l_network_cells(s, rep) : own_network_cells(rep, part_count(network));
        body += text_cell(limits_text(rep));
        if (rated)
            body += !rep.power                              ? text_cell("no match")
                    : std::isnan(rep.rating.power_limit_w) ? text_cell("-")
                                                            : number_cell(field(s, rep, "tuner_power_limit_w"), 0);
        body += "</tr>\n";
    }
    const std::string about = "Tuner " + std::string(network_name(network)) + " as designed, at " +
                              shortest_decimal(r.reports.front().transmitter_w) +
                              " W: each part's value, the RMS volts across it and the amperes through it" +
                              (network == TunerNetwork::any_l ? "" : " (part 1 at the transmitter)") +
                              (rated ? "; Max W: the power at which the first part reaches a rating (0: a part "
                                       "lies outside its range, -: nothing limits it)."
                                     : ".");
    return boxed_table("The tuner and its parts", head_row(headers, 1), body, about);
}

// Why the user's network cannot match, and each limit broken, point by point.
std::string band_notes(const StationReport& r) {
    std::string items;
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const SystemState& s = r.rows[i].computed.front();
        const std::string where = band_text(r.rows[i].point) + " " + mhz_text(r.rows[i].point.mhz) + " MHz: ";
        if (!s.network.no_match_reason.empty()) items += "<li>" + esc(where + "no match with this tuner: " + s.network.no_match_reason) + "</li>\n";
        for (const std::string& b : r.reports[i].breaches) items += "<li>" + esc(where + "outside the tuner's limits: " + b) + "</li>\n";
    }
    return items.empty() ? "" : "<ul class=\"warn\">\n" + items + "</ul>\n";
}

// A listed station: the installation's figures and each part's loss under its name.
std::string listed_bands_section(const StationReport& r) {
    std::vector<std::string> headers{"Band", "MHz", "Shack SWR", "Loss dB", "Eff %", "S-units"};
    for (const std::string& name : r.listed_parts) headers.push_back(name + " dB");
    headers.emplace_back("Dipole dB");
    std::string body, items;
    for (const ReportListedRow& row : r.listed) {
        body += row_start(row.point) + number_cell({"shack_swr", row.shack_swr}, 2) +
                number_cell({"overall_loss_db", row.loss_db}, 2) + number_cell({"overall_eff_pct", row.eff_pct}, 1) +
                number_cell({"overall_s_units", row.s_units}, 2);
        for (std::size_t k = 0; k < row.part_loss_db.size(); ++k)
            body += number_cell({"parts." + std::to_string(k) + ".loss_db", row.part_loss_db[k]}, 2);
        body += number_cell({"dipole_loss_db", row.dipole_loss_db}, 2) + "</tr>\n";
        const std::string where = band_text(row.point) + " " + mhz_text(row.point.mhz) + " MHz: ";
        if (!row.matched) items += "<li>" + esc(where + "the tuner finds no match") + "</li>\n";
        for (const std::string& w : row.warnings) items += "<li>" + esc(where + w) + "</li>\n";
    }
    return "<section id=\"bands\">\n<h2>Across the bands</h2>\n<p>At the lower edge, the centre and the upper edge "
           "of each band: the same figures as <code>hfchain bands</code> gives. " +
           esc(r.antenna_line) + ".</p>\n<h3>Losses and SWR</h3>\n" +
           boxed_table("Losses and SWR", head_row(headers, 1), body,
                       "The SWR the transmitter sees, the installation's loss, efficiency and S-units, and the "
                       "loss of every part in dB, from the transmitter to the antenna.") +
           (items.empty() ? "" : "<ul class=\"warn\">\n" + items + "</ul>\n") + "</section>\n" +
           "<section id=\"tuning\">\n<h2>Tuning chart</h2>\n<p>Not drawn for a station listed part by part: the "
           "chart reads the settings of the classic chain's tuner. <code>hfchain bands --format json</code> gives "
           "the list's tuner figures under <code>parts</code>.</p>\n</section>\n";
}

std::string listed_method_section(const StationReport& r) {
    std::string items;
    for (const std::string& line :
         {r.antenna_line + ".",
          std::string("The chain: the parts in the order listed, each worked from the antenna to the transmitter "
                      "for its impedance and back for its watts; each line is worked as a lossy line of its length, "
                      "so its SWR adds to its loss."),
          std::string("Left out: the feed line's own radiation and pick-up (common-mode current), the connectors, "
                      "the wire's insulation, nearby objects and a ground that varies with distance.")})
        items += "<li>" + esc(line) + "</li>\n";
    return "<section id=\"method\">\n<h2>How this was computed</h2>\n<ul>\n" + items + "</ul>\n</section>\n";
}

// ---- The tuning chart --------------------------------------------------------------

std::string tuning_table(const StationReport& r) {
    const TuningCells cells = tuning_cells(r.tuning);
    std::size_t text_columns = 2;  // band and edge; the band is the row's header
    std::string body;
    for (const std::vector<std::string>& row : cells.rows) {
        body += "<tr><th scope=\"row\">" + esc(row[0]) + "</th>";
        for (std::size_t k = 1; k < row.size(); ++k)
            body += std::string("<td") + (cells.left[k] ? " class=\"t\"" : "") + ">" + esc(row[k]) + "</td>";
        body += "</tr>\n";
    }
    std::string about = tuning_caption(r.tuning.front().network, r.reports.front().coil_q);
    about[about.find('\n')] = ' ';
    return boxed_table("Tuning chart", head_row(cells.header, text_columns), body, about + ".");
}

// ---- Sections ----------------------------------------------------------------------

std::string figure(const ReportFigure& f, const std::string& id) {
    return "<figure>\n" + inline_svg(f.svg, id, f.alt) + "\n<figcaption>" + esc(f.caption) + "</figcaption>\n</figure>\n";
}

std::string parts_section(const StationReport& r) {
    std::string out = "<section id=\"station\">\n<h2>The station</h2>\n<p>Each part of the installation from the "
                      "transmitter to the antenna, with its keys as a station file writes them.</p>\n"
                      "<div class=\"parts\">\n";
    for (const ReportPart& part : r.parts) {
        // A part of a list ([[part]]) is headed by its name as well.
        std::string heading = part.table.empty() ? "station" : "[" + part.table + "]";
        if (part.table.starts_with('['))
            for (const auto& [key, value] : part.keys)
                if (key == "name") heading += " " + (value.size() > 1 && value.front() == '"' ? value.substr(1, value.size() - 2) : value);
        out += "<section>\n<h3>" + esc(heading) + "</h3>\n<dl>\n";
        for (const auto& [key, value] : part.keys) out += "<dt>" + esc(key) + "</dt><dd>" + esc(value) + "</dd>\n";
        out += "</dl>\n</section>\n";
    }
    return out + "</div>\n</section>\n";
}

std::string bands_section(const StationReport& r) {
    return "<section id=\"bands\">\n<h2>Across the bands</h2>\n<p>At the lower edge, the centre and the upper edge "
           "of each band: the same figures as <code>hfchain bands</code> gives. " +
           esc(r.antenna_line) + ".</p>\n<h3>Losses and SWR</h3>\n" + losses_table(r) +
           "<h3>The tuner and its parts</h3>\n" + tuner_table(r) + band_notes(r) + "</section>\n";
}

std::string tuning_section(const StationReport& r) {
    return "<section id=\"tuning\">\n<h2>Tuning chart</h2>\n<p>Where to set the tuner: each part read to three "
           "figures, as a dial or a counter is set, and what that setting gives: the SWR the transmitter sees and "
           "the tuner's loss. The setting is worked through the network again at its rounded values.</p>\n" +
           tuning_table(r) + "</section>\n";
}

std::string sweep_section(const StationReport& r) {
    std::string out = "<section id=\"sweep\">\n<h2>Sweep</h2>\n<p>" + esc(r.sweep_note) + "</p>\n";
    for (std::size_t k = 0; k < r.sweep.size(); ++k) out += figure(r.sweep[k], "sweep" + std::to_string(k + 1));
    return out + "</section>\n";
}

std::string degrees_text(double v) { return std::isfinite(v) ? fixed_text(v, 0) : "-"; }

std::string patterns_section(const StationReport& r) {
    if (!r.patterns) return "";
    std::string body;
    for (const ReportFarField& f : r.far_field)
        body += row_start(f.point) + "<td>" + (std::isfinite(f.max_gain_dbi) ? fixed_text(f.max_gain_dbi, 2) : "-") +
                "</td><td>" + degrees_text(f.takeoff_deg) + "</td></tr>\n";
    return "<section id=\"patterns\">\n<h2>Elevation patterns</h2>\n<p>NEC-2's far field over the station's soil at "
           "the centre of each band: the antenna's strongest gain above the horizon, before the feed system's "
           "loss, and its elevation.</p>\n" +
           boxed_table("The antenna's gain", head_row({"Band", "MHz", "Max dBi", "Elevation deg"}, 1), body) +
           figure(*r.patterns, "pattern") + "</section>\n";
}

std::string pair_text(const std::optional<double>& v) { return v ? fixed_text(*v, 4) : "-"; }

std::string measurement_section(const StationReport& r) {
    if (!r.measurement) return "";
    const ReportMeasurement& m = *r.measurement;
    const Comparison& c = m.comparison;
    std::string body;
    for (const ComparedPoint& p : c.points)
        body += "<tr><th scope=\"row\">" + mhz_text(p.mhz) + "</th><td>" + fixed_text(p.measured.real(), 2) +
                "</td><td>" + fixed_text(p.measured.imag(), 2) + "</td><td>" + fixed_text(p.measured_match.swr, 2) +
                "</td><td>" + fixed_text(p.model.real(), 2) + "</td><td>" + fixed_text(p.model.imag(), 2) +
                "</td><td>" + fixed_text(p.model_match.swr, 2) + "</td><td>" + fixed_text(p.delta_gamma, 4) +
                "</td></tr>\n";
    std::string minima;
    for (const PairedFrequency& p : c.swr_minima)
        minima += "<tr><td>" + pair_text(p.measured_mhz) + "</td><td>" + pair_text(p.model_mhz) + "</td></tr>\n";
    std::string out = "<section id=\"measured\">\n<h2>Measured against the model</h2>\n<p>" + esc(m.file) +
                      " at the shack end of the coax beside the model, SWR and reflections against " +
                      shortest_decimal(m.ref_ohm) + " ohms; RMS |&#916;&#915;| " + fixed_text(c.rms_delta_gamma, 6) +
                      ".</p>\n" +
                      boxed_table("Measured and modelled",
                                  head_row({"MHz", "Meas R ohm", "Meas X ohm", "Meas SWR", "Model R ohm",
                                            "Model X ohm", "Model SWR", "|dGamma|"},
                                           0),
                                  body);
    if (!minima.empty())
        out += boxed_table("SWR minima", head_row({"Measured MHz", "Model MHz"}, 0), minima);
    for (std::size_t k = 0; k < m.figures.size(); ++k) out += figure(m.figures[k], "measured" + std::to_string(k + 1));
    return out + "</section>\n";
}

std::string method_section(const StationReport& r) {
    const PointReport& first = r.reports.front();
    const auto source = [](const LineLossReport& line, const std::string& type) {
        return line.used ? "the datasheet of " + type : std::string("the conductor-only model");
    };
    const SystemState& s = r.rows.front().computed.front();
    std::string items;
    for (const std::string& line :
         {r.antenna_line + ".",
          "Line loss: " + source(first.coax, r.coax_type) + " on the coax, " + source(first.twinline, r.twinline_type) +
              " on the twin line; each line is worked as a lossy line of its length, so its SWR adds to its loss.",
          "Balun: an ideal transformer of impedance ratio " + shortest_decimal(s.ZR) + ":1, without loss.",
          "Tuner: " + std::string(network_name(s.network.network)) + ", coils of Q " + shortest_decimal(first.coil_q) +
              (s.network.network == TunerNetwork::any_l
                   ? ", designed for a 50-ohm transmitter as the screen designs it (its loss from the coils' Q)."
                   : ", designed with its parts' losses for 50 + j0 ohms at the transmitter."),
          "Power: " + shortest_decimal(first.transmitter_w) + " W at the transmitter; the shack SWR is against " +
              shortest_decimal(first.ref_ohm) + " ohms.",
          r.antenna == AntennaModel::Nec
              ? std::string("System gain: NEC-2's strongest gain above the horizon less the loss of the tuner, the "
                            "lines and the balun; the take-off angle is that direction's elevation.")
              : std::string("System gain and take-off angle: none, since our dipole model computes no far field; "
                            "NEC-2's antenna gives them."),
          std::string("Left out: the feed line's own radiation and pick-up (common-mode current), loss in the "
                      "balun and the connectors, the wire's insulation, nearby objects and a ground that varies "
                      "with distance.")})
        items += "<li>" + esc(line) + "</li>\n";
    return "<section id=\"method\">\n<h2>How this was computed</h2>\n<ul>\n" + items + "</ul>\n</section>\n";
}

}  // namespace

std::string report_html(const StationReport& r) {
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<meta name=\"color-scheme\" content=\"light dark\">\n"
                       "<meta name=\"generator\" content=\"" + esc(r.program) + "\">\n"
                       "<title>" + esc(r.title) + "</title>\n<style>\n" + std::string(kStyle) + "\n</style>\n"
                       "</head>\n<body>\n<main>\n<h1>" + esc(r.title) + "</h1>\n<p class=\"lead\">" + esc(r.label) +
                       " &middot; " + esc(r.antenna_line) + "</p>\n";
    page += parts_section(r);
    if (!r.rows.empty()) page += bands_section(r) + tuning_section(r);
    if (!r.listed.empty()) page += listed_bands_section(r);
    page += sweep_section(r) + patterns_section(r) + measurement_section(r);
    if (!r.rows.empty()) page += method_section(r);
    if (!r.listed.empty()) page += listed_method_section(r);
    return page + "<footer>Written by " + esc(r.program) + ".</footer>\n</main>\n</body>\n</html>\n";
}
