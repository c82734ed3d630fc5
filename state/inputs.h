#pragma once
// The one description of each of the fourteen inputs: where it lives in SystemState and
// in the stored set, its key and panel cell, its prompt and limits, its sweep keys and
// bounds, its unit and its station-file key. Panels, prompts, the entry sequence,
// presets, store and recall, the sweep clamps, station files, options and export
// columns all read this table; nothing else lists the inputs.

#include <array>
#include <cstddef>  // offsetof
#include <optional>
#include <string_view>

#include "state/system_state.h"

/// The three input panels, left to right.
enum class Panel { Coax, Twin, Dipole };

/// How a value below the lower entry limit is caught: strictly below, or (the balun
/// ratio) at the limit too.
enum class Lower { Below, AtOrBelow };

/// One pair of sweep keys: `down` sets value / factor - offset, `up` value * factor +
/// offset (factor 1 makes it a plain step, offset 0 a plain ratio).
struct SweepKeys {
    char down = 0;  ///< 0: no such pair
    char up = 0;
    double factor = 1;
    double offset = 0;
};

struct InputSpec {
    double SystemState::*member;  ///< the input itself
    double SystemState::*stored;  ///< its copy in the stored set
    char key;                     ///< the main-screen letter that opens its prompt
    std::string_view file_key;    ///< station-file key, "table.key_unit"
    std::string_view unit;        ///< unit of the value, "" when it has none

    // Panel cell: the label after its key letter, its row and decimals.
    Panel panel;
    int panel_row;             ///< 2..6 within the panel
    std::string_view label;    ///< 13 characters, shown as " K. label"
    int decimals;              ///< decimals in the 8-character value cell

    // Prompt: guidance on rows 23 and 24 (empty leaves the cleared row blank), the
    // prompt itself on row 25, and the entry limits.
    std::string_view guidance23;
    std::string_view guidance24;
    std::string_view prompt;
    double lower;
    Lower lower_rule;
    std::optional<double> upper;

    // Sweep keys (up to two pairs) and the bounds the command cycle clamps to.
    std::array<SweepKeys, 2> sweeps;
    std::optional<double> sweep_lower;
    std::optional<double> sweep_upper;
};

inline constexpr std::optional<double> kNone = std::nullopt;

