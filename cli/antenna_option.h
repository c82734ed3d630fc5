#pragma once
// --antenna model|nec for the commands that compute the chain (show, bands, sweep,
// scan): the chain on our dipole model, or on NEC-2's feed impedance and efficiency.
// NEC-2 runs once for every distinct point before anything is evaluated, so a sweep
// never starts nec2c per evaluation.

#include <CLI/CLI.hpp>

#include <memory>
#include <span>
#include <string>

#include "analysis/evaluate.h"
#include "cli/cli.h"

struct AntennaOption {
    std::string name = "model";  ///< as typed: "model" or "nec"
    AntennaModel model() const { return name == "nec" ? AntennaModel::Nec : AntennaModel::Model; }
};

void add_antenna_option(CLI::App& sub, AntennaOption& option);

/// For --antenna nec, NEC-2's dipole at every point (a station's inputs with FREQ set),
/// over the station's soil with the default permittivity; nullptr for the model. A
/// failing engine is a RuntimeFailure.
std::shared_ptr<const DipoleFeedTable> antenna_feeds(const AntennaOption& option,
                                                     std::span<const SystemState> points);

/// One line for readable outputs: which antenna the chain was computed on.
std::string antenna_model_line(AntennaModel model);
