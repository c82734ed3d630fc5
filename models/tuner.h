#pragma once
#include "state/system_state.h"

/// The coils' unloaded Q the screen designs with.
inline constexpr double kScreenCoilQ = 220;

/// Designs the L-network that turns RIN3 + jXIN3 into 50 ohms with coils of the given
/// unloaded Q: writes SIDE, XS, XP (positive a coil), E4 (percent) and DB4 (dB).
void CALCULATETUNER(SystemState& s, double coil_q = kScreenCoilQ);
