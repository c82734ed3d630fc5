// scan: every combination of the varied inputs at every chosen frequency, ranked by
// the mean or the worst overall efficiency; the best N, every one with --all, or one
// shard's share of them with --shard K/N for `merge` to rank.

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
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

ScanPlan checked_plan(const ScanOptions& o, CliIo& io) {
    if (o.bands.empty() && o.mhz.empty()) throw UsageError("scan needs --bands LIST or --mhz LIST");
    if (o.all && o.format == "text") throw UsageError("--all writes CSV or JSON: add --format csv or json");
    try {
        std::vector<VaryAxis> axes;
        for (const std::string& v : o.vary) axes.push_back(parse_vary(v, find_vary_target));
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

/// One axis of a listed scan: any key a --set takes (a part's by its name), its values.
struct ListedAxis {
    std::string key;
    std::vector<double> values;
};

ListedAxis listed_axis(const std::string& vary) {
    const auto equals = vary.find('=');
    const std::string key = vary.substr(0, equals);
    std::vector<double> range;
    std::string rest = equals == std::string::npos ? "" : vary.substr(equals + 1) + ":";
    for (std::size_t at = 0, colon; (colon = rest.find(':', at)) != std::string::npos; at = colon + 1)
        range.push_back(parse_number(rest.substr(at, colon - at), "--vary " + key));
    if (equals == std::string::npos || range.size() != 3)
        throw UsageError("--vary " + vary + ": expected KEY=FROM:TO:STEP, as feed.length_m=5:20:0.5");
    const double from = range[0], to = range[1], step = range[2];
    if (!(step > 0) || !(to >= from))
        throw UsageError("--vary " + vary + ": needs a step above 0 and TO not below FROM");
    ListedAxis axis{key, {}};
    const double count = std::floor((to - from) / step * (1 + 1e-12)) + 1;
    if (count > 1e7) throw UsageError("--vary " + vary + ": more than ten million values");
    for (double i = 0; i < count; ++i) axis.values.push_back(from + i * step);
    return axis;
}

std::vector<StationOverride> combination(const std::vector<ListedAxis>& axes, std::size_t index) {
    std::vector<StationOverride> set(axes.size());
    for (std::size_t k = axes.size(); k-- > 0;) {
        const ListedAxis& a = axes[k];
        set[k] = {a.key, shortest_decimal(a.values[index % a.values.size()]), "--vary"};
        index /= a.values.size();
    }
    return set;
}

Station combined(const Station& station, const std::vector<ListedAxis>& axes, std::size_t index) {
    Station copy = station;
    std::vector<std::string> warnings;
    apply_overrides(copy, combination(axes, index), warnings);
    return copy;
}

double listed_point_score(const ChainWalk& walk, Objective objective, double ref_ohm) {
    if (objective == Objective::ShackSwr) {
        const double swr = shack_match(walk.z_in, ref_ohm).swr;
        return std::isnan(swr) ? -std::numeric_limits<double>::infinity() : -swr;
    }
    return walk.matched && std::isfinite(walk.eff_pct) ? walk.eff_pct : 0;
}

std::string listed_ranked(const std::string& label, const std::vector<ListedAxis>& axes,
                          const std::vector<double>& mhz, const std::vector<ScanResult>& best,
                          const std::string& format, Objective objective, const std::string& antenna_line) {
    const bool swr = objective == Objective::ShackSwr;
    std::vector<std::string> head{"rank"};
    for (const ListedAxis& a : axes) head.push_back(a.key);
    head.emplace_back(swr ? "mean_shack_swr" : objective == Objective::Worst ? "worst_eff_pct" : "mean_eff_pct");
    for (double f : mhz) head.push_back((swr ? "shack_swr_" : "eff_pct_") + shortest_decimal(f));
    std::vector<std::vector<double>> rows;
    for (std::size_t r = 0; r < best.size(); ++r) {
        std::vector<double> row{static_cast<double>(r + 1)};
        for (const StationOverride& o : combination(axes, best[r].index)) row.push_back(std::stod(o.value));
        row.push_back(swr ? -best[r].score : best[r].score);
        for (double e : best[r].efficiencies) row.push_back(swr ? -e : e);
        rows.push_back(row);
    }
    std::ostringstream os;
    if (format == "json") {
        nlohmann::ordered_json doc;
        doc["station"] = label;
        doc["mhz"] = mhz;
        nlohmann::ordered_json ranked = nlohmann::ordered_json::array();
        for (const auto& row : rows) {
            nlohmann::ordered_json one;
            for (std::size_t k = 0; k < head.size(); ++k) one[head[k]] = json_cell(number_cell(row[k]));
            ranked.push_back(one);
        }
        doc["ranked"] = ranked;
        os << doc.dump(2) << "\n";
    } else if (format == "csv") {
        write_csv_header(os, head);
        for (const auto& row : rows) {
            std::vector<Cell> cells;
            for (double v : row) cells.push_back(number_cell(v));
            write_csv_record(os, cells);
        }
    } else {
        os << "Scan: " << printable_text(label) << "\n" << antenna_line << "\n\n";
        std::vector<std::vector<std::string>> text;
        for (const auto& row : rows) {
            std::vector<std::string> cells;
            for (std::size_t k = 0; k < row.size(); ++k)
                cells.push_back(k <= axes.size() ? shortest_decimal(row[k]) : fixed_text(row[k], 2));
            text.push_back(cells);
        }
        std::vector<std::size_t> width(head.size());
        for (std::size_t k = 0; k < head.size(); ++k) {
            width[k] = head[k].size();
            for (const auto& cells : text) width[k] = std::max(width[k], cells[k].size());
        }
        const auto line = [&](const std::vector<std::string>& cells) {
            for (std::size_t k = 0; k < cells.size(); ++k)
                os << (k ? "  " : "") << std::string(width[k] - cells[k].size(), ' ') << cells[k];
            os << "\n";
        };
        line(head);
        for (const auto& cells : text) line(cells);
    }
    return os.str();
}

void listed_scan(const ScanOptions& o, const Station& station, CliIo& io) {
    if (o.all || !o.shard.empty() || o.within_ratings)
        throw UsageError("--all, --shard and --within-ratings are for the classic chain: a listed station's scan "
                         "ranks its best --top combinations");
    if (o.bands.empty() && o.mhz.empty()) throw UsageError("scan needs --bands LIST or --mhz LIST");
    std::vector<double> mhz;
    try {
        if (!o.bands.empty())
            for (const FrequencyPoint& p : band_points(parse_band_list(o.bands))) mhz.push_back(p.mhz);
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
    if (!o.mhz.empty())
        for (double f : checked_mhz_list(o.mhz, io)) mhz.push_back(f);
    std::vector<ListedAxis> axes;
    double combinations = 1;
    for (const std::string& v : o.vary) {
        try {
            axes.push_back(listed_axis(v));
        } catch (const std::invalid_argument& e) {
            throw UsageError(e.what());
        }
        combinations *= static_cast<double>(axes.back().values.size());
    }
    check_evaluations(combinations * static_cast<double>(mhz.size()), o.run);
    // Each value meets the file's checks before anything is evaluated.
    for (const ListedAxis& a : axes)
        for (double v : a.values) {
            Station copy = station;
            std::vector<std::string> warnings;
            apply_overrides(copy, std::vector<StationOverride>{{a.key, shortest_decimal(v), "--vary"}}, warnings);
        }
    std::optional<FileTarget> output = output_target(o.output);
    const std::string label = station_label(o.station, station, 0);
    const AntennaModel antenna = chosen_antenna(o.choice.antenna, station, label, io.err);
    const auto count = static_cast<std::size_t>(combinations);
    std::shared_ptr<const DipoleFeedTable> feeds;
    if (antenna == AntennaModel::Nec) {
        std::vector<SystemState> dipoles;
        for (std::size_t i = 0; i < count; ++i) dipoles.push_back(combined(station, axes, i).inputs);
        NecFeedRun run = nec_feed_run(o.run, o.choice, io);
        run.soil_eps = soil_eps_of(station);
        feeds = antenna_feeds(antenna, dipoles, mhz, station.geometry, run);
    }
    const Objective objective = o.objective == "worst"       ? Objective::Worst
                                : o.objective == "shack-swr" ? Objective::ShackSwr
                                                             : Objective::Mean;
    const JobLimit jobs(o.run.jobs);
    ProgressBar bar(count, progress_wanted(o.run));
    TopResults top(o.top);
    ordered_parallel(
        count, chunk_size(count, 16),
        [&](std::size_t i) {
            const Station copy = combined(station, axes, i);
            const EvaluationSettings settings = evaluation_settings(copy, o.choice, feeds.get());
            ScanResult r{i, 0, {}};
            for (double f : mhz) {
                const SystemState s = evaluate(copy.inputs, f, settings);
                r.efficiencies.push_back(listed_point_score(settings_walk(s, settings), objective, o.choice.ref_ohm));
            }
            r.score = objective_score(r.efficiencies, objective == Objective::Worst ? Objective::Worst : Objective::Mean);
            return r;
        },
        [&](std::size_t i, ScanResult&& r) {
            top.offer(std::move(r));
            bar.update(i + 1);
        });
    bar.wipe();
    std::optional<AtomicOutput> file;
    if (output) file.emplace(std::move(*output));
    std::ostream& out = file ? file->stream() : io.out;
    out << listed_ranked(label, axes, mhz, top.take_ranked(), o.format, objective,
                         antenna_model_line(antenna, soil_eps_of(station)));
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
    const Objective objective = o.objective == "worst"       ? Objective::Worst
                                : o.objective == "shack-swr" ? Objective::ShackSwr
                                                             : Objective::Mean;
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
        std::optional<nlohmann::ordered_json> shard;
        std::string preface;
        if (plan.shard) {
            const ShardMeta meta{*plan.shard, plan.range, static_cast<std::size_t>(plan.grid.combinations()),
                                 heading.station, o.vary, plan.mhz,
                                 std::string(antenna_model_name(antenna)), plan.bands,
                                 heading.coax_loss, heading.twinline_loss, heading.soil_eps};
            shard = shard_json(meta);
            preface = shard_csv_line(meta);
        }
        ScanStream stream(out, heading, o.format == "json", shard ? &*shard : nullptr, preface);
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
