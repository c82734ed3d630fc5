#pragma once
#include "state/system_state.h"

/// Recomputes every derived value from the fourteen inputs, dipole to tuner. Draws nothing.
void CALCULATEALL(SystemState& s);
