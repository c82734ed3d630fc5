#pragma once
// One evaluation of the whole chain for the command line: a copy of a station's
// inputs at one frequency, computed with the options that change how a part is
// modelled. show, bands, sweep, scan and nec all evaluate through here, so every
// command gives the same number for the same installation and frequency.

#include "state/system_state.h"

/// How the chain is evaluated; each command-line option that changes a model adds
/// its field here (antenna model, line-loss source, power ...), defaulting to the
/// interactive screen's own models.
struct EvalOptions {};

/// The state after CALCULATEALL on `inputs` with FREQ set to `mhz`.
SystemState evaluate(const SystemState& inputs, double mhz, const EvalOptions& options = {});
