#include "app/main_loop.h"

#include <array>
#include <cmath>
#include <optional>

#include "entry/prompts.h"
#include "models/chain.h"
#include "screens/intro.h"
#include "screens/main_screen.h"
#include "screens/panels.h"
#include "screens/results.h"
#include "screens/windows.h"
#include "state/inputs.h"
#include "state/presets.h"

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

/// What a key does with numbers still pending from a typed line. They answer only the
/// prompts that follow directly, so a key that acts drops them first: no sweep, preset,
/// store, recall or return to the introduction is followed by a value typed before it.
/// A key that does nothing keeps them.
enum class Pending { Discard, Keep };

struct KeyAction {
    char key;
    Action act;
    Pending pending;
    bool ends_cycle = false;
};

void nothing(SystemState&, Console&, NumberEntry&) {}

// Every key of the command cycle that is not an input's own prompt letter or sweep key
// (those come from the input table), in the order the keys are tested.
constexpr std::array<KeyAction, 8> kKeyTable{{
    {'G', [](SystemState& s, Console&, NumberEntry&) { G5RV(s); }, Pending::Discard},
    {'O', [](SystemState& s, Console&, NumberEntry&) { TOPBAND(s); }, Pending::Discard},
    {'[', [](SystemState& s, Console&, NumberEntry&) { STOREALL(s); }, Pending::Discard},
    {']', [](SystemState& s, Console& con, NumberEntry&) { RECALLANDWRITEALL(s, con); },
     Pending::Discard},
    {'Q', [](SystemState&, Console& con, NumberEntry&) { QUITPROGRAM(con); }, Pending::Discard},
    {'I', nothing, Pending::Discard, true},  // back to the introduction
    {'J', nothing, Pending::Keep},
    {'M', nothing, Pending::Keep},
}};

constexpr bool key_table_free_of_inputs() {
    for (const KeyAction& k : kKeyTable)
        if (uses_key(kInputs, k.key)) return false;
    return true;
}
static_assert(key_table_free_of_inputs(), "a command key is also an input's key");

const KeyAction* table_key(char c) {
    for (const KeyAction& k : kKeyTable)
        if (k.key == c) return &k;
    return nullptr;
}

/// A sweep key of the input table: the pair and the direction it steps.
struct SweepKey {
    double SystemState::*member;
    SweepKeys pair;
    bool up;
};

void sweep(SystemState& s, const SweepKey& k) {
    double& v = s.*k.member;
    v = swept(v, k.up ? v * k.pair.factor + k.pair.offset : v / k.pair.factor - k.pair.offset);
}

/// The sweep key `c`, found in the input table.
std::optional<SweepKey> sweep_key(char c) {
    for (const InputSpec& in : kInputs)
        for (const SweepKeys& pair : in.sweeps) {
            if (pair.down == 0) continue;
            if (c == pair.down) return SweepKey{in.member, pair, false};
            if (c == pair.up) return SweepKey{in.member, pair, true};
        }
    return std::nullopt;
}

/// The input whose prompt key is `c`, or nullptr.
const InputSpec* prompt_key(char c) {
    for (const InputSpec& in : kInputs)
        if (in.key == c) return &in;
    return nullptr;
}

char upper_case(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool accepted(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '[' || c == ']';
}

// Anything outside the accepted set is dropped without a redraw.
void read_command_key(SystemState& s, Console& con) {
    do s.CHOICE = upper_case(con.READKEY());
    while (!accepted(s.CHOICE));
}

bool ends_cycle(char c) {
    const KeyAction* k = table_key(c);
    return k != nullptr && k->ends_cycle;
}

void command_cycle(SystemState& s, Console& con, NumberEntry& entry) {
    do {
        run_cycle_steps(s, con);
        read_command_key(s, con);
        run_key(s, con, entry);
    } while (!ends_cycle(s.CHOICE));
}

bool enters_main_screen(char c) { return c == 'E' || c == 'G' || c == 'O'; }

void build_main_screen(SystemState& s, Console& con, NumberEntry& entry) {
    draw_main_screen(con);
    if (s.CHOICE == 'E') enter_all(s, con, entry);
    if (s.CHOICE == 'G') G5RV(s);
    if (s.CHOICE == 'O') TOPBAND(s);
}

}  // namespace

void RECALLANDWRITEALL(SystemState& s, Console& con) {
    for (const InputSpec& in : kInputs) s.*in.member = s.*in.stored;
    WRITEALL(s, con);
}

// Strict tests: a value equal to its bound stays as it is.
void clamp_swept_inputs(SystemState& s) {
    for (const InputSpec& in : kInputs) {
        double& v = s.*in.member;
        if (in.sweep_lower && v < *in.sweep_lower) v = *in.sweep_lower;
        if (in.sweep_upper && v > *in.sweep_upper) v = *in.sweep_upper;
    }
}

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

// Exactly one kind of key applies: prompt letters, sweep keys and the table's keys are
// all distinct.
void run_key(SystemState& s, Console& con, NumberEntry& entry) {
    if (const InputSpec* in = prompt_key(s.CHOICE)) return run_prompt(*in, s, con, entry);
    if (const auto k = sweep_key(s.CHOICE)) {
        entry.discard_pending();
        return sweep(s, *k);
    }
    if (const KeyAction* k = table_key(s.CHOICE)) {
        if (k->pending == Pending::Discard) entry.discard_pending();
        k->act(s, con, entry);
    }
}

namespace {

[[noreturn]] void introduction_and_main_screen(SystemState& s, Console& con, NumberEntry& entry) {
    for (;;) {
        do INTRODUCTION(s, con);
        while (!enters_main_screen(s.CHOICE));
        build_main_screen(s, con, entry);
        command_cycle(s, con, entry);
    }
}

}  // namespace

void MAIN(SystemState& s, Console& con, NumberEntry& entry) {
    TOPBAND(s);
    STOREALL(s);
    introduction_and_main_screen(s, con, entry);
}

void open_on_main_screen(SystemState& s, Console& con, NumberEntry& entry) {
    STOREALL(s);
    s.CHOICE = 0;
    draw_main_screen(con);
    command_cycle(s, con, entry);
    introduction_and_main_screen(s, con, entry);
}
