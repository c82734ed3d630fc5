#pragma once
// The fourteen parameter prompts: guidance on rows 23 and 24, the prompt on row 25,
// one number read, limited to the input's range and written into its panel cell.

#include "state/inputs.h"
#include "entry/number_entry.h"
#include "screens/console.h"

void ENTERCOAXLENGTH(SystemState& s, Console& con, NumberEntry& entry);
void ENTERCOAXZO(SystemState& s, Console& con, NumberEntry& entry);
void ENTERCOAXDIA(SystemState& s, Console& con, NumberEntry& entry);
void ENTERCOAXVF(SystemState& s, Console& con, NumberEntry& entry);
void ENTERZRATIO(SystemState& s, Console& con, NumberEntry& entry);
void ENTERTWINLINELENGTH(SystemState& s, Console& con, NumberEntry& entry);
void ENTERTWINLINEZO(SystemState& s, Console& con, NumberEntry& entry);
void ENTERTWINLINEDIA(SystemState& s, Console& con, NumberEntry& entry);
void ENTERTWINLINEVF(SystemState& s, Console& con, NumberEntry& entry);
void ENTERDIPOLELENGTH(SystemState& s, Console& con, NumberEntry& entry);
void ENTERDIPOLEHEIGHT(SystemState& s, Console& con, NumberEntry& entry);
void ENTERDIPOLEDIA(SystemState& s, Console& con, NumberEntry& entry);
void ENTERGROUND(SystemState& s, Console& con, NumberEntry& entry);
void ENTERFREQUENCY(SystemState& s, Console& con, NumberEntry& entry);

/// The prompt of one input: guidance, prompt, one number, limits, its panel cell.
void run_prompt(const InputSpec& in, SystemState& s, Console& con, NumberEntry& entry);

/// The whole entry sequence, all fourteen prompts in canonical order.
void enter_all(SystemState& s, Console& con, NumberEntry& entry);
