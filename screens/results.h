#pragma once
// The results table in W7, rows 7 to 22.

#include "state/system_state.h"
#include "screens/console.h"

/// Clears W7 and draws the fixed labels.
void OUTPUTDATAWINDOW(Console& con);

/// Writes every result value in place; leaves W7 active, yellow on black.
void WRITERESULTS(const SystemState& s, Console& con);
