#pragma once
#include "models/lines.h"
#include "models/tuner.h"
#include "state/system_state.h"

/// The parts' losses beside the fourteen inputs: what the command line may change in the
/// chain. The defaults are the screen's models.
struct LossParameters {
    double coil_q = kScreenCoilQ;  ///< unloaded Q of the tuner's coils
    double twinline_matched_db_per_100m = kModelLineLoss;  ///< NaN: conductor-only model
    double coax_matched_db_per_100m = kModelLineLoss;      ///< NaN: conductor-only model
};

/// Recomputes every derived value from the fourteen inputs, dipole to tuner. Draws nothing.
void CALCULATEALL(SystemState& s, const LossParameters& losses = {});

/// The twin line, coaxial line, tuner and overall loss on the dipole's RIN1, XIN1 and
/// DB1 as they stand: the part of CALCULATEALL after the dipole, for a dipole whose
/// feed values come from elsewhere.
void calculate_from_twin_line(SystemState& s, const LossParameters& losses = {});

/// CALCULATEALL's dipole: its wavelength, end effect, electrical length and feed
/// impedance RIN1, XIN1 (not its efficiency), as CALCULATEALL computes them.
void calculate_dipole_zin(SystemState& s);

/// The twin line's and the coax's input impedances on the dipole's RIN1, XIN1 as they
/// stand, as CALCULATEALL computes them: all a measurement at the coax input depends on.
void calculate_coax_input(SystemState& s, const LossParameters& losses = {});
