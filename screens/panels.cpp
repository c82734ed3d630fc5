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

/// Background, heading and the labels of the panel's inputs, each on its own row. No
/// line end follows a label: on row 6 it would scroll the panel.
void draw_panel(Console& con, Panel panel, const char* heading) {
    panel_window(panel)(con);
    con.TEXTCOLOR(kHeadingColour);
    con.CLRSCR();
    con.write(heading);
    con.TEXTCOLOR(kLabelColour);
    for (const InputSpec& in : kInputs) {
        if (in.panel != panel) continue;
        con.GOTOXY(1, in.panel_row);
        con.write(panel_label(in));
    }
}

}  // namespace

void INPUTWINDOWA(Console& con) { draw_panel(con, Panel::Coax, " ** Coaxial Line ********"); }
void INPUTWINDOWB(Console& con) { draw_panel(con, Panel::Twin, " ** Balanced Twin Line **"); }
void INPUTWINDOWC(Console& con) { draw_panel(con, Panel::Dipole, " ** Dipole **************"); }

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
