// compare: a measurement beside the model of the same station, point by point, with
// where each has its SWR minima and reactance zeros and how far apart they are overall.

#include <memory>

#include "export/json_stream.h"
#include "analysis/part_walk.h"
#include "cli/commands.h"
#include "cli/output_targets.h"
#include "export/plots.h"
#include "cli/listed_views.h"
#include "cli/measurement_input.h"
#include "cli/run_options.h"
#include "cli/text_table.h"
#include "export/table_writers.h"
#include "measure/compare.h"
#include "text/number_text.h"
#include "text/printable_text.h"

namespace {

struct CompareOptions {
    MeasurementOptions input;
    std::string format, svg, smith;
};

nlohmann::ordered_json side_json(std::complex<double> z, const ShackMatch& match) {
    return {{"r_ohm", json_cell(number_cell(z.real()))},
            {"x_ohm", json_cell(number_cell(z.imag()))},
            {"shack_swr", json_cell(number_cell(match.swr))}};
}

nlohmann::ordered_json pairs_json(const std::vector<PairedFrequency>& list) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const PairedFrequency& p : list)
        out.push_back({{"measured_mhz", p.measured_mhz ? nlohmann::ordered_json(*p.measured_mhz) : nullptr},
                       {"model_mhz", p.model_mhz ? nlohmann::ordered_json(*p.model_mhz) : nullptr}});
    return out;
}

// Streamed point by point: a long measurement's document is never held whole.
void write_compare_json(std::ostream& os, const Comparison& c) {
    JsonStream out(os);
    out.begin_object();
    out.begin_array("points");
    for (const ComparedPoint& p : c.points)
        out.value({{"mhz", p.mhz},
                   {"measured", side_json(p.measured, p.measured_match)},
                   {"model", side_json(p.model, p.model_match)},
                   {"delta_gamma", json_cell(number_cell(p.delta_gamma))}});
    out.end();
    out.value(json_cell(number_cell(c.rms_delta_gamma)), "rms_delta_gamma");
    out.value(pairs_json(c.swr_minima), "swr_minima");
    out.value(pairs_json(c.reactance_zeros), "reactance_zeros");
    out.end();
    os << "\n";
}

const std::vector<std::string> kCsvNames = {"mhz",         "measured_r_ohm", "measured_x_ohm",
                                            "measured_shack_swr", "model_r_ohm", "model_x_ohm",
                                            "model_shack_swr", "delta_gamma"};

std::string compare_csv(const Comparison& c) {
    std::ostringstream out;
    write_csv_header(out, kCsvNames);
    for (const ComparedPoint& p : c.points)
        write_csv_record(out, {p.mhz, number_cell(p.measured.real()), number_cell(p.measured.imag()),
                               number_cell(p.measured_match.swr), number_cell(p.model.real()),
                               number_cell(p.model.imag()), number_cell(p.model_match.swr),
                               number_cell(p.delta_gamma)});
    return out.str();
}

TextTable points_table(const Comparison& c) {
    TextTable t{{"MHz", "Meas R ohm", "Meas X ohm", "Meas SWR", "Model R ohm", "Model X ohm", "Model SWR", "|dGamma|"},
                std::vector<bool>(8, false),
                {}};
    for (const ComparedPoint& p : c.points)
        t.rows.push_back({mhz_text(p.mhz), fixed_text(p.measured.real(), 2), fixed_text(p.measured.imag(), 2),
                          fixed_text(p.measured_match.swr, 2), fixed_text(p.model.real(), 2),
                          fixed_text(p.model.imag(), 2), fixed_text(p.model_match.swr, 2),
                          fixed_text(p.delta_gamma, 4)});
    return t;
}

// A difference that rounds to zero shows without a sign.
std::string difference_text(double v) {
    std::string text = fixed_text(v, 4);
    if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-') text.erase(0, 1);
    return text;
}

TextTable pairs_table(const std::vector<PairedFrequency>& list) {
    TextTable t{{"Measured MHz", "Model MHz", "Model - measured MHz"}, {false, false, false}, {}};
    const auto text = [](const std::optional<double>& v) { return v ? fixed_text(*v, 4) : std::string("-"); };
    for (const PairedFrequency& p : list)
        t.rows.push_back({text(p.measured_mhz), text(p.model_mhz),
                          p.measured_mhz && p.model_mhz ? difference_text(*p.model_mhz - *p.measured_mhz) : "-"});
    return t;
}

