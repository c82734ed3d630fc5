#pragma once
// The introduction page and the six notes pages.

#include "app/system_state.h"
#include "screens/console.h"

/// Shows the introduction, waits for E, G, M, O or Q (M runs NOTES, Q quits) and
/// returns with the key, upper-cased, in CHOICE ("E", "G", "O", or "B" from the notes).
void INTRODUCTION(SystemState& s, Console& con);

/// Shows the notes pages one after the other; returns from the last with CHOICE
/// set to B, E, G or O; Q quits from any page.
void NOTES(SystemState& s, Console& con);
