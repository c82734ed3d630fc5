#include "screens/panels.h"

#include <array>

#include "screens/number_format.h"
#include "screens/windows.h"

namespace {

using PanelWindow = void (*)(Console&);

/// One input's row in its panel; the table is in canonical order, so entry i shows
/// the input kInputOrder[i].
struct InputRow {
    const char* label;  ///< 17 characters, the key letter second
    PanelWindow window;
    int row;       ///< panel row, 2..6
    int decimals;  ///< the value's decimals in its 8-character cell
};

constexpr std::array<InputRow, 14> kInputRows = {{
    {" A. Length metres", WA, 2, 3},
    {" P. Zo, ohms ....", WA, 3, 1},
    {" C. Inner dia, mm", WA, 4, 2},
    {" D. Velocity Fac.", WA, 5, 3},
    {" B. Balun Z ratio", WA, 6, 1},
    {" E. Length metres", WB, 2, 3},
    {" N. Zo, ohms ....", WB, 3, 1},
    {" K. Wire dia, mm.", WB, 4, 2},
    {" V. Velocity Fac.", WB, 5, 3},
    {" L. Length metres", WC, 2, 3},
    {" H. Height metres", WC, 3, 1},
    {" W. Wire dia, mm.", WC, 4, 2},
    {" S. Soil, ohm.m..", WC, 5, 1},
    {" F. Freq, MHz ...", WC, 6, 3},
}};
static_assert(kInputRows.size() == kInputOrder.size());

constexpr int kValueColumn = 18;
// The cell may never reach the panel's last column: writing there wraps at once, and
// on row 6 that scrolls the panel and loses its heading.
constexpr int kValueWidth = 8;

constexpr int kHeadingColour = 4;  // red
constexpr int kLabelColour = 1;    // blue

/// Background, heading and the labels of inputs first..last; no line end after the
/// last label, which would scroll a panel whose last label is on row 6.
void draw_panel(Console& con, PanelWindow window, const char* heading, int first, int last) {
    window(con);
    con.TEXTCOLOR(kHeadingColour);
    con.CLRSCR();
    con.writeln(heading);
    con.TEXTCOLOR(kLabelColour);
    for (int i = first; i <= last; ++i) {
        con.write(kInputRows[std::size_t(i)].label);
        if (i != last) con.line_end();
    }
}

}  // namespace

void INPUTWINDOWA(Console& con) { draw_panel(con, WA, " ** Coaxial Line ********", 0, 4); }
void INPUTWINDOWB(Console& con) { draw_panel(con, WB, " ** Balanced Twin Line **", 5, 8); }
void INPUTWINDOWC(Console& con) { draw_panel(con, WC, " ** Dipole **************", 9, 13); }

void write_input_cell(const SystemState& s, Console& con, int index) {
    if (index < 0 || index >= int(kInputRows.size())) return;
    const InputRow& cell = kInputRows[std::size_t(index)];
    cell.window(con);
    con.GOTOXY(kValueColumn, cell.row);
    const double value = s.*kInputOrder[std::size_t(index)];
    con.write(format_bounded(value, kValueWidth, cell.decimals, kValueWidth));
}

void WRITEALL(const SystemState& s, Console& con) {
    for (int i = 0; i < int(kInputRows.size()); ++i) write_input_cell(s, con, i);
}