std::string compare_readable(const Comparison& c, const std::string& label, const std::string& file,
                             double ref_ohm, bool markdown, const std::string& where = "the coax input") {
    const auto table = [&](const TextTable& t) { return markdown ? table_markdown(t) : table_text(t); };
    const auto heading = [&](const std::string& text) { return markdown ? "## " + text + "\n\n" : text + ":\n"; };
    const std::string ref = shortest_decimal(ref_ohm);
    std::string out = markdown ? "# Measured " + markdown_escaped(file) + " against " + markdown_escaped(label) + "\n\n"
                               : "Measured " + printable_text(file) + " against the model of " +
                                     printable_text(label) + "\n";
    out += "Shack SWR and reflections against " + ref + " ohms at " + where + "\n\n";
    TextTable points = points_table(c);
    if (markdown) points.header.back() = "\\|dGamma\\|";  // a bare '|' would end the cell
    out += table(points) + "\n";
    out += heading("SWR minima") + (c.swr_minima.empty() ? "  none\n" : table(pairs_table(c.swr_minima))) + "\n";
    out += heading("Reactance zeros") +
           (c.reactance_zeros.empty() ? "  none\n" : table(pairs_table(c.reactance_zeros))) + "\n";
    // "***" (no number) inside Markdown's bold would be read as more stars of it.
    const std::string rms = fixed_text(c.rms_delta_gamma, 6);
    out += std::string(markdown ? "**" : "") + "RMS |dGamma|: " + (markdown ? markdown_escaped(rms) : rms) +
           (markdown ? "**" : "") + "\n";
    return out;
}

void write_plots(const CompareOptions& o, const MeasuredStation& m, std::optional<FileTarget> svg,
                 std::optional<FileTarget> smith) {
    const ComparisonPlots plots = comparison_plots(m, o.input.ref_ohm);
    const std::string title = "Measured " + o.input.file + " against " + m.label;
    if (svg)
        write_file_atomically(std::move(*svg), sweep_plot_svg(plots.model, title, plots.measured, plots.sweep_legend));
    if (smith)
        write_file_atomically(std::move(*smith), smith_chart_svg(plots.model, o.input.ref_ohm, title, plots.measured,
                                                                 plots.smith_legend));
}

// A listed station as the analyser at the transmitter's end sees it (a first tuner left out).
std::vector<std::complex<double>> listed_impedances(const MeasuredStation& m) {
    std::vector<std::complex<double>> z;
    for (const MeasuredPoint& p : m.measurement.points) {
        const SystemState s = evaluate(m.station.inputs, p.mhz, m.eval);
        z.push_back(analyser_impedance(settings_walk(s, m.eval)));
    }
    return z;
}

void run_compare(CompareOptions& o, CliIo& io) {
    check_measurement_outputs(o.input, {{"--svg", o.svg}, {"--smith", o.smith}});
    std::optional<FileTarget> svg = output_target(o.svg), smith = output_target(o.smith);
    const auto m = load_measured_station(o.input, io);
    warn_negative_resistance(*m, o.input.file, io);
    const Comparison c = compare(m->measurement, is_listed(m->station)
                                                     ? listed_impedances(*m)
                                                     : model_impedances(m->station.inputs, m->measurement, m->eval),
                                 o.input.ref_ohm);
    if (svg || smith) write_plots(o, *m, std::move(svg), std::move(smith));
    if (o.format == "json") write_compare_json(io.out, c);
    if (o.format == "csv") io.out << compare_csv(c);
    if (o.format == "text" || o.format == "markdown")
        io.out << compare_readable(c, m->label, o.input.file, o.input.ref_ohm, o.format == "markdown",
                                   is_listed(m->station) ? "the list's input" : "the coax input");
}

}  // namespace

ComparisonPlots comparison_plots(const MeasuredStation& m, double ref_ohm) {
    ComparisonPlots plots;
    for (const MeasuredPoint& p : m.measurement.points) {
        const SystemState s = evaluate(m.station.inputs, p.mhz, m.eval);
        plots.measured.push_back({p.mhz, p.z_ohm.real(), p.z_ohm.imag(), shack_match(p.z_ohm, ref_ohm).swr});
        if (is_listed(m.station)) {
            plots.model.push_back(listed_plot_point(p.mhz, settings_walk(s, m.eval), ref_ohm));
            continue;
        }
        plots.model.push_back({p.mhz, s.SWR3, s.SWR2, s.RIN3, s.XIN3, overall_efficiency(s),
                               shack_match({s.RIN3, s.XIN3}, ref_ohm).swr});
    }
    plots.smith_legend = m.eval.antenna == AntennaModel::Nec ? "NEC-2's dipole" : "our dipole model";
    plots.sweep_legend =
        m.label.size() <= 24 ? plots.smith_legend + ", " + printable_text(m.label) : plots.smith_legend;
    return plots;
}

void add_compare_command(CLI::App& app, CliIo& io) {
    auto o = std::make_shared<CompareOptions>();
    CLI::App* sub = app.add_subcommand(
        "compare", "A measurement at the shack end of the coax beside the station's model");
    add_measurement_options(*sub, o->input);
    o->input.station.takes_list = true;
    add_format_option(*sub, o->format, {"text", "csv", "json", "markdown"});
    sub->add_option("--svg", o->svg, "Draw measured and modelled shack SWR, R and X against MHz (SVG)")
        ->type_name("FILE");
    sub->add_option("--smith", o->smith, "Draw both impedances on one Smith chart (SVG)")->type_name("FILE");
    sub->callback([o, &io] { run_compare(*o, io); });
}
