#include "cli/antenna_option.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <set>
#include <utility>

#include "export/progress.h"
#include "nec/cross_check.h"
#include "station/evaluation.h"
#include "text/number_text.h"
#include "text/printable_text.h"

void add_antenna_option(CLI::App& sub, std::optional<AntennaRequest>& antenna) {
    sub.add_option_function<std::string>(
           "--antenna",
           [&antenna](const std::string& name) {
               antenna = name == "nec"     ? AntennaRequest::nec
                         : name == "model" ? AntennaRequest::model
                                           : AntennaRequest::automatic;
           },
           "Antenna under the chain: auto (NEC-2 where nec2c is installed, else our dipole "
           "model), model (our dipole model) or nec (NEC-2 over the station's soil) "
           "(default: the station file's [antenna] model, else auto)")
        ->type_name("NAME")
        ->check(CLI::IsMember({"auto", "model", "nec"}));
}

void add_no_cache_option(CLI::App& sub, bool& no_cache) {
    sub.add_flag("--no-cache", no_cache, "Run NEC-2 on every deck, even one whose result is kept");
}

bool nec_engine_found() {
    try {
        find_program(NecRunOptions{}.program);
        return true;
    } catch (const NecError&) {
        return false;
    }
}

namespace {

/// The antenna `asked` becomes for `station`; `engine` says whether nec2c is here.
AntennaModel resolved_antenna(AntennaRequest asked, const Station& station, const std::string& label,
                              bool engine) {
    if (asked == AntennaRequest::nec) return AntennaModel::Nec;
    const bool automatic = asked == AntennaRequest::automatic;
    if (automatic && engine) return AntennaModel::Nec;
    if (!quick_model_takes(station.geometry))
        throw StationError(shape_refusal(label, station.geometry) +
                           (automatic ? "; NEC-2 computes it: install nec2c (sudo apt-get install nec2c)"
                                      : "; use --antenna nec, or [antenna] model = \"nec\" in the station file"));
    return AntennaModel::Model;
}

bool asks_engine(AntennaRequest asked) { return asked == AntennaRequest::automatic; }

}  // namespace

AntennaModel chosen_antenna(const std::optional<AntennaRequest>& option, const Station& station,
                            const std::string& label, std::ostream& notes) {
    return chosen_antenna(option, std::span(&station, 1), std::span(&label, 1), notes);
}

double soil_eps_of(const Station& station) { return station.soil_permittivity.value_or(kDefaultEps); }

std::string shape_refusal(const std::string& label, const DipoleGeometry& g) {
    const std::string what = g.shape == DipoleShape::InvertedV
                                 ? (g.feed_offset != 0 ? "an off-centre fed inverted V" : "an inverted V")
                                 : "an off-centre fed dipole";
    return printable_text(label) + " is " + what +
           ": our dipole model computes only the flat, centre-fed dipole";
}

AntennaModel chosen_antenna(const std::optional<AntennaRequest>& option,
                            std::span<const Station> stations, std::span<const std::string> labels,
                            std::ostream& notes) {
    EvaluationChoice choice;
    choice.antenna = option;
    bool automatic = false;
    for (const Station& s : stations) automatic = automatic || asks_engine(station_antenna(s, choice));
    // The PATH is looked at once, and only when an automatic antenna needs it.
    const bool engine = automatic && nec_engine_found();
    std::optional<AntennaModel> first;
    for (std::size_t k = 0; k < stations.size(); ++k) {
        const AntennaModel a = resolved_antenna(station_antenna(stations[k], choice), stations[k], labels[k], engine);
        if (first && *first != a)
            throw UsageError("the stations name different antennas ([antenna] model): choose one "
                             "for all with --antenna model or --antenna nec");
        first = a;
    }
    if (automatic && !engine) notes << "hfchain: " << kQuickModelNote << "\n";
    const AntennaModel chosen = first.value_or(AntennaModel::Model);
    if (chosen == AntennaModel::Model &&
        std::any_of(stations.begin(), stations.end(), [](const Station& s) { return s.soil_permittivity.has_value(); }))
        notes << "hfchain: " << kPermittivityIgnoredNote << "\n";
    if (chosen == AntennaModel::Nec)
        for (const Station& s : stations)
            if (soil_eps_of(s) != soil_eps_of(stations.front()))
                throw UsageError("the stations' soils differ in [ground] relative_permittivity: "
                                 "compare them on NEC-2 one permittivity at a time");
    return chosen;
}

namespace {

std::string point_text(const SystemState& p) {
    return shortest_decimal(p.FREQ) + " MHz, " + shortest_decimal(p.LX) + " m long, " +
           shortest_decimal(p.H1) + " m high";
}

}  // namespace

std::shared_ptr<const DipoleFeedTable> antenna_feeds(AntennaModel antenna,
                                                     std::span<const SystemState> stations,
                                                     std::span<const double> mhz,
                                                     const DipoleGeometry& geometry,
                                                     const NecFeedRun& run) {
    if (antenna != AntennaModel::Nec) return nullptr;
    // One point per distinct dipole and frequency: a scan over feeder lengths runs
    // NEC-2 once per frequency, not once per combination.
    std::set<std::array<double, 4>> dipoles;
    std::vector<SystemState> points;
    for (const SystemState& s : stations) {
        if (!dipoles.insert({s.LX, s.H1, s.D1, s.GRND}).second) continue;
        for (const SystemState& p : station_points(s, mhz)) points.push_back(p);
    }
    std::optional<ProgressBar> bar;
    NecRunOptions options;
    options.jobs = static_cast<int>(std::min<std::size_t>(run.jobs, 1024));
    options.use_cache = run.use_cache;
    options.max_runs = run.force ? 0 : kMaxNecRuns;
    if (run.progress)
        options.progress = [&bar](std::size_t done, std::size_t total) {
            if (!bar) bar.emplace(total, true);
            bar->update(done);
        };
    std::vector<std::pair<std::size_t, std::string>> unmodelled;
    std::shared_ptr<const DipoleFeedTable> table;
    try {
        table = std::make_shared<const DipoleFeedTable>(
            nec_feed_table(points, geometry, DeckOptions{.eps = run.soil_eps}, options, &unmodelled));
    } catch (const NecRunLimit& e) {
        throw UsageError(std::string(e.what()) + ", or give --antenna model for the quick model");
    } catch (const NecError& e) {
        throw RuntimeFailure(e.what());
    }
    bar.reset();
    if (run.notes && !unmodelled.empty())
        *run.notes << "hfchain: " << kCannotModel << " at " << unmodelled.size() << " of "
                   << points.size() << " NEC-2 points (the first: "
                   << point_text(points[unmodelled.front().first]) << ": "
                   << unmodelled.front().second << "); they have no figures"
                   << " and a scan counts them as no match\n";
    return table;
}

std::string antenna_model_line(AntennaModel antenna, double soil_eps) {
    if (antenna == AntennaModel::Model) return "Antenna model: our dipole model";
    return "Antenna model: NEC-2 (nec2c) feed impedance and efficiency, soil of relative permittivity " +
           readable_text(soil_eps);
}
