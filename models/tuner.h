#pragma once
#include <string_view>

#include "state/system_state.h"

/// SIDE when no L-network can be designed for the load (13 characters, like the others).
inline constexpr std::string_view kNoMatchSide = " No match    ";

/// Designs the L-network that turns RIN3 + jXIN3 into 50 ohms with coils of Q 220:
/// writes SIDE, XS, XP (positive a coil), E4 (percent) and DB4 (dB).
void CALCULATETUNER(SystemState& s);