// Canonical order: the panels top to bottom, left to right; the presets, the stored set
// and the full entry sequence follow it.
inline constexpr auto kInputs = std::to_array<InputSpec>({
    {&SystemState::L3, &SystemState::AA0, 'A', "coax.length_m", "m",
     Panel::Coax, 2, "Length metres", 3,
     " If no line, enter zero.  But program still requires sensible line details.",
     " 1 foot =  0.305 metres.   1 metre = 3.28 feet = 39.4 inches.",
     " Enter length of coaxial line, metres ....  ",
     0.0001, Lower::Below, kNone,
     {{{'9', '0', 1, 0.01}, {}}}, 0.0001, kNone},
    {&SystemState::ZO3, &SystemState::AA1, 'P', "coax.zo_ohm", "ohm",
     Panel::Coax, 3, "Zo, ohms ....", 1,
     "",
     " Enter a sensible value for Zo, 50 or 75 ohms, even when line length is zero.",
     " Enter nominal HF impedance of coaxial line, Zo, ohms ....  ",
     20, Lower::Below, kNone,
     {{{'Y', 'U', 1.005, 0}, {}}}, 20, kNone},
    {&SystemState::D3, &SystemState::AA2, 'C', "coax.inner_mm", "mm",
     Panel::Coax, 4, "Inner dia, mm", 2,
     " 0.02\"=.51 mm   0.03\"=.76   0.04\"=1.02   0.05\"=1.27   0.06\"=1.52,   0.08\"=2.03",
     " #24 AWG=.51 mm   #22=.65   #20=.83   #18=1.04   #16=1.31   #14=1.65   #12=2.07",
     " Enter coaxial inner conductor diameter, millimetres ....  ",
     0.1, Lower::Below, kNone,
     {}, kNone, kNone},
    {&SystemState::V3, &SystemState::AA3, 'D', "coax.velocity", "",
     Panel::Coax, 5, "Velocity Fac.", 3,
     " VF is velocity relative to light.       Spaced polythene disks VF=.93",
     " Solid polythene VF=.665    Foamed polythene VF=.78-.89    Solid PTFE VF=.69",
     " Enter coaxial line velocity factor, VF ....  ",
     0.2, Lower::Below, 1.0,
     {}, kNone, kNone},
    {&SystemState::ZR, &SystemState::AA4, 'B', "balun.ratio", "",
     Panel::Coax, 6, "Balun Z ratio", 1,
     " Add length of balun winding either to coax line or twinline length.",
     " If a choke balun or no balun, enter 1. Otherwise enter 4 or 9.",
     " Enter balun impedance step-up ratio from coax to twinline  ....  ",
     1, Lower::AtOrBelow, kNone,
     {}, kNone, kNone},
    {&SystemState::L2, &SystemState::AA5, 'E', "twinline.length_m", "m",
     Panel::Twin, 2, "Length metres", 3,
     " If no balanced line enter 0.  But program still needs sensible line data.",
     " 1 foot =  0.305 metres.  1 metre = 3.281 feet. ",
     " Enter length of balanced-twin feedline, metres .... ",
     0.0001, Lower::Below, kNone,
     {{{'7', '8', 1, 0.01}, {}}}, 0.0001, kNone},
    {&SystemState::ZO2, &SystemState::AA6, 'N', "twinline.zo_ohm", "ohm",
     Panel::Twin, 3, "Zo, ohms ....", 1,
     " Circular or oval insulation = 75 ohms    Figure-of-8 insulation = 140 ohms",
     " TV ribbon = 300 ohms  Ladder/window = 400-450 ohms  Open-wire = 450-600 ohms",
     " Enter HF impedance of balanced-twin feedline, Zo, ohms ....  ",
     40, Lower::Below, kNone,
     {{{'R', 'T', 1.005, 0}, {}}}, 40, kNone},
    {&SystemState::D2, &SystemState::AA7, 'K', "twinline.wire_mm", "mm",
     Panel::Twin, 4, "Wire dia, mm.", 2,
     " .02 inches=.51 mm   .03\"=.76  .04\"=1.02  .05\"=1.27  .06\"=1.52,  .08\"=2.03",
     " #24 AWG=.51 mm   #22=.65   #20=.83   #18=1.04   #16=1.31   #14=1.65   #12=2.07",
     " Enter twin line wire diameter, millimetres ....  ",
     0.1, Lower::Below, kNone,
     {}, kNone, kNone},
    {&SystemState::V2, &SystemState::AA8, 'V', "twinline.velocity", "",
     Panel::Twin, 5, "Velocity Fac.", 3,
     " All Zo open wire = 0.99    450-ohm slotted = 0.95     300-ohm slotted = 0.85",
     " 75-ohm oval = 0.62    140-ohm figure-of-8 = 0.68    300-ohm TV ribbon = 0.85",
     " Enter velocity factor of balanced twin feeder, VF ....  ",
     0.2, Lower::Below, 1.0,
     {}, kNone, kNone},
    {&SystemState::LX, &SystemState::AA9, 'L', "dipole.length_m", "m",
     Panel::Dipole, 2, "Length metres", 3,
     " Enter actual length.  The program allows for end effect and height.",
     " 1 foot =  0.305 metres.   1 metre = 3.28 feet.",
     " Enter end-to-end length of dipole, metres ....   ",
     0.5, Lower::Below, kNone,
     {{{'5', '6', 1, 0.005}, {}}}, 0.5, kNone},
    {&SystemState::H1, &SystemState::AA10, 'H', "dipole.height_m", "m",
     Panel::Dipole, 3, "Height metres", 1,
     " Average height also applies to sloping or inverted-V dipoles.",
     " 1 foot =  0.305 metres.  1 metre = 3.28 feet.",
     " Enter average height of dipole above ground, metres ....   ",
     0.1, Lower::Below, 1000.0,
     {{{'Z', 'X', 1.005, 0.02}, {}}}, 0.1, 1000.0},
    {&SystemState::D1, &SystemState::AA11, 'W', "dipole.wire_mm", "mm",
     Panel::Dipole, 4, "Wire dia, mm.", 2,
     " .03\"=.76   .04\"=1.02   .05\"=1.27   .06\"=1.52,   .08\"=2.03   .1=2.54 mm\"",
     " #22 AWG=.65   #20=.83   #18=1.04   #16=1.31   #14=1.65   #12=2.07  #10=2.61",
     " Enter diameter of antenna conductor, milli-metres ....  ",
     0.1, Lower::Below, kNone,
     {}, kNone, kNone},
    {&SystemState::GRND, &SystemState::AA12, 'S', "ground.resistivity_ohm_m", "ohm.m",
     Panel::Dipole, 5, "Soil, ohm.m..", 1,
     " Moist, fertile agricultural loam = 30   Pastoral, clay, damp gardens = 120",
     " Sandy, gritty, drier, weeds = 500    Arid, rocky, sparse vegetation = 2000",
     " Enter soil resistivity at transmitting site, ohm-metres ....  ",
     0.22, Lower::Below, 20000.0,
     {}, kNone, kNone},
    {&SystemState::FREQ, &SystemState::AA13, 'F', "operating.frequency_mhz", "MHz",
     Panel::Dipole, 6, "Freq, MHz ...", 3,
     "",
     " Lowest frequency accepted is 1 MHz, highest is 60 MHz.",
     " Enter operating frequency, mega-Hertz ....  ",
     1, Lower::Below, 60.0,
     {{{'1', '2', 1.0001, 0}, {'3', '4', 1.003, 0}}}, 1, kNone},
});

