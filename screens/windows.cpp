#include "screens/windows.h"

namespace {

struct WindowSpec {
    int left, top, right, bottom;
    int text, background;
    bool clears;
};

void open(Console& con, const WindowSpec& w) {
    con.WINDOW(w.left, w.top, w.right, w.bottom);
    con.TEXTCOLOR(w.text);
    con.TEXTBACKGROUND(w.background);
    if (w.clears) con.CLRSCR();
}

constexpr WindowSpec kW1{1, 1, 80, 1, 15, 4, false};
constexpr WindowSpec kWA{1, 1, 26, 6, 15, 7, false};
constexpr WindowSpec kWB{28, 1, 53, 6, 15, 7, false};
constexpr WindowSpec kWC{55, 1, 80, 6, 15, 7, false};
constexpr WindowSpec kW7{1, 7, 80, 22, 7, 0, false};
constexpr WindowSpec kW22{1, 22, 80, 22, 2, 0, true};
constexpr WindowSpec kW23{1, 23, 80, 23, 1, 7, true};
constexpr WindowSpec kW24{1, 24, 80, 24, 1, 7, true};
constexpr WindowSpec kW25{1, 25, 80, 25, 15, 4, true};

}  // namespace

void W1(Console& con) { open(con, kW1); }
void WA(Console& con) { open(con, kWA); }
void WB(Console& con) { open(con, kWB); }
void WC(Console& con) { open(con, kWC); }
void W7(Console& con) { open(con, kW7); }
void W22(Console& con) { open(con, kW22); }
void W23(Console& con) { open(con, kW23); }
void W24(Console& con) { open(con, kW24); }
void W25(Console& con) { open(con, kW25); }

void ABC(Console& con) {
    con.WINDOW(1, 1, 80, 6);
    con.TEXTBACKGROUND(0);
    con.CLRSCR();
}

void PRINTLN(Console& con, std::string_view STR) {
    con.TEXTCOLOR(14);
    con.writeln(STR);
    con.TEXTCOLOR(11);
    con.line_end();
}

void QUITPROGRAM(Console& con) {
    con.WINDOW(1, 1, 80, 25);
    con.TEXTBACKGROUND(0);
    con.TEXTCOLOR(7);
    con.CLRSCR();
    throw ProgramEnd{0};
}
