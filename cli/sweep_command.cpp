// sweep: every result at every point from F1 to F2, with the resonances found, as CSV,
// JSON or text, and the reflection at the coax input as a Touchstone file.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

#include "analysis/sweep.h"
#include "cli/antenna_option.h"
#include "cli/listed_views.h"
#include "cli/measurement_input.h"
#include "cli/commands.h"
#include "cli/evaluation_options.h"
#include "cli/number_options.h"
#include "cli/output_targets.h"
#include "cli/run_options.h"
#include "cli/sweep_views.h"
#include "models/tuner_network.h"
#include "export/plots.h"
#include "export/progress.h"
#include "export/touchstone.h"
#include "station/evaluation.h"
#include "text/number_text.h"
#include "text/printable_text.h"

namespace {

struct SweepOptions {
    StationOptions station;
    double from = 0, to = 0;
    std::optional<double> step, points;
    std::string format, output, s1p, svg, smith, measured;
    RunOptions run;
    EvaluationChoice choice;
};

// The conditions every point shares, for the head of the text view.
// The user's own network: what it is, and what each line ends with.
std::string own_network_note(const TunerSpec& tuner) {
    if (tuner.network == TunerNetwork::any_l) return "";
    return std::string("\nTuner: ") + (tuner.network == TunerNetwork::t ? "T-network"
                                       : tuner.network == TunerNetwork::pi ? "pi-network"
                                                                           : "L-network " + std::string(network_name(tuner.network))) +
           (tuner.capacitor_q ? ", capacitors of Q " + shortest_decimal(*tuner.capacitor_q) : "") +
           "; each line ends with its parts from the transmitter side: value, V RMS / V peak, A RMS, W lost";
}

std::string conditions(const Station& station, const EvaluationSettings& settings) {
    const auto source = [&](std::span<const LossPoint> sheet, const std::string& type) {
        return settings.line_loss == LineLossSource::datasheet && !sheet.empty()
                   ? "the datasheet of " + type
                   : std::string("the model");
    };
    return "Coils of Q " + shortest_decimal(settings.tuner.q()) + "; " +
           shortest_decimal(settings.power_w) +
           " W at the transmitter (Rad W radiated, Coax V and Twin V the largest RMS volts on each "
           "line); line loss from " + source(settings.coax_datasheet, station.coax_type) +
           " on the coax, " + source(settings.twinline_datasheet, station.twinline_type) +
           " on the twin line" + own_network_note(settings.tuner);
}

SweepPlan checked_plan(const SweepOptions& o) {
    try {
        return o.step ? SweepPlan::by_step(o.from, o.to, *o.step)
                      : SweepPlan::by_points(o.from, o.to, *o.points);
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
}

// Where the main output goes: the -o file through a temporary, or stdout.
struct Outputs {
    std::optional<AtomicOutput> file, touchstone;
    std::ostream& main(CliIo& io) { return file ? file->stream() : io.out; }
};


// A listed chain's sweep: each point's installation and parts, and the transmitter's
// reflection as Touchstone.
void listed_sweep(const SweepOptions& o, const Station& station, const EvaluationSettings& settings,
                  const SweepPlan& plan, const std::string& label, AntennaModel antenna,
                  const std::vector<MeasuredPlotPoint>& measured, CliIo& io) {
    ListedTable table{label, antenna_model_line(antenna, soil_eps_of(station)), std::string(antenna_model_name(antenna)),
                      o.choice.ref_ohm, false, {}};
    const JobLimit jobs(o.run.jobs);
    ProgressBar bar(plan.size(), progress_wanted(o.run) && !writes_to_terminal(o.output));
    ordered_parallel(
        plan.size(), chunk_size(plan.size(), 64),
        [&](std::size_t i) { return listed_row(station.inputs, plan.at(i), settings); },
        [&](std::size_t i, ListedRow&& row) {
            table.rows.push_back(std::move(row));
            bar.update(i + 1);
        });
    bar.wipe();
    std::optional<FileTarget> output = output_target(o.output), s1p = output_target(o.s1p),
                              svg = output_target(o.svg), smith = output_target(o.smith);
    Outputs out;
    if (output) out.file.emplace(std::move(*output));
    if (s1p) out.touchstone.emplace(std::move(*s1p));
    const SweepFormat format = sweep_format(o.format);
    out.main(io) << (format == SweepFormat::Csv    ? listed_csv(table)
                     : format == SweepFormat::Json ? listed_json(table)
                                                   : listed_text(table));
    if (out.touchstone) {
        TouchstoneWriter touchstone(out.touchstone->stream(),
                                    TouchstoneHeader{"hfchain", HFCHAIN_VERSION, label, o.choice.ref_ohm});
        for (const ListedRow& r : table.rows) {
            const std::complex<double> z = analyser_impedance(r.walk);
            touchstone.add(r.mhz, z.real(), z.imag());
        }
        out.touchstone->commit();
    }
    if (svg || smith) {
        std::vector<PlotPoint> plot;
        for (const ListedRow& r : table.rows) plot.push_back(listed_plot_point(r.mhz, r.walk, o.choice.ref_ohm));
        if (svg) write_file_atomically(std::move(*svg), sweep_plot_svg(plot, "Sweep: " + label, measured));
        if (smith)
            write_file_atomically(std::move(*smith),
                                  smith_chart_svg(plot, o.choice.ref_ohm, "List input: " + label, measured));
    }
    if (out.file) out.file->commit();
}

void run_sweep_command(const SweepOptions& o, CliIo& io) {
    // Everything is checked before any file is opened, so a refused run leaves them as
    // they were.
    const SweepPlan plan = checked_plan(o);
    std::vector<std::string> warnings;
    checked_input("operating.frequency_mhz", o.from, "--from", warnings);
    checked_input("operating.frequency_mhz", o.to, "--to", warnings);
    if (!(o.choice.ref_ohm > 0) || !std::isfinite(o.choice.ref_ohm))
        throw UsageError("--ref-ohm must be a resistance above zero");
    check_evaluations(static_cast<double>(plan.size()), o.run);
    check_outputs(o.station, {{"-o", o.output}, {"--s1p", o.s1p}, {"--svg", o.svg}, {"--smith", o.smith}},
                  {{"the measurement", o.measured}});
    std::optional<FileTarget> output = output_target(o.output), s1p = output_target(o.s1p),
                              svg = output_target(o.svg), smith = output_target(o.smith);
    if (!o.measured.empty() && !svg && !smith)
        throw UsageError("--measured draws a measurement over the plots: give --svg FILE or --smith FILE too");
    // Only the measured points within the sweep are drawn, and only they set the axes: a
    // measurement from 0.1 to 60 MHz over a sweep of one band shows that band.
    std::vector<MeasuredPlotPoint> measured = measured_plot_points(o.measured, o.choice.ref_ohm);
    const bool measured_given = !measured.empty();
    std::erase_if(measured, [&](const MeasuredPlotPoint& p) {
        return !(p.mhz >= std::min(o.from, o.to) && p.mhz <= std::max(o.from, o.to));
    });
    const Station station = load_station(o.station, io);
    if (measured_given && measured.empty())
        warnings.push_back("--measured " + o.measured + ": no measured point lies within " + shortest_decimal(o.from) +
                           " to " + shortest_decimal(o.to) + " MHz, so the plots show none");
    for (const std::string& w : warnings) io.err << "hfchain: warning: " << printable_text(w) << "\n";
    const std::string label = station_label(o.station, station, 0);
    // NEC-2 runs for every point before any output file is opened, so a failing
    // engine leaves them as they were.
    const AntennaModel antenna = chosen_antenna(o.choice.antenna, station, label, io.err);
    std::shared_ptr<const DipoleFeedTable> feeds;
    if (antenna == AntennaModel::Nec) {
        std::vector<double> mhz(plan.size());
        for (std::size_t i = 0; i < plan.size(); ++i) mhz[i] = plan.at(i);
        NecFeedRun run = nec_feed_run(o.run, o.choice, io);
        run.soil_eps = soil_eps_of(station);
        feeds = antenna_feeds(antenna, std::span(&station.inputs, 1), mhz, station.geometry, run);
    }
    const EvaluationSettings settings = evaluation_settings(station, o.choice, feeds.get());
    {
        // At most about a thousand of the sweep's frequencies, its ends among them, for the warning.
        std::vector<double> sample;
        const std::size_t stride = std::max<std::size_t>(1, plan.size() / 1000);
        for (std::size_t i = 0; i < plan.size(); i += stride) sample.push_back(plan.at(i));
        if (plan.size() > 0) sample.push_back(plan.at(plan.size() - 1));
        warn_line_floors(station, settings, sample, io.err);
    }
    if (is_listed(station)) return listed_sweep(o, station, settings, plan, label, antenna, measured, io);

    Outputs out;
    if (output) out.file.emplace(std::move(*output));
    if (s1p) out.touchstone.emplace(std::move(*s1p));
    const SweepFormat format = sweep_format(o.format);
    SweepWriter writer(out.main(io), format, label, conditions(station, settings),
                       antenna, soil_eps_of(station), settings.gain_elevations_deg);
    std::optional<TouchstoneWriter> touchstone;
    if (out.touchstone)
        touchstone.emplace(out.touchstone->stream(),
                           TouchstoneHeader{"hfchain", HFCHAIN_VERSION, label, o.choice.ref_ohm});
    ResonanceFinder finder;
    std::vector<double> left_out;  // said at the end: one line when the file would be empty
    // The plots need every point at once; they are kept only when a plot is asked for.
    const bool plotting = !o.svg.empty() || !o.smith.empty();
    std::vector<PlotPoint> plot;
    const JobLimit jobs(o.run.jobs);
    // Points streamed to the bar's terminal would be broken by it.
    ProgressBar bar(plan.size(), progress_wanted(o.run) && !writes_to_terminal(o.output));
    SweepChunks chunks;
    std::size_t done = 0;
    run_sweep_chunks(
        station.inputs, plan, settings, [&] { return chunks.take(); },
        [&, format](SweepChunk& chunk, std::size_t i, double mhz, const SystemState& s) {
            add_sweep_point(chunk, format, i, mhz, s, point_report(s, settings), antenna);
        },
        [&](SweepChunk&& chunk) {
            writer.points(chunk);
            for (const SweepSample& p : chunk.samples) {
                finder.add(p.mhz, p.dipole_x, p.coax_x);
                if (touchstone && !touchstone->add(p.mhz, p.coax_r, p.coax_x)) left_out.push_back(p.mhz);
                if (plotting)
                    plot.push_back({p.mhz, p.coax_swr, p.twinline_swr, p.coax_r, p.coax_x, p.overall_eff_pct,
                                    shack_match({p.coax_r, p.coax_x}, o.choice.ref_ohm).swr, p.tuner_matched});
                bar.update(++done);
            }
            chunks.give(std::move(chunk));
        });
    bar.wipe();  // before the resonances and any warning
    writer.finish(finder.found());
    if (touchstone && left_out.size() == plan.size())
        throw RuntimeFailure("--s1p " + o.s1p + ": the coax input impedance cannot be computed at any of the " +
                             std::to_string(plan.size()) + " points; no Touchstone file written");
    for (double mhz : left_out)
        io.err << "hfchain: warning: " << shortest_decimal(mhz)
               << " MHz: the coax input impedance cannot be computed; left out of " << printable_text(o.s1p)
               << "\n";
    if (svg) write_file_atomically(std::move(*svg), sweep_plot_svg(plot, "Sweep: " + label, measured));
    if (smith) write_file_atomically(std::move(*smith), smith_chart_svg(plot, o.choice.ref_ohm, "Coax input: " + label, measured));
    if (out.touchstone) out.touchstone->commit();
    if (out.file) out.file->commit();
}

}  // namespace

void add_sweep_command(CLI::App& app, CliIo& io) {
    auto o = std::make_shared<SweepOptions>();
    CLI::App* sub = app.add_subcommand(
        "sweep", "Every result at every point from F1 to F2, and the resonances found");
    add_station_options(*sub, o->station, StationCount::One, false);
    o->station.takes_list = true;
    sub->add_option("--from", o->from, "First frequency, MHz")
        ->type_name("F1")
        ->required()
        ->transform(decimal_number(NumberRule().in("MHz")));
    sub->add_option("--to", o->to, "Last frequency, MHz")
        ->type_name("F2")
        ->required()
        ->transform(decimal_number(NumberRule().in("MHz")));
    auto* step = sub->add_option("--step", o->step, "Step between points, MHz")
                     ->type_name("S")
                     ->transform(decimal_number(NumberRule().over(0).in("MHz")));
    auto* points = sub->add_option("--points", o->points, "Number of points, both ends included")
                       ->type_name("N")
                       ->transform(decimal_number(NumberRule().count().range(2, kMaxEvaluations * 100)));
    step->excludes(points);
    add_format_option(*sub, o->format, {"csv", "json", "text"});
    sub->add_option("-o,--output", o->output, "Write the points to FILE instead of stdout")
        ->type_name("FILE");
    sub->add_option("--s1p", o->s1p, "Write the reflection at the coax input as Touchstone 1.1")
        ->type_name("FILE");
    sub->add_option("--svg", o->svg, "Draw SWR, coax-input R and X and efficiency against MHz (SVG)")
        ->type_name("FILE");
    sub->add_option("--smith", o->smith, "Draw the coax-input impedance on a Smith chart (SVG)")
        ->type_name("FILE");
    sub->add_option("--measured", o->measured,
                    "Draw an analyser's measurement (Touchstone or CSV) over the --svg and --smith plots")
        ->type_name("FILE");
    add_run_options(*sub, o->run);
    add_evaluation_options(*sub, o->choice);
    add_elevation_option(*sub, o->choice);
    sub->callback([o, &io] {
        if (!o->step && !o->points) throw UsageError("sweep needs --step S or --points N");
        run_sweep_command(*o, io);
    });
}
