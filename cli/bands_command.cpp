// bands: one installation (or several, compared) at the edges and centre of each band.

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "cli/antenna_option.h"
#include "cli/band_run.h"
#include "cli/band_views.h"
#include "cli/listed_views.h"
#include "analysis/part_walk.h"
#include "cli/evaluation_options.h"
#include "station/evaluation.h"
#include "cli/commands.h"
#include "cli/run_options.h"
#include "export/progress.h"
#include "station/cables.h"
#include "text/number_text.h"
#include "text/printable_text.h"

namespace {

struct BandsOptions {
    StationOptions station;
    std::string bands;  ///< --bands LIST, "" for none
    std::string mhz;    ///< --mhz LIST, "" for none
    std::string format;
    std::string each;   ///< --each KEY=V1,V2,..., "" for none
    bool tuning = false;  ///< --tuning: the tuning chart instead of the band table
    EvaluationChoice choice;
    bool quiet = false;  ///< no progress bar while NEC-2 runs
};

// A figure stated for every station (by --set, or by the file) stands over the figure
// each type of --each coax.type=... would fill: the comparison is then not of the
// cables as sold, and one line per such key says so.
void warn_figures_kept(const BandsOptions& o, const std::string& key, const std::vector<std::string>& types,
                       const Station& station, CliIo& io) {
    if (key != "coax.type" && key != "twinline.type") return;
    const std::string table = key.substr(0, key.find('.'));
    for (const InputSpec& in : kInputs) {
        if (std::string_view(in.file_key).substr(0, table.size() + 1) != table + ".") continue;
        std::string said;
        for (const std::string& set : o.station.sets)
            if (set.substr(0, set.find('=')) == in.file_key) said = "--set " + set;
        const auto index = static_cast<std::size_t>(&in - kInputs.data());
        if (said.empty() && station.origin[index] == InputOrigin::file)
            said = "the station file's " + std::string(in.file_key) + " = " + shortest_decimal(station.inputs.*in.member);
        if (said.empty()) continue;
        std::vector<std::string> overridden;
        std::string_view what;
        for (const std::string& type : types)
            if (const std::optional<TypeFigure> figure = type_figure(in.file_key, type)) {
                overridden.push_back(std::string(find_cable(type)->name) + " (" + shortest_decimal(figure->value) + ")");
                what = figure->what;
            }
        if (overridden.empty()) continue;
        std::string list;
        for (std::size_t k = 0; k < overridden.size(); ++k)
            list += (k == 0 ? "" : k + 1 == overridden.size() ? " and " : ", ") + overridden[k];
        io.err << "hfchain: warning: " << printable_text(said) << " stands for every --each " << key << ", over the "
               << what << " of " << printable_text(list) << "\n";
    }
}

// --each KEY=V1,V2,...: the one station once per value, each as if its file said it.
std::vector<Station> each_stations(const BandsOptions& o, CliIo& io, std::vector<std::string>& labels) {
    if (o.station.files.size() + (o.station.preset.empty() ? 0 : 1) != 1)
        throw UsageError("--each compares one station with itself: give one STATION or --preset");
    const auto equals = o.each.find('=');
    if (equals == std::string::npos || equals == 0)
        throw UsageError("--each " + o.each + ": expected KEY=V1,V2,..., as coax.type=RG-58,RG-213");
    const std::string key = o.each.substr(0, equals);
    if (key == "operating.frequency_mhz")
        throw UsageError("--each operating.frequency_mhz: bands sets the frequency of each row (use --mhz)");
    for (const std::string& set : o.station.sets)
        if (set.substr(0, set.find('=')) == key)
            throw UsageError("--each " + key + " and --set " + set + ": give the key once");
    std::vector<Station> stations;
    std::vector<std::string> values;
    std::string rest = o.each.substr(equals + 1) + ",";
    for (std::size_t at = 0, comma; (comma = rest.find(',', at)) != std::string::npos; at = comma + 1) {
        const std::string value = rest.substr(at, comma - at);
        if (value.empty()) throw UsageError("--each " + o.each + ": an empty value");
        StationOptions one = o.station;
        one.each = key + "=" + value;
        stations.push_back(load_station(one, io));
        labels.push_back(station_label(o.station, stations.back(), 0) + " with " + one.each);
        values.push_back(value);
    }
    warn_figures_kept(o, key, values, stations.front(), io);
    return stations;
}

// --bands first, then --mhz, each in the order given; neither: every band.
std::vector<FrequencyPoint> chosen_points(const BandsOptions& o, CliIo& io) {
    if (o.bands.empty() && o.mhz.empty()) return default_band_points();
    std::vector<FrequencyPoint> points;
    try {
        if (!o.bands.empty()) points = band_points(parse_band_list(o.bands));
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
    if (!o.mhz.empty())
        for (const FrequencyPoint& p : mhz_points(checked_mhz_list(o.mhz, io))) points.push_back(p);
    return points;
}

// A listed station across the bands, part by part; several stations (one listed at
// least) by their overall loss side by side.
void listed_bands(const BandsOptions& o, const std::vector<Station>& stations, const std::vector<FrequencyPoint>& points,
                  const std::vector<EvaluationSettings>& settings, const std::vector<std::string>& labels,
                  AntennaModel antenna, double soil_eps, CliIo& io) {
    const std::string antenna_line = antenna_model_line(antenna, soil_eps);
    const std::string antenna_name(antenna_model_name(antenna));
    if (stations.size() == 1) {
        ListedTable table{labels[0], antenna_line, antenna_name, o.choice.ref_ohm, true, {}};
        for (const FrequencyPoint& p : points)
            table.rows.push_back(listed_row(stations[0].inputs, p.mhz, settings[0], std::string(p.band) + "m"));
        if (o.format == "text") io.out << listed_text(table);
        if (o.format == "markdown") io.out << listed_text(table, true);
        if (o.format == "csv") io.out << listed_csv(table);
        if (o.format == "json") io.out << listed_json(table);
        return;
    }
    LossComparison c{labels, antenna_line, antenna_name, {}};
    for (const FrequencyPoint& p : points) {
        FrequencyPointRow& row = c.rows.emplace_back(FrequencyPointRow{std::string(p.band) + "m", p.mhz, {}});
        for (std::size_t k = 0; k < stations.size(); ++k) {
            const SystemState s = evaluate(stations[k].inputs, p.mhz, settings[k]);
            row.loss_db.push_back(is_listed(stations[k]) ? settings_walk(s, settings[k]).loss_db : s.DBTOT);
        }
    }
    if (o.format == "text") io.out << comparison_text(c);
    if (o.format == "markdown") io.out << comparison_text(c, true);
    if (o.format == "csv") io.out << comparison_csv(c);
    if (o.format == "json") io.out << comparison_json(c);
}

// NEC-2's feeds for each station: one run of the engine for the stations whose dipoles
// hang alike ([dipole] shape, apex_angle_deg, feed_offset), so that stations hung
// differently (--each dipole.feed_offset=0,0.33) are compared each on its own hang.
std::vector<std::shared_ptr<const DipoleFeedTable>> hang_feeds(AntennaModel antenna,
                                                               const std::vector<Station>& stations,
                                                               const std::vector<double>& mhz, const NecFeedRun& run) {
    std::vector<std::shared_ptr<const DipoleFeedTable>> feeds(stations.size());
    if (antenna != AntennaModel::Nec) return feeds;
    for (std::size_t k = 0; k < stations.size(); ++k) {
        if (feeds[k]) continue;
        std::vector<SystemState> alike;
        for (std::size_t j = k; j < stations.size(); ++j)
            if (stations[j].geometry == stations[k].geometry) alike.push_back(stations[j].inputs);
        const auto table = antenna_feeds(antenna, alike, mhz, stations[k].geometry, run);
        for (std::size_t j = k; j < stations.size(); ++j)
            if (stations[j].geometry == stations[k].geometry) feeds[j] = table;
    }
    return feeds;
}

}  // namespace

BandSettings band_settings(const std::vector<Station>& stations, const std::vector<std::string>& labels,
                           const std::vector<FrequencyPoint>& points, const EvaluationChoice& choice, CliIo& io,
                           bool progress) {
    std::vector<double> mhz;
    for (const FrequencyPoint& p : points) mhz.push_back(p.mhz);
    BandSettings out;
    out.antenna = chosen_antenna(choice.antenna, stations, labels, io.err);
    NecFeedRun run;
    run.use_cache = choice.nec_cache;
    run.notes = &io.err;
    run.progress = progress;
    run.soil_eps = soil_eps_of(stations.front());
    out.soil_eps = run.soil_eps;
    out.feeds = hang_feeds(out.antenna, stations, mhz, run);
    // --line-loss datasheet needs a type somewhere; a station without one keeps the model.
    const bool any_type = std::any_of(stations.begin(), stations.end(), has_line_type);
    for (std::size_t k = 0; k < stations.size(); ++k) {
        out.settings.push_back(evaluation_settings(stations[k], choice, out.feeds[k].get(), any_type));
        warn_line_floors(stations[k], out.settings.back(), mhz, io.err);
    }
    return out;
}

BandTable band_table_of(const std::vector<Station>& stations, const std::vector<std::string>& labels,
                        const std::vector<FrequencyPoint>& points, const BandSettings& run) {
    BandTable table;
    std::vector<SystemState> inputs;
    for (const Station& st : stations) inputs.push_back(st.inputs);
    table.antenna = run.antenna;
    table.soil_eps = run.soil_eps;
    for (std::size_t k = 0; k < stations.size(); ++k) {
        table.labels.push_back(labels[k]);
        table.coax_types.push_back(stations[k].coax_type);
        table.twinline_types.push_back(stations[k].twinline_type);
    }
    table.rows = band_table(inputs, points, run.settings);
    for (const BandRow& row : table.rows) {
        std::vector<PointReport>& reports = table.reports.emplace_back();
        for (std::size_t k = 0; k < stations.size(); ++k)
            reports.push_back(point_report(row.computed[k], run.settings[k]));
    }
    return table;
}

namespace {

void run_bands(const BandsOptions& o, CliIo& io) {
    if (o.tuning && (o.format == "csv" || o.format == "json"))
        throw UsageError("--tuning is a chart to read: --format text or markdown (csv and json have every "
                         "part's value already, under tuner_parts)");
    const std::vector<FrequencyPoint> points = chosen_points(o, io);
    std::vector<std::string> labels;
    const std::vector<Station> stations =
        o.each.empty() ? load_stations(o.station, io) : each_stations(o, io, labels);
    if (o.each.empty())
        for (std::size_t k = 0; k < stations.size(); ++k) labels.push_back(station_label(o.station, stations[k], k));
    const BandSettings run =
        band_settings(stations, labels, points, o.choice, io, !o.quiet && ProgressBar::stderr_is_terminal());
    if (std::any_of(stations.begin(), stations.end(), is_listed)) {
        if (o.tuning) throw UsageError("--tuning charts the classic chain's tuner; a station listed part by part "
                                       "shows its tuner's parts in its band table");
        return listed_bands(o, stations, points, run.settings, labels, run.antenna, run.soil_eps, io);
    }
    const BandTable table = band_table_of(stations, labels, points, run);
    if (o.tuning) {
        if (table.comparison()) throw UsageError("--tuning charts one station's tuner: give one STATION or --preset");
        if (!table.rows.empty()) io.out << bands_tuning_text(table, o.format == "markdown");
        return;
    }
    if (o.format == "text") io.out << bands_text(table);
    if (o.format == "markdown") io.out << bands_markdown(table);
    if (o.format == "csv") io.out << bands_csv(table);
    // A file name need not be UTF-8; its broken bytes are replaced, not fatal.
    if (o.format == "json")
        io.out << bands_json(table).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

}  // namespace

void add_bands_command(CLI::App& app, CliIo& io) {
    auto o = std::make_shared<BandsOptions>();
    CLI::App* sub = app.add_subcommand(
        "bands", "One row per band edge and centre; several stations are compared");
    add_station_options(*sub, o->station, StationCount::Many, false);
    o->station.takes_list = true;
    sub->add_option("--bands", o->bands, "Bands to show, as 160,80,40 (default: every band)")
        ->type_name("LIST");
    sub->add_option("--mhz", o->mhz, "Frequencies to show, as 3.6,7.1")->type_name("LIST");
    sub->add_option("--each", o->each,
                    "Compare the station with each value of one key in turn, as "
                    "coax.type=RG-58,RG-213 or coax.length_m=20,30 (the first is station 1)")
        ->type_name("KEY=V1,V2,...")
        ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    sub->add_flag("--tuning", o->tuning,
                  "The tuning chart: the tuner's parts as set at each point and what that setting gives");
    add_format_option(*sub, o->format, {"text", "csv", "json", "markdown"});
    add_evaluation_options(*sub, o->choice);
    add_elevation_option(*sub, o->choice);
    sub->add_flag("--quiet", o->quiet, "No progress bar on stderr while NEC-2 runs");
    sub->callback([o, &io] { run_bands(*o, io); });
}
