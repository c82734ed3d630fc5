#include "entry/prompts.h"

#include <array>
#include <optional>
#include <string_view>

#include "screens/panels.h"
#include "screens/windows.h"

namespace {

/// Position of an input in the canonical order, found at compile time.
constexpr int input_index(double SystemState::*field) {
    for (std::size_t i = 0; i < kInputOrder.size(); ++i)
        if (kInputOrder[i] == field) return static_cast<int>(i);
    return -1;
}

/// How a value below the lower limit is caught: strictly below, or (the balun ratio)
/// at the limit too.
enum class Lower { Below, AtOrBelow };

struct PromptRow {
    std::string_view operation;
    std::string_view guidance23;  ///< row 23; empty leaves the cleared row blank
    std::string_view guidance24;  ///< row 24
    std::string_view prompt;      ///< row 25, the cursor waits right after it
    int input;                    ///< index in kInputOrder
    double lower;
    Lower lower_rule;
    std::optional<double> upper;
};

constexpr std::optional<double> kNoUpper = std::nullopt;

// The rows stand in canonical order: the full entry sequence runs them top to bottom.
constexpr std::array<PromptRow, 14> kPrompts = {{
    {"ENTERCOAXLENGTH",
     " If no line, enter zero.  But program still requires sensible line details.",
     " 1 foot =  0.305 metres.   1 metre = 3.28 feet = 39.4 inches.",
     " Enter length of coaxial line, metres ....  ",
     input_index(&SystemState::L3), 0.0001, Lower::Below, kNoUpper},
    {"ENTERCOAXZO",
     "",
     " Enter a sensible value for Zo, 50 or 75 ohms, even when line length is zero.",
     " Enter nominal HF impedance of coaxial line, Zo, ohms ....  ",
     input_index(&SystemState::ZO3), 20, Lower::Below, kNoUpper},
    {"ENTERCOAXDIA",
     " 0.02\"=.51 mm   0.03\"=.76   0.04\"=1.02   0.05\"=1.27   0.06\"=1.52,   0.08\"=2.03",
     " #24 AWG=.51 mm   #22=.65   #20=.83   #18=1.04   #16=1.31   #14=1.65   #12=2.07",
     " Enter coaxial inner conductor diameter, millimetres ....  ",
     input_index(&SystemState::D3), 0.1, Lower::Below, kNoUpper},
    {"ENTERCOAXVF",
     " VF is velocity relative to light.       Spaced polythene disks VF=.93",
     " Solid polythene VF=.665    Foamed polythene VF=.78-.89    Solid PTFE VF=.69",
     " Enter coaxial line velocity factor, VF ....  ",
     input_index(&SystemState::V3), 0.2, Lower::Below, 1.0},
    {"ENTERZRATIO",
     " Add length of balun winding either to coax line or twinline length.",
     " If a choke balun or no balun, enter 1. Otherwise enter 4 or 9.",
     " Enter balun impedance step-up ratio from coax to twinline  ....  ",
     input_index(&SystemState::ZR), 1, Lower::AtOrBelow, kNoUpper},
    {"ENTERTWINLINELENGTH",
     " If no balanced line enter 0.  But program still needs sensible line data.",
     " 1 foot =  0.305 metres.  1 metre = 3.281 feet. ",
     " Enter length of balanced-twin feedline, metres .... ",
     input_index(&SystemState::L2), 0.0001, Lower::Below, kNoUpper},
    {"ENTERTWINLINEZO",
     " Circular or oval insulation = 75 ohms    Figure-of-8 insulation = 140 ohms",
     " TV ribbon = 300 ohms  Ladder/window = 400-450 ohms  Open-wire = 450-600 ohms",
     " Enter HF impedance of balanced-twin feedline, Zo, ohms ....  ",
     input_index(&SystemState::ZO2), 40, Lower::Below, kNoUpper},
    {"ENTERTWINLINEDIA",
     " .02 inches=.51 mm   .03\"=.76  .04\"=1.02  .05\"=1.27  .06\"=1.52,  .08\"=2.03",
     " #24 AWG=.51 mm   #22=.65   #20=.83   #18=1.04   #16=1.31   #14=1.65   #12=2.07",
     " Enter twin line wire diameter, millimetres ....  ",
     input_index(&SystemState::D2), 0.1, Lower::Below, kNoUpper},
    {"ENTERTWINLINEVF",
     " All Zo open wire = 0.99    450-ohm slotted = 0.95     300-ohm slotted = 0.85",
     " 75-ohm oval = 0.62    140-ohm figure-of-8 = 0.68    300-ohm TV ribbon = 0.85",
     " Enter velocity factor of balanced twin feeder, VF ....  ",
     input_index(&SystemState::V2), 0.2, Lower::Below, 1.0},
    {"ENTERDIPOLELENGTH",
     " Enter actual length.  The program allows for end effect and height.",
     " 1 foot =  0.305 metres.   1 metre = 3.28 feet.",
     " Enter end-to-end length of dipole, metres ....   ",
     input_index(&SystemState::LX), 0.5, Lower::Below, kNoUpper},
    {"ENTERDIPOLEHEIGHT",
     " Average height also applies to sloping or inverted-V dipoles.",
     " 1 foot =  0.305 metres.  1 metre = 3.28 feet.",
     " Enter average height of dipole above ground, metres ....   ",
     input_index(&SystemState::H1), 0.1, Lower::Below, 1000.0},
    {"ENTERDIPOLEDIA",
     " .03\"=.76   .04\"=1.02   .05\"=1.27   .06\"=1.52,   .08\"=2.03   .1=2.54 mm\"",
     " #22 AWG=.65   #20=.83   #18=1.04   #16=1.31   #14=1.65   #12=2.07  #10=2.61",
     " Enter diameter of antenna conductor, milli-metres ....  ",
     input_index(&SystemState::D1), 0.1, Lower::Below, kNoUpper},
    {"ENTERGROUND",
     " Moist, fertile agricultural loam = 30   Pastoral, clay, damp gardens = 120",
     " Sandy, gritty, drier, weeds = 500    Arid, rocky, sparse vegetation = 2000",
     " Enter soil resistivity at transmitting site, ohm-metres ....  ",
     input_index(&SystemState::GRND), 0.22, Lower::Below, 20000.0},
    {"ENTERFREQUENCY",
     "",
     " Lowest frequency accepted is 1 MHz, highest is 60 MHz.",
     " Enter operating frequency, mega-Hertz ....  ",
     input_index(&SystemState::FREQ), 1, Lower::Below, 60.0},
}};

constexpr bool rows_in_canonical_order() {
    for (std::size_t i = 0; i < kPrompts.size(); ++i)
        if (kPrompts[i].input != static_cast<int>(i)) return false;
    return true;
}
static_assert(rows_in_canonical_order(), "the entry sequence runs the table in order");

/// Out-of-range values are replaced by the nearest limit, the lower one first.
double limited(const PromptRow& row, double value) {
    const bool too_low =
        value < row.lower || (row.lower_rule == Lower::AtOrBelow && value == row.lower);
    if (too_low) value = row.lower;
    if (row.upper && value > *row.upper) value = *row.upper;
    return value;
}

void run_prompt(const PromptRow& row, SystemState& s, Console& con, NumberEntry& entry) {
    W23(con);
    con.write(row.guidance23);
    W24(con);
    con.write(row.guidance24);
    W25(con);
    double value = 0;
    // A line without a number asks again, without a message, where the cursor stands.
    do {
        con.write(row.prompt);
    } while (!entry.read_number(con, value));
    s.*kInputOrder[std::size_t(row.input)] = limited(row, value);
    write_input_cell(s, con, row.input);
}

void run_prompt_for(double SystemState::*field, SystemState& s, Console& con,
                    NumberEntry& entry) {
    run_prompt(kPrompts[std::size_t(input_index(field))], s, con, entry);
}

}  // namespace

