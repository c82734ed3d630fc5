#pragma once
// The program's control flow: start-up, the introduction, the main screen and the
// command cycle. It ends only by ProgramEnd (Q, end of input, a signal).

#include "app/system_state.h"
#include "entry/number_entry.h"
#include "screens/console.h"

[[noreturn]] void MAIN(SystemState& s, Console& con, NumberEntry& entry);
