#pragma once
// The main screen as the program builds it on entering it: the panels' rows blanked,
// the three input panels with their labels, and the results table's fixed labels.

#include "screens/console.h"

/// Draws the frame of the main screen; the values come with each command cycle.
void draw_main_screen(Console& con);
