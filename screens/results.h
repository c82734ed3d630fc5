#pragma once
// The results table in W7, rows 7 to 22.

#include <string_view>

#include "state/system_state.h"
#include "screens/console.h"

/// The tuner's outcome as the results screen writes it after the shunt element, 13
/// characters: " Antenna end ", " Xmitter end " or " No match    ".
std::string_view side_text(TunerOutcome outcome);

/// Clears W7 and draws the fixed labels.
void OUTPUTDATAWINDOW(Console& con);

/// Writes every result value in place; leaves W7 active, yellow on black.
void WRITERESULTS(const SystemState& s, Console& con);
