#pragma once
// --antenna model|nec for the commands that compute the chain (show, bands, sweep,
// scan): the chain on our dipole model, or on NEC-2's feed impedance and efficiency.
// NEC-2 runs once for every distinct dipole and frequency before anything is
// evaluated, so a sweep or scan never starts nec2c per evaluation.

#include <CLI/CLI.hpp>

#include <memory>
#include <span>
#include <string>

#include "analysis/evaluate.h"
#include "cli/cli.h"

/// Adds --antenna, filling `antenna`.
void add_antenna_option(CLI::App& sub, AntennaModel& antenna);

/// For --antenna nec, NEC-2's dipole for every station at every frequency, over the
/// station's soil with the default permittivity; nullptr for the model. Stations that
/// differ only outside the dipole share their runs. A failing engine is a
/// RuntimeFailure. `jobs` limits the engines running at once (0: one per core). Keep
/// the table alive while evaluating with it.
std::shared_ptr<const DipoleFeedTable> antenna_feeds(AntennaModel antenna,
                                                     std::span<const SystemState> stations,
                                                     std::span<const double> mhz,
                                                     std::size_t jobs = 0);

/// One line for readable outputs: which antenna the chain was computed on.
std::string antenna_model_line(AntennaModel antenna);
