#include "app/main_loop.h"

#include <array>
#include <cmath>

#include "entry/presets.h"
#include "entry/prompts.h"
#include "models/chain.h"
#include "screens/intro.h"
#include "screens/panels.h"
#include "screens/results.h"
#include "screens/windows.h"

namespace {

constexpr const char* kStoreHint =
    " To store above set of input data: hit \"[\".    To recall later: hit \"]\".";
constexpr const char* kStoredMessage = " Above data set stored.  To recall later: hit \"]\".";
constexpr const char* kHelp23 =
    " Vary frequency with keys: 1,2 3,4   Dipole length: 5,6   Twinline length: 7,8";
constexpr const char* kHelp24 =
    " Coax length: 9,0      Height: Z,X      Twinline Zo: R,T      Coax Zo: Y,U";
constexpr const char* kCommandLine =
    " Hit A..Z to change data.  G(5RV), O(ne sixty), I(ntro) or Q(uit program) ... ";

using Action = void (*)(SystemState&, Console&, NumberEntry&);

// Held down long enough, a multiplying sweep would reach infinity and poison every
// result; the last finite value is kept instead. No other bound is applied.
double swept(double value, double next) { return std::isfinite(next) ? next : value; }

struct KeyAction {
    char key;
    Action act;
};

// The key table, tested in this order; the two H1 steps are not inverse to each other.
const std::array<KeyAction, 33> kKeyTable{{
    {'1', [](SystemState& s, Console&, NumberEntry&) { s.FREQ = swept(s.FREQ, s.FREQ / 1.0001); }},
    {'2', [](SystemState& s, Console&, NumberEntry&) { s.FREQ = swept(s.FREQ, s.FREQ * 1.0001); }},
    {'3', [](SystemState& s, Console&, NumberEntry&) { s.FREQ = swept(s.FREQ, s.FREQ / 1.003); }},
    {'4', [](SystemState& s, Console&, NumberEntry&) { s.FREQ = swept(s.FREQ, s.FREQ * 1.003); }},
    {'5', [](SystemState& s, Console&, NumberEntry&) { s.LX = s.LX - 0.005; }},
    {'6', [](SystemState& s, Console&, NumberEntry&) { s.LX = swept(s.LX, s.LX + 0.005); }},
    {'7', [](SystemState& s, Console&, NumberEntry&) { s.L2 = s.L2 - 0.01; }},
    {'8', [](SystemState& s, Console&, NumberEntry&) { s.L2 = swept(s.L2, s.L2 + 0.01); }},
    {'9', [](SystemState& s, Console&, NumberEntry&) { s.L3 = s.L3 - 0.01; }},
    {'0', [](SystemState& s, Console&, NumberEntry&) { s.L3 = swept(s.L3, s.L3 + 0.01); }},
    {'Z', [](SystemState& s, Console&, NumberEntry&) { s.H1 = s.H1 / 1.005 - 0.02; }},
    {'X', [](SystemState& s, Console&, NumberEntry&) { s.H1 = s.H1 * 1.005 + 0.02; }},
    {'R', [](SystemState& s, Console&, NumberEntry&) { s.ZO2 = s.ZO2 / 1.005; }},
    {'T', [](SystemState& s, Console&, NumberEntry&) { s.ZO2 = swept(s.ZO2, s.ZO2 * 1.005); }},
    {'Y', [](SystemState& s, Console&, NumberEntry&) { s.ZO3 = s.ZO3 / 1.005; }},
    {'U', [](SystemState& s, Console&, NumberEntry&) { s.ZO3 = swept(s.ZO3, s.ZO3 * 1.005); }},
    {'L', ENTERDIPOLELENGTH},
    {'E', ENTERTWINLINELENGTH},
    {'A', ENTERCOAXLENGTH},
    {'W', ENTERDIPOLEDIA},
    {'K', ENTERTWINLINEDIA},
    {'C', ENTERCOAXDIA},
    {'H', ENTERDIPOLEHEIGHT},
    {'N', ENTERTWINLINEZO},
    {'P', ENTERCOAXZO},
    {'S', ENTERGROUND},
    {'V', ENTERTWINLINEVF},
    {'D', ENTERCOAXVF},
    {'B', ENTERZRATIO},
    {'F', ENTERFREQUENCY},
    {'G', [](SystemState& s, Console&, NumberEntry&) { G5RV(s); }},
    {'O', [](SystemState& s, Console&, NumberEntry&) { TOPBAND(s); }},
    {'[', [](SystemState& s, Console&, NumberEntry&) { STOREALL(s); }},
}};

}  // namespace

// Strict tests: a value equal to its bound stays as it is.
void clamp_swept_inputs(SystemState& s) {
    if (s.H1 < 0.1) s.H1 = 0.1;
    if (s.H1 > 1000) s.H1 = 1000;
    if (s.LX < 0.5) s.LX = 0.5;
    if (s.FREQ < 1) s.FREQ = 1;
    if (s.L2 < 0.0001) s.L2 = 0.0001;
    if (s.ZO2 < 40) s.ZO2 = 40;
    if (s.ZO3 < 20) s.ZO3 = 20;
    if (s.L3 < 0.0001) s.L3 = 0.0001;
}

namespace {

}  // namespace

void run_cycle_steps(SystemState& s, Console& con) {
    clamp_swept_inputs(s);
    WRITEALL(s, con);
    CALCULATEALL(s);
    W7(con);
    WRITERESULTS(s, con);
    W22(con);
    con.write(s.CHOICE == '[' ? kStoredMessage : kStoreHint);
    W23(con);
    con.write(kHelp23);
    W24(con);
    con.write(kHelp24);
    W25(con);
    con.write(kCommandLine);
}

namespace {

char upper_case(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool accepted(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '[' || c == ']';
}

// Anything outside the accepted set is dropped without a redraw.
void read_command_key(SystemState& s, Console& con) {
    do s.CHOICE = upper_case(con.READKEY());
    while (!accepted(s.CHOICE));
}

}  // namespace

void run_key(SystemState& s, Console& con, NumberEntry& entry) {
    for (const KeyAction& k : kKeyTable)
        if (s.CHOICE == k.key) k.act(s, con, entry);
    if (s.CHOICE == ']') RECALLANDWRITEALL(s, con);
    if (s.CHOICE == 'Q') QUITPROGRAM(con);
}

namespace {

void command_cycle(SystemState& s, Console& con, NumberEntry& entry) {
    do {
        run_cycle_steps(s, con);
        read_command_key(s, con);
        run_key(s, con, entry);
    } while (s.CHOICE != 'I');
}

bool enters_main_screen(char c) { return c == 'E' || c == 'G' || c == 'O'; }

void build_main_screen(SystemState& s, Console& con, NumberEntry& entry) {
    ABC(con);
    INPUTWINDOWA(con);
    INPUTWINDOWB(con);
    INPUTWINDOWC(con);
    OUTPUTDATAWINDOW(con);
    if (s.CHOICE == 'E') enter_all(s, con, entry);
    if (s.CHOICE == 'G') G5RV(s);
    if (s.CHOICE == 'O') TOPBAND(s);
}

}  // namespace

void MAIN(SystemState& s, Console& con, NumberEntry& entry) {
    TOPBAND(s);
    STOREALL(s);
    for (;;) {
        do INTRODUCTION(s, con);
        while (!enters_main_screen(s.CHOICE));
        build_main_screen(s, con, entry);
        command_cycle(s, con, entry);
    }
}