void ENTERCOAXLENGTH(SystemState& s, Console& con, NumberEntry& entry) {
    run_prompt_for(&SystemState::L3, s, con, entry);
}
void ENTERCOAXZO(SystemState& s, Console& con, NumberEntry& entry) {
    run_prompt_for(&SystemState::ZO3, s, con, entry);
}
void ENTERCOAXDIA(SystemState& s, Console& con, NumberEntry& entry) {
    run_prompt_for(&SystemState::D3, s, con, entry);
}
void ENTERCOAXVF(SystemState& s, Console& con, NumberEntry& entry) {
    run_prompt_for(&SystemState::V3, s, con, entry);
}
void ENTERZRATIO(SystemState& s, Console& con, NumberEntry& entry) {
    run_prompt_for(&SystemState::ZR, s, con, entry);
}
void ENTERTWINLINELENGTH(SystemState& s, Console& con, NumberEntry& entry) {
    run_prompt_for(&SystemState::L2, s, con, entry);
}
void ENTERTWINLINEZO(SystemState& s, Console& con, NumberEntry& entry) {
    run_prompt_for(&SystemState::ZO2, s, con, entry);
}
void ENTERTWINLINEDIA(SystemState& s, Console& con, NumberEntry& entry) {
    run_prompt_for(&SystemState::D2, s, con, entry);
}
void ENTERTWINLINEVF(SystemState& s, Console& con, NumberEntry& entry) {
    run_prompt_for(&SystemState::V2, s, con, entry);
}
void ENTERDIPOLELENGTH(SystemState& s, Console& con, NumberEntry& entry) {
    run_prompt_for(&SystemState::LX, s, con, entry);
}
void ENTERDIPOLEHEIGHT(SystemState& s, Console& con, NumberEntry& entry) {
    run_prompt_for(&SystemState::H1, s, con, entry);
}
void ENTERDIPOLEDIA(SystemState& s, Console& con, NumberEntry& entry) {
    run_prompt_for(&SystemState::D1, s, con, entry);
}
void ENTERGROUND(SystemState& s, Console& con, NumberEntry& entry) {
    run_prompt_for(&SystemState::GRND, s, con, entry);
}
void ENTERFREQUENCY(SystemState& s, Console& con, NumberEntry& entry) {
    run_prompt_for(&SystemState::FREQ, s, con, entry);
}

void enter_all(SystemState& s, Console& con, NumberEntry& entry) {
    for (const PromptRow& row : kPrompts) run_prompt(row, s, con, entry);
}
