// nec: the station's dipole through NEC-2 beside our own dipole model.

#include <memory>
#include <stdexcept>

#include "analysis/frequency_points.h"
#include "cli/antenna_option.h"
#include "cli/commands.h"
#include "cli/number_options.h"
#include "cli/output_targets.h"
#include "export/progress.h"
#include "cli/nec_views.h"
#include "cli/run_options.h"

namespace {

struct NecOptions {
    StationOptions station;
    std::string bands;
    std::string mhz;
    std::optional<double> eps;  ///< --eps; else the station's [ground] relative_permittivity
    std::string ground = "soil";
    int jobs = 0;
    std::string deck;
    double timeout_s = kDefaultTimeoutS;
    std::string format;
    std::string pattern;
    std::optional<double> azimuth_deg;
    bool no_cache = false;
    bool force = false;
    bool quiet = false;
};

NecGround ground_of(const std::string& name) {
    if (name == "perfect") return NecGround::Perfect;
    if (name == "free") return NecGround::Free;
    return NecGround::Soil;
}

std::vector<double> frequencies(const std::string& bands, const std::string& mhz) {
    std::vector<FrequencyPoint> points;
    try {
        points = !bands.empty() ? band_points(parse_band_list(bands))
                 : !mhz.empty() ? mhz_points(parse_mhz_list(mhz))
                                : default_band_points();
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
    std::vector<double> out;
    for (const FrequencyPoint& p : points) out.push_back(p.mhz);
    return out;
}

void run_nec_command(const NecOptions& o, CliIo& io) {
    if (o.azimuth_deg && o.pattern.empty()) throw UsageError("--azimuth-deg draws into --pattern FILE: add it");
    check_outputs(o.station, {{"--deck", o.deck}, {"--pattern", o.pattern}});
    std::optional<FileTarget> deck_file = output_target(o.deck);
    std::optional<FileTarget> pattern_file = output_target(o.pattern);
    const Station station = load_station(o.station, io);
    const std::vector<double> mhz = frequencies(o.bands, o.mhz);
    DeckOptions deck{ground_of(o.ground), o.eps.value_or(soil_eps_of(station)), false, o.azimuth_deg};
    const NecAntenna antenna = nec_antenna(station.inputs, station.name, station.geometry);
    if (const std::string why = geometry_problem(antenna, deck); !why.empty())
        throw StationError(station_label(o.station, station, 0) + ": " + why + "; NEC-2 cannot model it");
    // The deck is written before anything runs, so it is there for the user's own NEC
    // tools even when nec2c is not.
    if (deck_file) write_file_atomically(std::move(*deck_file), write_decks(antenna, mhz, deck));
    NecView view{station.name, station.inputs, deck, {}, station.geometry};
    NecRunOptions run;
    run.jobs = o.jobs;
    run.timeout_s = o.timeout_s;
    run.use_cache = !o.no_cache;
    run.max_runs = o.force ? 0 : kMaxNecRuns;
    std::optional<ProgressBar> bar;
    if (!o.quiet && ProgressBar::stderr_is_terminal())
        run.progress = [&bar](std::size_t done, std::size_t total) {
            if (!bar) bar.emplace(total, true);
            bar->update(done);
        };
    try {
        view.check = cross_check(station.inputs, station.name, station.geometry, mhz, deck, run);
    } catch (const NecRunLimit& e) {
        throw UsageError(e.what());
    } catch (const NecError& e) {
        throw RuntimeFailure(e.what());
    }
    bar.reset();
    if (view.check.cannot_model > 0)
        io.err << "hfchain: " << kCannotModel << " at " << view.check.cannot_model << " of "
               << view.check.rows.size() << " frequencies; their figures are left empty\n";
    if (pattern_file) write_file_atomically(std::move(*pattern_file), nec_pattern_svg(view, o.azimuth_deg));
    if (o.format == "json") io.out << nec_json(view).dump(2) << "\n";
    if (o.format == "csv") io.out << nec_csv(view);
    if (o.format == "text") io.out << nec_text(view);
    if (o.format == "markdown") io.out << nec_markdown(view);
}

}  // namespace

void add_nec_command(CLI::App& app, CliIo& io) {
    auto o = std::make_shared<NecOptions>();
    CLI::App* sub = app.add_subcommand(
        "nec", "The dipole through the NEC-2 engine (nec2c) beside our own dipole model");
    add_station_options(*sub, o->station, StationCount::One, false);
    o->station.takes_list = true;  // the dipole alone: a list's is the same
    CLI::Option* bands = sub->add_option("--bands", o->bands,
                                         "Bands to check, as 160,80,40 (edges and centre of each)")
                             ->type_name("LIST");
    CLI::Option* mhz = sub->add_option("--mhz", o->mhz, "Frequencies to check, as 3.6,7.1 (MHz)")
                           ->type_name("LIST");
    bands->excludes(mhz);
    sub->add_option("--eps", o->eps, "Relative permittivity of the soil (default: the station's [ground] "
                    "relative_permittivity, else 13, average soil)")
        ->type_name("E")
        ->transform(decimal_number(NumberRule().range(1, 100)));
    sub->add_option("--ground", o->ground,
                    "Ground under the wire: the station's soil, perfect, or free space")
        ->type_name("GROUND")
        ->check(CLI::IsMember({"soil", "perfect", "free"}));
    sub->add_option("--jobs", o->jobs, "nec2c processes at once (default one per core)")
        ->type_name("N")
        ->transform(decimal_number(NumberRule().count().range(1, 1024)));
    sub->add_option("--deck", o->deck, "Also write the NEC-2 deck of every frequency to FILE")
        ->type_name("FILE");
    sub->add_option("--timeout", o->timeout_s, "Seconds each nec2c run may take (default 60)")
        ->type_name("S")
        ->transform(decimal_number(NumberRule().range(0.001, 86400).in("s")));
    add_format_option(*sub, o->format, {"text", "csv", "json", "markdown"});
    sub->add_option("--pattern", o->pattern,
                    "Draw NEC-2's elevation pattern broadside and along the wire, in dBi (SVG)")
        ->type_name("FILE");
    sub->add_option("--azimuth-deg", o->azimuth_deg,
                    "Add the azimuth pattern at this elevation to --pattern (degrees, 0 to 90)")
        ->type_name("E")
        ->transform(decimal_number(NumberRule().range(0, 90).in("degrees")));
    add_no_cache_option(*sub, o->no_cache);
    sub->add_flag("--force", o->force, "Allow more than 10,000 NEC-2 runs");
    sub->add_flag("--quiet", o->quiet, "No progress bar on stderr");
    sub->callback([o, &io] { run_nec_command(*o, io); });
}
