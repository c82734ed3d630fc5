#include "cli/antenna_option.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "nec/cross_check.h"
#include "text/number_text.h"

void add_antenna_option(CLI::App& sub, AntennaModel& antenna) {
    sub.add_option_function<std::string>(
           "--antenna",
           [&antenna](const std::string& name) {
               antenna = name == "nec" ? AntennaModel::Nec : AntennaModel::Model;
           },
           "Antenna under the chain: our dipole model (default), or NEC-2 (nec2c) over the "
           "station's soil")
        ->type_name("NAME")
        ->check(CLI::IsMember({"model", "nec"}));
}

std::shared_ptr<const DipoleFeedTable> antenna_feeds(AntennaModel antenna,
                                                     std::span<const SystemState> stations,
                                                     std::span<const double> mhz,
                                                     std::size_t jobs) {
    if (antenna != AntennaModel::Nec) return nullptr;
    // One point per distinct dipole and frequency: a scan over feeder lengths runs
    // NEC-2 once per frequency, not once per combination.
    std::set<std::array<double, 4>> dipoles;
    std::vector<SystemState> points;
    for (const SystemState& s : stations) {
        if (!dipoles.insert({s.LX, s.H1, s.D1, s.GRND}).second) continue;
        for (const SystemState& p : station_points(s, mhz)) points.push_back(p);
    }
    try {
        NecRunOptions run;
        run.jobs = static_cast<int>(std::min<std::size_t>(jobs, 1024));
        return std::make_shared<const DipoleFeedTable>(nec_feed_table(points, DeckOptions{}, run));
    } catch (const NecError& e) {
        throw RuntimeFailure(e.what());
    }
}

std::string antenna_model_line(AntennaModel antenna) {
    if (antenna == AntennaModel::Model) return "Antenna model: our dipole model";
    return "Antenna model: NEC-2 (nec2c) feed impedance and efficiency, soil of relative permittivity " +
           readable_text(kDefaultEps);
}
