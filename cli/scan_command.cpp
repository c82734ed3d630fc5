// scan: every combination of the varied inputs at every chosen frequency, ranked by
// the mean or the worst overall efficiency; the best N, every one with --all, or one
// shard's share of them with --shard K/N for `merge` to rank.

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <deque>
#include <set>
#include <stdexcept>

#include "analysis/point_report.h"
#include "analysis/sweep.h"
#include "cli/antenna_option.h"
#include "cli/commands.h"
#include "cli/evaluation_options.h"
#include "cli/number_options.h"
#include "cli/output_targets.h"
#include "cli/run_options.h"
#include "station/evaluation.h"
#include "cli/scan_shards.h"
#include "cli/scan_views.h"
#include "export/progress.h"
#include "export/result_fields.h"
#include "models/lines.h"
#include "analysis/part_walk.h"
#include "analysis/frequency_points.h"
#include "export/table_writers.h"
#include "text/number_text.h"
#include "text/printable_text.h"
#include <algorithm>
#include <sstream>

namespace {


struct ScanOptions {
    StationOptions station;
    std::vector<std::string> vary;
    std::string bands, mhz, objective, format, output, shard;
    std::size_t top = 10;
    bool all = false;
    bool within_ratings = false;  ///< a point whose tuner part exceeds a rating scores 0 %
    RunOptions run;
    EvaluationChoice choice;
};

// A point scores its overall efficiency; without a match, or without a number, 0 %.
double efficiency_or_zero(const SystemState& s, const TunerSpec&) {
    if (!matched(s.SIDE)) return 0;
    const double e = overall_efficiency(s);
    return std::isfinite(e) ? e : 0;
}

// The shack SWR negated, so that the lowest ranks first; one that cannot be computed
// ranks last.
PointScore point_score(Objective objective, double ref_ohm) {
    if (objective != Objective::ShackSwr) return efficiency_or_zero;
    return [ref_ohm](const SystemState& s, const TunerSpec&) {
        const double swr = shack_match({s.RIN3, s.XIN3}, ref_ohm).swr;
        return std::isnan(swr) ? -std::numeric_limits<double>::infinity() : -swr;
    };
}

// Every dipole the combinations `range` give, once: only the axes that change the
// dipole matter to NEC-2, so a scan over feeder lengths needs one run per frequency,
// and a shard runs only the dipoles of its own share.
std::vector<SystemState> dipoles_of(const SystemState& inputs, const ScanGrid& grid, ScanRange range) {
    std::vector<VaryAxis> dipole_axes;
    for (const VaryAxis& a : grid.axes())
        if (a.target->input && is_dipole_input(a.target->input)) dipole_axes.push_back(a);
    const ScanGrid dipole_grid(std::move(dipole_axes));
    std::vector<SystemState> out;
    const auto count = static_cast<std::size_t>(dipole_grid.combinations());
    if (range.first == 0 && range.last == static_cast<std::size_t>(grid.combinations())) {
        for (std::size_t i = 0; i < count; ++i) out.push_back(dipole_grid.apply(inputs, i));
        return out;
    }
    std::set<std::vector<double>> seen;
    for (std::size_t i = range.first; i < range.last; ++i) {
        const SystemState s = grid.apply(inputs, i);
        std::vector<double> key;
        for (const VaryAxis& a : dipole_grid.axes()) key.push_back(s.*a.target->input);
        if (seen.insert(key).second) out.push_back(s);
    }
    return out;
}

struct ScanPlan {
    ScanGrid grid;
    std::vector<double> mhz;
    std::vector<std::string> bands;  ///< each frequency's band, "" for a --mhz one
    std::optional<ShardId> shard;
    ScanRange range;  ///< the combinations this run evaluates
};

ScanPlan checked_plan(const ScanOptions& o, CliIo& io, const VaryLookup& lookup = find_vary_target) {
    if (o.bands.empty() && o.mhz.empty()) throw UsageError("scan needs --bands LIST or --mhz LIST");
    if (o.all && o.format == "text") throw UsageError("--all writes CSV or JSON: add --format csv or json");
    try {
        std::vector<VaryAxis> axes;
        for (const std::string& v : o.vary) axes.push_back(parse_vary(v, lookup));
        ScanPlan plan{ScanGrid(std::move(axes)), {}, {}, {}, {}};
        const auto combinations = static_cast<std::size_t>(plan.grid.combinations());
        plan.range = {0, combinations};
        if (!o.shard.empty()) {
            plan.shard = parse_shard(o.shard);
            // An empty shard is a file merge would have to trust about the rest.
            if (plan.shard->count > combinations)
                throw UsageError("--shard \"" + o.shard + "\": N is above the scan's " +
                                 std::to_string(combinations) + (combinations == 1 ? " combination" : " combinations") +
                                 " (at most " + std::to_string(combinations) + (combinations == 1 ? " shard)" : " shards)"));
            plan.range = shard_range(combinations, *plan.shard);
            if (o.format == "text")
                throw UsageError("--shard writes CSV or JSON for merge: add --format csv or json");
        }
        if (!o.bands.empty())
            for (const FrequencyPoint& p : band_points(parse_band_list(o.bands))) {
                plan.mhz.push_back(p.mhz);
                plan.bands.emplace_back(p.band);
            }
        if (!o.mhz.empty())
            for (double f : checked_mhz_list(o.mhz, io)) {
                plan.mhz.push_back(f);
                plan.bands.emplace_back();
            }
        return plan;
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
}

// NEC-2's feeds for each hang of the dipole a scan varies (its apex angle, its feed
// offset), and which hang each combination has.
struct HangFeeds {
    std::vector<std::shared_ptr<const DipoleFeedTable>> tables;
    std::vector<std::size_t> axes;  ///< the grid's axes that are the dipole's hang
    const ScanGrid* grid = nullptr;
    std::size_t of(std::size_t index) const {
        std::vector<std::size_t> digit(grid->axes().size());
        for (std::size_t k = digit.size(); k-- > 0;) {
            digit[k] = index % grid->axes()[k].count;
            index /= grid->axes()[k].count;
        }
        std::size_t hang = 0;
        for (std::size_t k : axes) hang = hang * grid->axes()[k].count + digit[k];
        return hang;
    }
};

HangFeeds hang_feeds(const Station& station, const std::string& label, AntennaModel antenna, const ScanPlan& plan,
                     const NecFeedRun& run) {
    HangFeeds h;
    h.grid = &plan.grid;
    std::vector<VaryAxis> hang_axes;
    for (std::size_t k = 0; k < plan.grid.axes().size(); ++k) {
        const VaryAxis& a = plan.grid.axes()[k];
        if (!a.target->geometry) continue;
        if (antenna != AntennaModel::Nec)
            throw StationError(label + ": --vary " + std::string(a.key()) +
                               ": our dipole model computes only the flat, centre-fed dipole; add --antenna nec");
        if (a.target->geometry == &DipoleGeometry::apex_angle_deg && station.geometry.shape != DipoleShape::InvertedV)
            throw StationError(label + ": --vary dipole.apex_angle_deg is for dipole.shape = \"inverted-v\"; this "
                               "dipole is flat");
        h.axes.push_back(k);
        hang_axes.push_back(a);
    }
    const ScanGrid hangs(std::move(hang_axes));
    const std::vector<SystemState> dipoles = dipoles_of(station.inputs, plan.grid, plan.range);
    for (std::size_t g = 0; g < hangs.combinations(); ++g) {
        DipoleGeometry geometry = station.geometry;
        TunerSpec unused;
        hangs.apply(g, unused, geometry);
        h.tables.push_back(antenna_feeds(antenna, dipoles, plan.mhz, geometry, run));
    }
    return h;
}


// ---- A listed station's scan ---------------------------------------------------------

// A listed scan's grid: each --vary key (a part's by its name, or a classic one) has a
// target that only names it and counts its values; a combination is the station with
// its values set through the file's own overrides, so each value meets the file's
// checks. The views, --all, --shard and merge read the grid as the classic scan's.
// A target that only names its key: its values are checked when set on the station.
VaryLookup naming_lookup(std::deque<VaryTarget>& targets) {
    return [&targets](std::string_view key) -> const VaryTarget* {
        return &targets.emplace_back(VaryTarget{std::string(key), nullptr, nullptr, nullptr,
                                                [](double) { return std::string(); }});
    };
}

Station combined(const Station& station, const ScanGrid& grid, std::size_t index) {
    std::vector<StationOverride> set;
    const std::vector<double> values = grid.values(index);
    for (std::size_t k = 0; k < values.size(); ++k)
        set.push_back({std::string(grid.axes()[k].key()), shortest_decimal(values[k]), "--vary"});
    Station copy = station;
    std::vector<std::string> warnings;
    apply_overrides(copy, set, warnings);
    return copy;
}

double listed_point_score(const ChainWalk& walk, Objective objective, double ref_ohm) {
    if (objective == Objective::ShackSwr) {
        const double swr = shack_match(walk.z_in, ref_ohm).swr;
        return std::isnan(swr) ? -std::numeric_limits<double>::infinity() : -swr;
    }
    return walk.matched && std::isfinite(walk.eff_pct) ? walk.eff_pct : 0;
}

// The classic scan's quick test on the list's tuner, driven with the watts that reach it.
bool listed_within_ratings(const ChainWalk& walk, const Station& station) {
    if (!walk.has_tuner || !walk.matched) return true;
    const PartFigures& t = walk.parts[walk.tuner_index];
    return within_ratings(network_part_power(t.step.tuner, t.in_w), station.parts[walk.tuner_index].tuner);
}

// Where a listed station's lines take their loss from, as the heading names it: the
// first typed part of the kind that follows its datasheet, else the model.
std::string listed_loss(const Station& station, const EvaluationSettings& settings, PartKind kind) {
    for (std::size_t k = 0; k < station.parts.size() && k < settings.part_datasheets.size(); ++k)
        if (station.parts[k].kind == kind && !settings.part_datasheets[k].empty())
            return "the datasheet of " + station.parts[k].type;
    return "the model";
}

Objective objective_of(const ScanOptions& o) {
    return o.objective == "worst"       ? Objective::Worst
           : o.objective == "shack-swr" ? Objective::ShackSwr
                                        : Objective::Mean;
}

/// What a shard's file says of the whole scan before its records (none for a whole scan).
struct ShardHeading {
    std::optional<nlohmann::ordered_json> json;
    std::string csv_line;
};

ShardHeading shard_heading(const ScanOptions& o, const ScanPlan& plan, const ScanHeading& heading) {
    if (!plan.shard) return {};
    const ShardMeta meta{*plan.shard, plan.range, static_cast<std::size_t>(plan.grid.combinations()),
                         heading.station, o.vary, plan.mhz, std::string(antenna_model_name(heading.antenna)),
                         plan.bands, heading.coax_loss, heading.twinline_loss, heading.soil_eps};
    return {shard_json(meta), shard_csv_line(meta)};
}

void listed_scan(const ScanOptions& o, const Station& station, CliIo& io) {
    std::deque<VaryTarget> targets;
    const ScanPlan plan = checked_plan(o, io, naming_lookup(targets));
    const auto& axes = plan.grid.axes();
    for (std::size_t i = 0; i < axes.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (axes[i].key() == axes[j].key())
                throw UsageError("--vary " + std::string(axes[i].key()) + " is given twice");
    const std::size_t share = plan.range.last - plan.range.first;
    check_evaluations(static_cast<double>(share) * static_cast<double>(plan.mhz.size()), o.run);
    // Each value meets the file's checks before anything is evaluated.
    for (const VaryAxis& a : axes)
        for (std::size_t i = 0; i < a.count; ++i) {
            Station copy = station;
            std::vector<std::string> warnings;
            apply_overrides(copy, std::vector<StationOverride>{{std::string(a.key()), shortest_decimal(a.at(i)), "--vary"}},
                            warnings);
        }
    check_outputs(o.station, {{"-o", o.output}});
    std::optional<FileTarget> output = output_target(o.output);
    const std::string label = station_label(o.station, station, 0);
    const AntennaModel antenna = chosen_antenna(o.choice.antenna, station, label, io.err);
    std::shared_ptr<const DipoleFeedTable> feeds;
    if (antenna == AntennaModel::Nec) {
        std::vector<SystemState> dipoles;
        for (std::size_t i = plan.range.first; i < plan.range.last; ++i)
            dipoles.push_back(combined(station, plan.grid, i).inputs);
        NecFeedRun run = nec_feed_run(o.run, o.choice, io);
        run.soil_eps = soil_eps_of(station);
        feeds = antenna_feeds(antenna, dipoles, plan.mhz, station.geometry, run);
    }
    const Objective objective = objective_of(o);
    const EvaluationSettings base = evaluation_settings(station, o.choice, feeds.get());
    const ScanHeading heading{label, plan.grid, plan.mhz, objective, antenna, plan.bands,
                              listed_loss(station, base, PartKind::coax), listed_loss(station, base, PartKind::twinline),
                              o.choice.ref_ohm, soil_eps_of(station)};
    const auto evaluated = [&](std::size_t i) {
        const std::size_t index = plan.range.first + i;
        const Station copy = combined(station, plan.grid, index);
        const EvaluationSettings settings = evaluation_settings(copy, o.choice, feeds.get());
        ScanResult r{index, 0, {}};
        for (double f : plan.mhz) {
            const SystemState s = evaluate(copy.inputs, f, settings);
            const ChainWalk walk = settings_walk(s, settings);
            r.efficiencies.push_back(o.within_ratings && !listed_within_ratings(walk, copy)
                                         ? 0.0
                                         : listed_point_score(walk, objective, o.choice.ref_ohm));
        }
        r.score = objective_score(r.efficiencies, objective == Objective::Worst ? Objective::Worst : Objective::Mean);
        return r;
    };
    std::optional<AtomicOutput> file;
    if (output) file.emplace(std::move(*output));
    std::ostream& out = file ? file->stream() : io.out;
    const JobLimit jobs(o.run.jobs);
    const bool streamed = o.all || plan.shard;
    ProgressBar bar(share, progress_wanted(o.run) && !(streamed && writes_to_terminal(o.output)));
    if (streamed) {
        ShardHeading shard = shard_heading(o, plan, heading);
        ScanStream stream(out, heading, o.format == "json", shard.json ? &*shard.json : nullptr, shard.csv_line);
        ordered_parallel(share, chunk_size(share, 16), evaluated, [&](std::size_t i, ScanResult&& r) {
            stream.add(r);
            bar.update(i + 1);
        });
        bar.wipe();
        stream.finish();
    } else {
        TopResults top(o.top);
        ordered_parallel(share, chunk_size(share, 16), evaluated, [&](std::size_t i, ScanResult&& r) {
            top.offer(std::move(r));
            bar.update(i + 1);
        });
        bar.wipe();
        write_scan_ranked(out, heading, top.take_ranked(), o.format);
    }
    if (file) file->commit();
}

// A --vary key that is none of the classic station's may be a part's.
bool varies_a_part(const ScanOptions& o) {
    return std::any_of(o.vary.begin(), o.vary.end(),
                       [](const std::string& v) { return !find_station_key(v.substr(0, v.find('='))); });
}

void run_scan_command(const ScanOptions& o, CliIo& io) {
    if (o.objective == "shack-swr" && !o.shard.empty())
        throw UsageError("--objective shack-swr ranks a whole scan; --shard shares are ranked by efficiency");
    if (varies_a_part(o)) {
        const Station station = load_station(o.station, io);
        if (is_listed(station)) return listed_scan(o, station, io);
    }
    // Everything is checked before the output file is opened.
    const ScanPlan plan = checked_plan(o, io);
    std::size_t evaluations = 0;
    const std::size_t share = plan.range.last - plan.range.first;
    if (__builtin_mul_overflow(share, plan.mhz.size(), &evaluations))
        throw UsageError("this run needs " + std::to_string(share) + " combinations at " +
                         std::to_string(plan.mhz.size()) + " frequencies, more evaluations than can be counted");
    check_evaluations(static_cast<double>(evaluations), o.run);
    check_outputs(o.station, {{"-o", o.output}});
    std::optional<FileTarget> output = output_target(o.output);
    const Station station = load_station(o.station, io);
    if (is_listed(station)) return listed_scan(o, station, io);
    const std::string label = station_label(o.station, station, 0);
    const AntennaModel antenna = chosen_antenna(o.choice.antenna, station, label, io.err);
    NecFeedRun run = nec_feed_run(o.run, o.choice, io);
    run.soil_eps = soil_eps_of(station);
    const HangFeeds hangs = plan.grid.varies_geometry() ? hang_feeds(station, label, antenna, plan, run) : HangFeeds{};
    const auto feeds = antenna == AntennaModel::Nec && hangs.tables.empty()
                           ? antenna_feeds(antenna, dipoles_of(station.inputs, plan.grid, plan.range), plan.mhz,
                                           station.geometry, run)
                           : nullptr;
    const EvaluationSettings settings = evaluation_settings(station, o.choice, feeds.get());
    warn_line_floors(station, settings, plan.mhz, io.err);
    // A typed line follows its datasheet by default, and the heading says so.
    const auto loss_of = [&](std::span<const LossPoint> sheet, const std::string& type) {
        return settings.line_loss == LineLossSource::datasheet && !sheet.empty()
                   ? "the datasheet of " + type
                   : std::string("the model");
    };
    const Objective objective = objective_of(o);
    const ScanHeading heading{label, plan.grid, plan.mhz, objective, antenna, plan.bands,
                              loss_of(settings.coax_datasheet, station.coax_type),
                              loss_of(settings.twinline_datasheet, station.twinline_type), o.choice.ref_ohm,
                              run.soil_eps};
    PointScore score = point_score(objective, o.choice.ref_ohm);
    if (o.within_ratings)
        // The ratings of the combination's own tuner: a scan may vary them.
        score = [score, watts = settings.power_w](const SystemState& s, const TunerSpec& tuner) {
            return within_ratings(network_part_power(s, watts), tuner) ? score(s, tuner) : 0.0;
        };
    ScanSpec spec{plan.grid, plan.mhz, std::move(score), heading.objective, settings};
    if (!hangs.tables.empty())
        spec.feeds_of = [&hangs](std::size_t index) { return hangs.tables[hangs.of(index)].get(); };

    std::optional<AtomicOutput> file;
    if (output) file.emplace(std::move(*output));
    std::ostream& out = file ? file->stream() : io.out;
    const JobLimit jobs(o.run.jobs);
    // Streamed records on the bar's terminal would be broken by it; the ranked table
    // is written after the bar is wiped.
    const bool streamed = o.all || plan.shard;
    ProgressBar bar(share, progress_wanted(o.run) && !(streamed && writes_to_terminal(o.output)));
    if (streamed) {
        ShardHeading shard = shard_heading(o, plan, heading);
        ScanStream stream(out, heading, o.format == "json", shard.json ? &*shard.json : nullptr, shard.csv_line);
        std::size_t done = 0;
        // Each chunk's records are written out and joined on its worker; the writer
        // only passes each chunk's text on.
        run_scan_joined(
            station.inputs, spec, plan.range,
            [&](std::string& text, ScanResult&& r, std::size_t k) { stream.append(text, r, k); },
            [&](const std::string& text, std::size_t count) {
                stream.add_joined(text, count);
                bar.update(done += count);
            });
        stream.finish();
    } else {
        const std::vector<ScanResult> best =
            scan_top(station.inputs, spec, o.top, [&](std::size_t done) { bar.update(done); });
        bar.wipe();
        write_scan_ranked(out, heading, best, o.format);
    }
    if (file) file->commit();
}

}  // namespace

void add_scan_command(CLI::App& app, CliIo& io) {
    auto o = std::make_shared<ScanOptions>();
    CLI::App* sub = app.add_subcommand(
        "scan", "Every combination of the varied inputs, ranked by overall efficiency");
    add_station_options(*sub, o->station, StationCount::One, false);
    o->station.takes_list = true;
    sub->add_option("--vary", o->vary, "An input to vary, as twinline.length_m=5:20:0.5 (repeatable)")
        ->type_name("KEY=FROM:TO:STEP")
        ->allow_extra_args(false)
        ->required();
    sub->add_option("--bands", o->bands, "Bands to rank over (edges and centre), as 80,40")
        ->type_name("LIST");
    sub->add_option("--mhz", o->mhz, "Frequencies to rank over, as 3.6,7.1")->type_name("LIST");
    o->objective = "mean";
    sub->add_option("--objective", o->objective,
                    "Rank by the mean or the worst efficiency (default mean), or the mean shack SWR against "
                    "--ref-ohm (shack-swr, lowest first)")
        ->check(CLI::IsMember({"mean", "worst", "shack-swr"}));
    CLI::Option* top = sub->add_option("--top", o->top, "How many combinations to show (default 10)")
                           ->type_name("N")
                           ->transform(decimal_number(NumberRule().count().range(1, kMostRanked).or_else(
                               "to see more, write every combination with --all")));
    sub->add_flag("--all", o->all, "Write every combination, in order, instead of the best");
    sub->add_option("--shard", o->shard,
                    "Evaluate only shard K of N of the combinations and write their records for merge")
        ->type_name("K/N")
        ->excludes(top);
    add_format_option(*sub, o->format, {"text", "csv", "json"});
    sub->add_option("-o,--output", o->output, "Write to FILE instead of stdout")->type_name("FILE");
    add_run_options(*sub, o->run);
    sub->add_flag("--within-ratings", o->within_ratings,
                  "Count as 0 % a point where a tuner part exceeds a [tuner] rating (RMS or peak volts, amperes, a coil's loss) at --power");
    add_evaluation_options(*sub, o->choice, {.line_loss = true, .power = true});
    sub->callback([o, &io] {
        if (o->within_ratings && o->objective == "shack-swr")
            throw UsageError("--within-ratings counts efficiency; it does not go with --objective shack-swr");
        run_scan_command(*o, io);
    });
}