/// Position of an input in the canonical order, or -1; usable at compile time.
constexpr int input_index(double SystemState::*member) {
    for (std::size_t i = 0; i < kInputs.size(); ++i)
        if (kInputs[i].member == member) return static_cast<int>(i);
    return -1;
}

/// The row of an input; the member must be one of the fourteen.
constexpr const InputSpec& input_spec(double SystemState::*member) {
    return kInputs[static_cast<std::size_t>(input_index(member))];
}

/// The row with station-file key `file_key`, or nullptr.
constexpr const InputSpec* find_input(std::string_view file_key) {
    for (const InputSpec& in : kInputs)
        if (in.file_key == file_key) return &in;
    return nullptr;
}

/// An entered value brought within the input's entry limits, the lower one first.
constexpr double entry_limited(const InputSpec& in, double value) {
    const bool too_low =
        value < in.lower || (in.lower_rule == Lower::AtOrBelow && value == in.lower);
    if (too_low) value = in.lower;
    if (in.upper && value > *in.upper) value = *in.upper;
    return value;
}

/// True when a value is within the input's entry limits as stated by its prompt.
constexpr bool within_entry_limits(const InputSpec& in, double value) {
    return entry_limited(in, value) == value;
}

/// The inputs in canonical order (panels, presets, stored set, full entry).
inline constexpr std::array<double SystemState::*, kInputs.size()> kInputOrder = [] {
    std::array<double SystemState::*, kInputs.size()> order{};
    for (std::size_t i = 0; i < kInputs.size(); ++i) order[i] = kInputs[i].member;
    return order;
}();

/// The stored set AA0..AA13, in the same order.
inline constexpr std::array<double SystemState::*, kInputs.size()> kStoredOrder = [] {
    std::array<double SystemState::*, kInputs.size()> order{};
    for (std::size_t i = 0; i < kInputs.size(); ++i) order[i] = kInputs[i].stored;
    return order;
}();

// ---- Checks of the table, at compile time ---------------------------------------------

/// Never defined: only the addresses of its members are compared, at compile time,
/// which orders the members as SystemState declares them.
extern const SystemState kLayoutOf;

/// True when the rows name distinct inputs in the order SystemState declares them (its
/// canonical order), all before the first value of the calculation chain, and distinct
/// stored copies in the same order after the last computed value; and when the panel
/// cells run top to bottom, left to right, one row each.
template <std::size_t N>
consteval bool in_canonical_order(const std::array<InputSpec, N>& rows) {
    const SystemState& s = kLayoutOf;
    for (std::size_t i = 0; i < N; ++i) {
        const InputSpec& in = rows[i];
        if (!(&(s.*in.member) < &s.OMEGA) || !(&s.DBTOT < &(s.*in.stored))) return false;
        if (i == 0) continue;
        const InputSpec& before = rows[i - 1];
        if (!(&(s.*before.member) < &(s.*in.member))) return false;
        if (!(&(s.*before.stored) < &(s.*in.stored))) return false;
        const bool next_cell = in.panel == before.panel ? in.panel_row > before.panel_row
                                                        : in.panel > before.panel;
        if (!next_cell) return false;
    }
    return true;
}

/// True when `key` opens a prompt or sweeps an input.
template <std::size_t N>
constexpr bool uses_key(const std::array<InputSpec, N>& rows, char key) {
    for (const InputSpec& in : rows) {
        if (in.key == key) return true;
        for (const SweepKeys& pair : in.sweeps)
            if (pair.down != 0 && (pair.down == key || pair.up == key)) return true;
    }
    return false;
}

/// True when every prompt and sweep key is an upper-case letter or a digit (the command
/// cycle upper-cases what it reads) and no two inputs, or two directions, share a key.
template <std::size_t N>
constexpr bool keys_distinct(const std::array<InputSpec, N>& rows) {
    int uses[128] = {};
    auto take = [&uses](char key) {
        const bool fits = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
        return fits && ++uses[static_cast<unsigned char>(key)] == 1;
    };
    for (const InputSpec& in : rows) {
        if (!take(in.key)) return false;
        for (const SweepKeys& pair : in.sweeps)
            if (pair.down != 0 && (!take(pair.down) || !take(pair.up))) return false;
    }
    return true;
}

/// True when no key in `keys` is an input's prompt or sweep key.
template <std::size_t N>
constexpr bool keys_free_of_inputs(const std::array<InputSpec, N>& rows, std::string_view keys) {
    for (char key : keys)
        if (uses_key(rows, key)) return false;
    return true;
}

static_assert(in_canonical_order(kInputs),
              "one row per input, in SystemState's order, stored copies in the same order");
static_assert(offsetof(SystemState, OMEGA) == kInputs.size() * sizeof(double),
              "every value SystemState declares before OMEGA is an input with its row");
static_assert(keys_distinct(kInputs), "each prompt and sweep key belongs to one input");
