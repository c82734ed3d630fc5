#pragma once
// The options that change how a command evaluates and reports an installation: the
// antenna under the chain, where the lines' loss comes from and the power at the
// transmitter. Each is registered here once, so a new choice reaches every command.

#include <CLI/CLI.hpp>

#include <ostream>
#include <span>

#include "analysis/evaluate.h"
#include "station/station.h"

/// Which of the options a command offers beside --antenna, which every one has.
struct EvaluationOptionSet {
    bool line_loss = true;  ///< --line-loss auto|model|datasheet
    bool power = true;      ///< --power W
    bool ref_ohm = true;    ///< --ref-ohm R, the reference of the shack SWR
};

/// --antenna model|nec, and --line-loss, --power and --ref-ohm as `offered` says, filling
/// `choice`.
void add_evaluation_options(CLI::App& sub, EvaluationChoice& choice,
                            EvaluationOptionSet offered = {});

/// Each line_floor_warnings of the station at `mhz` on `err`, once.
void warn_line_floors(const Station& station, const EvaluationSettings& settings, std::span<const double> mhz,
                      std::ostream& err);

/// --elevation-deg LIST: the elevations of the system gain reported, whole degrees
/// from 1 to 90 (NEC-2's pattern is computed by the degree).
void add_elevation_option(CLI::App& sub, EvaluationChoice& choice);
