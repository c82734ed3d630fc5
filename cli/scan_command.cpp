// scan: every combination of the varied inputs at every chosen frequency, ranked by
// the mean or the worst overall efficiency; the best N, or every one with --all.

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

#include "analysis/sweep.h"
#include "cli/antenna_option.h"
#include "cli/commands.h"
#include "cli/evaluation_options.h"
#include "cli/number_options.h"
#include "cli/output_targets.h"
#include "cli/run_options.h"
#include "station/evaluation.h"
#include "cli/scan_views.h"
#include "export/progress.h"
#include "export/result_fields.h"

namespace {

// The ranked combinations are held in memory with their scores at every frequency,
// about 300 bytes each at a few frequencies; 100000 of them stay within 100 MB.
constexpr double kMostRanked = 100'000;

struct ScanOptions {
    StationOptions station;
    std::vector<std::string> vary;
    std::string bands, mhz, objective, format, output;
    std::size_t top = 10;
    bool all = false;
    RunOptions run;
    EvaluationChoice choice;
};

// A point scores its overall efficiency; without a match, or without a number, 0 %.
double efficiency_or_zero(const SystemState& s) {
    if (!matched(s.SIDE)) return 0;
    const double e = overall_efficiency(s);
    return std::isfinite(e) ? e : 0;
}

// Every dipole the grid gives, once: only the axes that change the dipole matter to
// NEC-2, so a scan over feeder lengths needs one run per frequency.
std::vector<SystemState> dipoles_of(const SystemState& inputs, const ScanGrid& grid) {
    std::vector<VaryAxis> dipole_axes;
    for (const VaryAxis& a : grid.axes())
        if (is_dipole_input(a.input->member)) dipole_axes.push_back(a);
    const ScanGrid dipole_grid(std::move(dipole_axes));
    std::vector<SystemState> out;
    const std::size_t count = dipole_grid.combinations();
    for (std::size_t i = 0; i < count; ++i) out.push_back(dipole_grid.apply(inputs, i));
    return out;
}

struct ScanPlan {
    ScanGrid grid;
    std::vector<double> mhz;
};

ScanPlan checked_plan(const ScanOptions& o, CliIo& io) {
    if (o.bands.empty() && o.mhz.empty()) throw UsageError("scan needs --bands LIST or --mhz LIST");
    if (o.all && o.format == "text") throw UsageError("--all writes CSV or JSON: add --format csv or json");
    try {
        std::vector<VaryAxis> axes;
        for (const std::string& v : o.vary) axes.push_back(parse_vary(v));
        ScanPlan plan{ScanGrid(std::move(axes)), {}};
        if (!o.bands.empty())
            for (const FrequencyPoint& p : band_points(parse_band_list(o.bands))) plan.mhz.push_back(p.mhz);
        if (!o.mhz.empty())
            for (double f : checked_mhz_list(o.mhz, io)) plan.mhz.push_back(f);
        return plan;
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
}

void run_scan_command(const ScanOptions& o, CliIo& io) {
    // Everything is checked before the output file is opened.
    const ScanPlan plan = checked_plan(o, io);
    std::size_t evaluations = 0;
    if (__builtin_mul_overflow(plan.grid.combinations(), plan.mhz.size(), &evaluations))
        throw UsageError("this run needs " + std::to_string(plan.grid.combinations()) + " combinations at " +
                         std::to_string(plan.mhz.size()) + " frequencies, more evaluations than can be counted");
    check_evaluations(static_cast<double>(evaluations), o.run);
    check_outputs(o.station, {{"-o", o.output}});
    std::optional<FileTarget> output = output_target(o.output);
    const Station station = load_station(o.station, io);
    const std::string label = station_label(o.station, station, 0);
    const AntennaModel antenna = chosen_antenna(o.choice.antenna, station, label);
    const ScanHeading heading{label, plan.grid, plan.mhz,
                              o.objective == "worst" ? Objective::Worst : Objective::Mean, antenna};
    const auto feeds = antenna == AntennaModel::Nec
                           ? antenna_feeds(antenna, dipoles_of(station.inputs, plan.grid), plan.mhz,
                                           station.geometry, nec_feed_run(o.run, o.choice, io))
                           : nullptr;
    const ScanSpec spec{plan.grid, plan.mhz, efficiency_or_zero, heading.objective,
                        evaluation_settings(station, o.choice, feeds.get())};

    std::optional<AtomicOutput> file;
    if (output) file.emplace(std::move(*output));
    std::ostream& out = file ? file->stream() : io.out;
    const JobLimit jobs(o.run.jobs);
    ProgressBar bar(plan.grid.combinations(), progress_wanted(o.run));
    if (o.all) {
        ScanStream stream(out, heading, o.format == "json");
        std::size_t done = 0;
        const auto combinations = static_cast<std::size_t>(plan.grid.combinations());
        // Each record is written out on its worker; the writer only joins them.
        run_scan(
            station.inputs, spec, {0, combinations},
            [&](ScanResult&& r) { return stream.record(r); },
            [&](std::string&& record) {
                stream.add(record);
                bar.update(++done);
            });
        stream.finish();
    } else {
        out << scan_ranked(heading, scan_top(station.inputs, spec, o.top, [&](std::size_t done) {
                               bar.update(done);
                           }),
                           o.format);
    }
    if (file) file->commit();
}

}  // namespace

void add_scan_command(CLI::App& app, CliIo& io) {
    auto o = std::make_shared<ScanOptions>();
    CLI::App* sub = app.add_subcommand(
        "scan", "Every combination of the varied inputs, ranked by overall efficiency");
    add_station_options(*sub, o->station, StationCount::One, false);
    sub->add_option("--vary", o->vary, "An input to vary, as twinline.length_m=5:20:0.5 (repeatable)")
        ->type_name("KEY=FROM:TO:STEP")
        ->allow_extra_args(false)
        ->required();
    sub->add_option("--bands", o->bands, "Bands to rank over (edges and centre), as 80,40")
        ->type_name("LIST");
    sub->add_option("--mhz", o->mhz, "Frequencies to rank over, as 3.6,7.1")->type_name("LIST");
    o->objective = "mean";
    sub->add_option("--objective", o->objective, "Rank by the mean or the worst efficiency (default mean)")
        ->check(CLI::IsMember({"mean", "worst"}));
    sub->add_option("--top", o->top, "How many combinations to show (default 10)")
        ->type_name("N")
        ->transform(decimal_number(NumberRule().count().range(1, kMostRanked).or_else(
            "to see more, write every combination with --all")));
    sub->add_flag("--all", o->all, "Write every combination, in order, instead of the best");
    add_format_option(*sub, o->format, {"text", "csv", "json"});
    sub->add_option("-o,--output", o->output, "Write to FILE instead of stdout")->type_name("FILE");
    add_run_options(*sub, o->run);
    add_evaluation_options(*sub, o->choice, {.line_loss = false, .power = false});
    sub->callback([o, &io] { run_scan_command(*o, io); });
}
