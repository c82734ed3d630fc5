#include "screens/windows.h"

void open_window(Console& con, const Window& w) {
    con.WINDOW(w.left, w.top, w.right, w.bottom);
    con.TEXTCOLOR(w.text);
    con.TEXTBACKGROUND(w.background);
    if (w.clears) con.CLRSCR();
}

namespace {

using enum PcColour;

constexpr Window kW1{1, 1, 80, 1, kWhite, kRed, false};
constexpr Window kWA{1, 1, 26, 6, kWhite, kLightGrey, false};
constexpr Window kWB{28, 1, 53, 6, kWhite, kLightGrey, false};
constexpr Window kWC{55, 1, 80, 6, kWhite, kLightGrey, false};
constexpr Window kW7{1, 7, 80, 22, kLightGrey, kBlack, false};
constexpr Window kW22{1, 22, 80, 22, kGreen, kBlack, true};
constexpr Window kW23{1, 23, 80, 23, kBlue, kLightGrey, true};
constexpr Window kW24{1, 24, 80, 24, kBlue, kLightGrey, true};
constexpr Window kW25{1, 25, 80, 25, kWhite, kRed, true};

}  // namespace

void W1(Console& con) { open_window(con, kW1); }
void WA(Console& con) { open_window(con, kWA); }
void WB(Console& con) { open_window(con, kWB); }
void WC(Console& con) { open_window(con, kWC); }
void W7(Console& con) { open_window(con, kW7); }
void W22(Console& con) { open_window(con, kW22); }
void W23(Console& con) { open_window(con, kW23); }
void W24(Console& con) { open_window(con, kW24); }
void W25(Console& con) { open_window(con, kW25); }

void ABC(Console& con) {
    con.WINDOW(1, 1, 80, 6);
    con.TEXTBACKGROUND(PcColour::kBlack);
    con.CLRSCR();
}

void PRINTLN(Console& con, std::string_view STR) {
    con.TEXTCOLOR(PcColour::kYellow);
    con.writeln(STR);
    con.TEXTCOLOR(PcColour::kLightCyan);
    con.line_end();
}

void QUITPROGRAM(Console& con) {
    con.WINDOW(1, 1, 80, 25);
    con.TEXTBACKGROUND(PcColour::kBlack);
    con.TEXTCOLOR(PcColour::kLightGrey);
    con.CLRSCR();
    throw ProgramEnd{0};
}
