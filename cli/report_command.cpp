// report: one HTML page of a station to keep beside the tuner or share: its parts, the
// band table, the tuning chart, the sweep plot and Smith chart, NEC-2's patterns and,
// with a measurement, the comparison; every figure computed as the other commands do.

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "analysis/frequency_points.h"
#include "analysis/sweep.h"
#include "cli/antenna_option.h"
#include "cli/band_run.h"
#include "cli/commands.h"
#include "cli/evaluation_options.h"
#include "cli/listed_views.h"
#include "cli/measurement_input.h"
#include "cli/nec_views.h"
#include "cli/output_targets.h"
#include "cli/run_options.h"
#include "export/plots.h"
#include "nec/cross_check.h"
#include "report/station_report.h"
#include "station/evaluation.h"
#include "text/number_text.h"
#include "text/printable_text.h"

namespace {

struct ReportOptions {
    MeasurementOptions input;  ///< STATION [MEASUREMENT], --preset, --set, --antenna, --line-loss
    std::string output;        ///< -o FILE, "" for stdout
    std::string bands;         ///< --bands LIST, "" for every band
    std::string title;         ///< --title TEXT, "" for one from the station
};

// The sweep's points: enough to draw every resonance on our model; NEC-2 runs once a
// point (kept in its cache), so its sweep is coarser.
constexpr std::size_t kModelSweepPoints = 1001;
constexpr std::size_t kNecSweepPoints = 121;

std::vector<FrequencyPoint> report_points(const std::string& bands) {
    if (bands.empty()) return default_band_points();
    try {
        return band_points(parse_band_list(bands));
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
}

// The station file's tables and keys as the station writer writes them.
std::vector<ReportPart> station_parts(const Station& station) {
    std::vector<ReportPart> parts;
    std::istringstream lines(station_toml(station));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        if (line.starts_with("[[")) {  // a part of a list, [[part]]
            parts.push_back({"[" + line.substr(2, line.find("]]") - 2) + "]", {}});
            continue;
        }
        if (line.front() == '[') {
            parts.push_back({line.substr(1, line.find(']') - 1), {}});
            continue;
        }
        const std::size_t equals = line.find(" = ");
        if (equals == std::string::npos) continue;
        if (parts.empty()) parts.push_back({"", {}});
        parts.back().keys.emplace_back(line.substr(0, equals), line.substr(equals + 3));
    }
    return parts;
}

// Our model or NEC-2's dipole over the span of the bands, as `sweep --svg --smith` draws it.
std::vector<ReportFigure> sweep_figures(const Station& station, const std::string& label,
                                        const std::vector<FrequencyPoint>& points, const EvaluationChoice& choice,
                                        AntennaModel antenna, CliIo& io, std::string& note) {
    double from = points.front().mhz, to = points.front().mhz;
    for (const FrequencyPoint& p : points) from = std::min(from, p.mhz), to = std::max(to, p.mhz);
    const std::size_t count = antenna == AntennaModel::Nec ? kNecSweepPoints : kModelSweepPoints;
    const SweepPlan plan = SweepPlan::by_points(from, to, static_cast<double>(count));
    std::vector<double> mhz;
    for (std::size_t i = 0; i < plan.size(); ++i) mhz.push_back(plan.at(i));
    NecFeedRun run;
    run.use_cache = choice.nec_cache;
    run.notes = &io.err;
    run.soil_eps = soil_eps_of(station);
    const auto feeds = antenna_feeds(antenna, std::span(&station.inputs, 1), mhz, station.geometry, run);
    const EvaluationSettings settings = evaluation_settings(station, choice, feeds.get());
    std::vector<PlotPoint> plot;
    const bool listed = is_listed(station);
    for (double f : mhz) {
        if (listed) {
            plot.push_back(listed_plot_point(f, listed_row(station.inputs, f, settings).walk, choice.ref_ohm));
            continue;
        }
        const SystemState s = evaluate(station.inputs, f, settings);
        plot.push_back({f, s.SWR3, s.SWR2, s.RIN3, s.XIN3, overall_efficiency(s),
                        shack_match({s.RIN3, s.XIN3}, choice.ref_ohm).swr, matched(s.SIDE)});
    }
    if (listed) {
        note = std::to_string(mhz.size()) + " points evenly spaced from " + mhz_text(from) + " to " + mhz_text(to) +
               " MHz, the bands shaded; R, X and the shack SWR (against " + shortest_decimal(choice.ref_ohm) +
               " ohms) at the list's input as an analyser there sees it, and the largest SWR on any coax and on "
               "any twin line of the list.";
        const std::string span = mhz_text(from) + " to " + mhz_text(to) + " MHz";
        return {{sweep_plot_svg(plot, "Sweep: " + label),
                 "SWR on the lines and at the shack, R and X at the list's input and the overall efficiency, " +
                     span + ".",
                 "Sweep plot of " + label + " from " + span + ": SWR, input resistance and reactance, efficiency."},
                {smith_chart_svg(plot, choice.ref_ohm, "List input: " + label),
                 "The list's input impedance on a Smith chart normalised to " + shortest_decimal(choice.ref_ohm) +
                     " ohms, the band edges marked.",
                 "Smith chart of the input impedance of " + label + " from " + span + "."}};
    }
    note = std::to_string(mhz.size()) + " points evenly spaced from " + mhz_text(from) + " to " + mhz_text(to) +
           " MHz, the bands shaded; SWR against the lines' own impedance, the shack SWR against " +
           shortest_decimal(choice.ref_ohm) + " ohms.";
    const std::string span = mhz_text(from) + " to " + mhz_text(to) + " MHz";
    return {{sweep_plot_svg(plot, "Sweep: " + label),
             "SWR on both lines and at the shack, R and X at the coax input and the overall efficiency, " + span + ".",
             "Sweep plot of " + label + " from " + span + ": SWR, coax input resistance and reactance, efficiency."},
            {smith_chart_svg(plot, choice.ref_ohm, "Coax input: " + label),
             "The coax input impedance on a Smith chart normalised to " + shortest_decimal(choice.ref_ohm) +
                 " ohms, the band edges marked.",
             "Smith chart of the coax input impedance of " + label + " from " + span + "."}};
}

// NEC-2's far field at each band's centre: the pattern and the strongest direction.
void far_field(StationReport& report, const Station& station, const std::vector<FrequencyPoint>& points,
               const EvaluationChoice& choice) {
    std::vector<double> centres;
    std::vector<FrequencyPoint> at;
    for (const FrequencyPoint& p : points)
        if (band_edge(p) == BandEdge::centre) centres.push_back(p.mhz), at.push_back(p);
    if (centres.empty()) return;
    NecView view{station.name, station.inputs, DeckOptions{.eps = soil_eps_of(station)}, {}, station.geometry};
    NecRunOptions run;
    run.use_cache = choice.nec_cache;
    run.max_runs = kMaxNecRuns;
    try {
        view.check = cross_check(station.inputs, station.name, station.geometry, centres, view.deck, run);
    } catch (const NecError& e) {
        throw RuntimeFailure(e.what());
    }
    for (std::size_t k = 0; k < at.size(); ++k) {
        const NecResult& nec = view.check.rows[k].nec;
        report.far_field.push_back({at[k], nec.max_gain_dbi, nec.takeoff_deg});
    }
    report.patterns = ReportFigure{
        nec_pattern_svg(view, std::nullopt),
        "NEC-2's elevation pattern at the centre of each band, in dBi, broadside to the wire (solid) and along it "
        "(dashed).",
        "Elevation patterns of " + report.label + " computed by NEC-2 at each band's centre."};
}

void add_measurement(StationReport& report, const MeasuredStation& m, const std::string& file, double ref_ohm) {
    const ComparisonPlots plots = comparison_plots(m, ref_ohm);
    std::vector<std::complex<double>> model;
    for (const PlotPoint& p : plots.model) model.emplace_back(p.coax_r_in_ohm, p.coax_x_in_ohm);
    const std::string title = "Measured " + file + " against " + m.label;
    report.measurement = ReportMeasurement{
        file, compare(m.measurement, model, ref_ohm), ref_ohm,
        {{sweep_plot_svg(plots.model, title, plots.measured, plots.sweep_legend),
          "The model (solid) and the measurement (dots on a dashed trace) over the measured frequencies.",
          "Sweep plot of the measured and modelled shack SWR, resistance and reactance."},
         {smith_chart_svg(plots.model, ref_ohm, title, plots.measured, plots.smith_legend),
          "Both impedances at the coax input on one Smith chart, normalised to " + shortest_decimal(ref_ohm) +
              " ohms.",
          "Smith chart of the measured and modelled impedance at the coax input."}}};
}

void run_report(ReportOptions& o, CliIo& io) {
    o.input.ref_ohm = o.input.choice.ref_ohm;
    check_measurement_outputs(o.input, {{"-o", o.output}});
    if (o.output.empty() && writes_to_terminal(""))
        throw UsageError("the report is an HTML page: give -o FILE (or send it to a pipe)");
    std::optional<FileTarget> target = output_target(o.output);
    const std::vector<FrequencyPoint> points = report_points(o.bands);
    std::unique_ptr<MeasuredStation> measured;
    Station station;
    std::string label;
    if (!o.input.file.empty()) {
        measured = load_measured_station(o.input, io);
        station = measured->station;
        label = measured->label;
    } else {
        station = load_station(o.input.station, io);
        label = station_label(o.input.station, station, 0);
    }
    // The settings point into the station's parts: keep the stations they were made of.
    const std::vector<Station> stations{station};
    const BandSettings run = band_settings(stations, {label}, points, o.input.choice, io);
    StationReport report;
    report.label = label;
    report.title = o.title.empty() ? "Station report: " + label : o.title;
    report.program = version_text();
    report.parts = station_parts(station);
    report.antenna = run.antenna;
    report.antenna_line = antenna_model_line(run.antenna, run.soil_eps);
    if (is_listed(station)) {
        for (const PartSpec& part : station.parts) report.listed_parts.push_back(part.name);
        for (const FrequencyPoint& p : points) {
            const ListedRow row = listed_row(station.inputs, p.mhz, run.settings[0]);
            ReportListedRow out{p, shack_match(row.walk.z_in, o.input.choice.ref_ohm).swr, row.walk.eff_pct,
                                row.walk.loss_db, row.walk.loss_db / kDecibelsPerSUnit, row.s.DB1, {},
                                row.walk.matched, row.walk.warnings};
            for (const PartFigures& f : row.walk.parts) out.part_loss_db.push_back(f.loss_db);
            report.listed.push_back(std::move(out));
        }
    } else {
        const BandTable table = band_table_of(stations, {label}, points, run);
        report.antenna = table.antenna;
        report.antenna_line = antenna_model_line(table.antenna, table.soil_eps);
        report.coax_type = station.coax_type;
        report.twinline_type = station.twinline_type;
        report.rows = table.rows;
        for (const std::vector<PointReport>& r : table.reports) report.reports.push_back(r.front());
        report.tuning = tuning_chart(table.rows);
    }
    report.sweep = sweep_figures(station, label, points, o.input.choice, report.antenna, io, report.sweep_note);
    if (report.antenna == AntennaModel::Nec) far_field(report, station, points, o.input.choice);
    if (measured) add_measurement(report, *measured, o.input.file, o.input.ref_ohm);
    const std::string page = report_html(report);
    if (target)
        write_file_atomically(std::move(*target), page);
    else
        io.out << page;
}

}  // namespace

void add_report_command(CLI::App& app, CliIo& io) {
    auto o = std::make_shared<ReportOptions>();
    CLI::App* sub = app.add_subcommand(
        "report", "One HTML page of the station: its parts, the bands, the tuning chart and the plots");
    add_station_options(*sub, o->input.station, StationCount::One, false);
    o->input.station.takes_list = true;
    sub->get_option("STATION")
        ->expected(0, 2)
        ->description("Station file (TOML), then optionally an analyser's MEASUREMENT (Touchstone or CSV) to "
                      "compare with the model");
    sub->add_option("-o,--output", o->output, "Write the page to FILE (default: standard output, not a terminal)")
        ->type_name("FILE");
    sub->add_option("--bands", o->bands, "Bands to show, as 160,80,40 (default: every band)")->type_name("LIST");
    sub->add_option("--title", o->title, "The page's title (default: \"Station report: \" and the station)")
        ->type_name("TEXT");
    add_evaluation_options(*sub, o->input.choice);
    sub->callback([o, &io] { run_report(*o, io); });
}
