#include "cli/antenna_option.h"

#include <cstdio>

#include "nec/cross_check.h"

void add_antenna_option(CLI::App& sub, AntennaOption& option) {
    sub.add_option("--antenna", option.name,
                   "Antenna under the chain: our dipole model, or NEC-2 (nec2c) over the "
                   "station's soil")
        ->check(CLI::IsMember({"model", "nec"}))
        ->default_str("model");
}

std::shared_ptr<const DipoleFeedTable> antenna_feeds(const AntennaOption& option,
                                                     std::span<const SystemState> points) {
    if (option.model() != AntennaModel::Nec) return nullptr;
    try {
        return std::make_shared<const DipoleFeedTable>(nec_feed_table(points, DeckOptions{}, {}));
    } catch (const NecError& e) {
        throw RuntimeFailure(e.what());
    }
}

std::string antenna_model_line(AntennaModel model) {
    if (model == AntennaModel::Model) return "Antenna model: our dipole model";
    char eps[16];
    std::snprintf(eps, sizeof eps, "%g", kDefaultEps);
    return std::string("Antenna model: NEC-2 (nec2c) feed impedance and efficiency, soil of "
                       "relative permittivity ") + eps;
}
