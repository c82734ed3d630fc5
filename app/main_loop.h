#pragma once
// The program's control flow: start-up, the introduction, the main screen and the
// command cycle. It ends only by ProgramEnd (Q, end of input, a signal).

#include "entry/number_entry.h"
#include "screens/console.h"
#include "state/system_state.h"

[[noreturn]] void MAIN(SystemState& s, Console& con, NumberEntry& entry);

/// The program opened straight on the main screen with the inputs already in `s`,
/// stored first so that `]` recalls them; from there on it runs as MAIN does.
[[noreturn]] void open_on_main_screen(SystemState& s, Console& con, NumberEntry& entry);

/// Copies AA0..AA13 back into the inputs and rewrites the panel values (the `]` key).
void RECALLANDWRITEALL(SystemState& s, Console& con);

/// Applies the command cycle's eight lower and upper bounds, in their order.
void clamp_swept_inputs(SystemState& s);

/// One command cycle up to its key: clamps, panel values, the whole chain, the
/// results, the status line and the key help. The cursor ends after the command line.
void run_cycle_steps(SystemState& s, Console& con);

/// Carries out the main-screen key in CHOICE by the key table.
void run_key(SystemState& s, Console& con, NumberEntry& entry);
