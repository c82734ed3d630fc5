#pragma once
#include "state/system_state.h"

/// Feed-point impedance RIN1 + jXIN1 of the dipole, seen as an open-ended lossy line of
/// its own average Zo whose loss is radiation, conductor and induced ground loss.
/// Needs L1, LAMBDA and OMEGA of the current recomputation.
void CALCULATEDIPOLEZIN(SystemState& s);

/// Dipole efficiency E1 (percent) and loss DB1 (dB); runs after CALCULATEDIPOLEZIN.
void CALCULATEDIPOLEEFFCY(SystemState& s);
