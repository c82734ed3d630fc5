#pragma once
// The three input panels on rows 1 to 6: titles and labels, and the fourteen values.

#include "state/system_state.h"
#include "screens/console.h"

void INPUTWINDOWA(Console& con);  ///< coaxial line and balun panel (WA)
void INPUTWINDOWB(Console& con);  ///< balanced twin line panel (WB)
void INPUTWINDOWC(Console& con);  ///< dipole, soil and frequency panel (WC)

/// Writes the fourteen current input values into their panel cells.
void WRITEALL(const SystemState& s, Console& con);

/// Opens the panel of input number `index` (canonical order, 0..13), and writes its
/// value into its 8-character cell at column 18 of its row, in the cell's format.
void write_input_cell(const SystemState& s, Console& con, int index);
