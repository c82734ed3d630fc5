#include "screens/panels.h"

#include <string>

#include "screens/number_format.h"
#include "screens/windows.h"
#include "state/inputs.h"

namespace {

using PanelWindow = void (*)(Console&);

PanelWindow panel_window(Panel panel) {
    switch (panel) {
        case Panel::Coax: return WA;
        case Panel::Twin: return WB;
        case Panel::Dipole: return WC;
    }
    return WA;
}

/// The label of an input's row, 17 characters with the key letter second.
std::string panel_label(const InputSpec& in) {
    return std::string(" ") + in.key + ". " + std::string(in.label);
}

constexpr int kValueColumn = 18;
// The cell may never reach the panel's last column: writing there wraps at once, and
// on row 6 that scrolls the panel and loses its heading.
constexpr int kValueWidth = 8;

constexpr PcColour kHeadingColour = PcColour::kRed;
constexpr PcColour kLabelColour = PcColour::kBlue;

/// Background, heading and the labels of inputs first..last; no line end after the
/// last label, which would scroll a panel whose last label is on row 6.
void draw_panel(Console& con, PanelWindow window, const char* heading, int first, int last) {
    window(con);
    con.TEXTCOLOR(kHeadingColour);
    con.CLRSCR();
    con.writeln(heading);
    con.TEXTCOLOR(kLabelColour);
    for (int i = first; i <= last; ++i) {
        con.write(panel_label(kInputs[std::size_t(i)]));
        if (i != last) con.line_end();
    }
}

}  // namespace

void INPUTWINDOWA(Console& con) { draw_panel(con, WA, " ** Coaxial Line ********", 0, 4); }
void INPUTWINDOWB(Console& con) { draw_panel(con, WB, " ** Balanced Twin Line **", 5, 8); }
void INPUTWINDOWC(Console& con) { draw_panel(con, WC, " ** Dipole **************", 9, 13); }

void write_input_cell(const SystemState& s, Console& con, int index) {
    if (index < 0 || index >= int(kInputs.size())) return;
    const InputSpec& in = kInputs[std::size_t(index)];
    panel_window(in.panel)(con);
    con.GOTOXY(kValueColumn, in.panel_row);
    con.write(format_bounded(s.*in.member, kValueWidth, in.decimals, kValueWidth));
}

void WRITEALL(const SystemState& s, Console& con) {
    for (int i = 0; i < int(kInputs.size()); ++i) write_input_cell(s, con, i);
}
