#pragma once
// The two built-in installations and the one stored input set.

#include "state/inputs.h"

void G5RV(SystemState& s);     ///< the G5RV multiband antenna at 14.15 MHz
void TOPBAND(SystemState& s);  ///< a low 160-metre dipole at 1.9 MHz
void STOREALL(SystemState& s); ///< copies the fourteen inputs into AA0..AA13
