#pragma once
// One evaluation of the whole chain for the command line: a copy of a station's
// inputs at one frequency, computed with the options that change how a part is
// modelled. show, bands, sweep, scan and nec all evaluate through here, so every
// command gives the same number for the same installation and frequency.

#include <span>

#include "models/datasheet_loss.h"
#include "models/tuner.h"
#include "state/system_state.h"

/// Where a line's matched attenuation comes from.
enum class LineLossSource {
    model,      ///< the conductor-only line model, as on the screen
    datasheet,  ///< the line type's published attenuation, interpolated at the frequency
};

/// How the chain is evaluated; each command-line option that changes a model adds
/// its field here (antenna model, line-loss source, power ...), defaulting to the
/// interactive screen's own models.
struct EvalOptions {
    LineLossSource line_loss = LineLossSource::model;
    /// The published attenuation of each line's type; empty when the line names no type,
    /// which keeps that line on the model whatever `line_loss` says.
    std::span<const LossPoint> coax_datasheet{};
    std::span<const LossPoint> twinline_datasheet{};
    double coil_q = kScreenCoilQ;  ///< the tuner's coils
};

/// The state after CALCULATEALL on `inputs` with FREQ set to `mhz`.
SystemState evaluate(const SystemState& inputs, double mhz, const EvalOptions& options = {});
