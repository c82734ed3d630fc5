// show: every input and every result of one installation at one frequency.

#include <memory>

#include "cli/antenna_option.h"
#include "cli/commands.h"
#include "cli/run_options.h"
#include "cli/evaluation_options.h"
#include "cli/show_views.h"
#include "station/evaluation.h"

namespace {

struct ShowOptions {
    StationOptions station;
    EvaluationChoice choice;
    std::string format;
};

void run_show(const ShowOptions& options, CliIo& io) {
    const Station station = load_station(options.station, io);
    if (options.format == "toml") {
        io.out << station_file_text(station);
        return;
    }
    const double mhz = station.inputs.FREQ;
    const AntennaModel antenna =
        chosen_antenna(options.choice.antenna, station, station_label(options.station, station, 0), io.err);
    NecFeedRun run;
    run.use_cache = options.choice.nec_cache;
    run.notes = &io.err;
    run.soil_eps = soil_eps_of(station);
    const auto feeds = antenna_feeds(antenna, std::span(&station.inputs, 1), std::span(&mhz, 1),
                                     station.geometry, run);
    const ShownStation shown = compute_shown(station, options.choice, feeds.get());
    warn_line_floors(station, evaluation_settings(station, options.choice, feeds.get()), std::span(&mhz, 1), io.err);
    // A coil that runs hot is said where a person reads it, whatever the format.
    for (const std::string& w : shown.report.rating.warnings) io.err << "hfchain: warning: " << w << "\n";
    if (options.format == "json") io.out << show_json(shown).dump(2) << "\n";
    if (options.format == "csv") io.out << show_csv(shown);
    if (options.format == "text") io.out << show_text(shown);
    if (options.format == "markdown") io.out << show_markdown(shown);
}

}  // namespace

void add_show_command(CLI::App& app, CliIo& io) {
    auto options = std::make_shared<ShowOptions>();
    CLI::App* sub = app.add_subcommand(
        "show", "Every input and every result of one installation at one frequency");
    add_station_options(*sub, options->station);
    options->station.takes_list = true;
    add_evaluation_options(*sub, options->choice);
    add_elevation_option(*sub, options->choice);
    add_format_option(*sub, options->format, {"text", "csv", "json", "toml", "markdown"});
    sub->callback([options, &io] { run_show(*options, io); });
}
