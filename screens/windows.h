#pragma once
// The window procedures: each selects one fixed rectangle of the screen with its
// colours (text colour first, then background) and clears it where the layout says so.

#include <string_view>

#include "screens/console.h"

/// A fixed rectangle of the screen in screen coordinates, with the colours it sets and
/// whether opening it clears it.
struct Window {
    int left, top, right, bottom;
    PcColour text, background;
    bool clears;
};

/// Selects the window, sets its text colour, then its background, and clears it if it
/// says so.
void open_window(Console& con, const Window& w);

void W1(Console& con);   ///< row 1, white on red, not cleared (introduction title bar)
void WA(Console& con);   ///< coaxial panel, columns 1-26, rows 1-6, white on light grey
void WB(Console& con);   ///< twin-line panel, columns 28-53, rows 1-6
void WC(Console& con);   ///< dipole panel, columns 55-80, rows 1-6
void ABC(Console& con);  ///< rows 1-6 cleared to black; text colour untouched
void W7(Console& con);   ///< results, rows 7-22, light grey on black, not cleared
void W22(Console& con);  ///< status line, green on black, cleared
void W23(Console& con);  ///< first help or guidance line, blue on light grey, cleared
void W24(Console& con);  ///< second help or guidance line, blue on light grey, cleared
void W25(Console& con);  ///< command or entry line, white on red, cleared

/// Heading in yellow, a line end, then light cyan and one empty line.
void PRINTLN(Console& con, std::string_view STR);

/// Clears the whole screen light grey on black and ends the program with status 0.
[[noreturn]] void QUITPROGRAM(Console& con);
