#pragma once
#include "state/system_state.h"

/// Recomputes every derived value from the fourteen inputs, dipole to tuner. Draws nothing.
void CALCULATEALL(SystemState& s);

/// The twin line, coaxial line, tuner and overall loss on the dipole's RIN1, XIN1 and
/// DB1 as they stand: the part of CALCULATEALL after the dipole, for a dipole whose
/// feed values come from elsewhere.
void calculate_from_twin_line(SystemState& s);
