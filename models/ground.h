#pragma once
#include "state/system_state.h"

/// Loss resistance RGRND that currents induced in the soil add to the dipole, ohms, from
/// a magnetic path (the image in a slab of soil) and an electric one (wire-to-ground
/// capacitance through the soil). Needs L, SD and the capped THETA of the dipole.
void CALCULATEINDUCEDGROUNDLOSSRESISTANCE(SystemState& s);
