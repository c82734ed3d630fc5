#include "entry/prompts.h"

#include "screens/panels.h"
#include "state/inputs.h"
#include "screens/windows.h"

void run_prompt(const InputSpec& in, SystemState& s, Console& con, NumberEntry& entry) {
    W23(con);
    con.write(in.guidance23);
    W24(con);
    con.write(in.guidance24);
    W25(con);
    con.write(in.prompt);
    // A line without a number asks again, without a message: the prompt shown whole from
    // column 1, whatever the line left on the row. A number too large for a double takes
    // the limit on its side; without an upper limit there is none to take.
    const auto ask_again = [&] {
        con.CLRSCR();
        con.write(in.prompt);
    };
    double value = 0;
    for (;;) {
        const Reading got = entry.read(con, value, ask_again);
        if (got == Reading::Number || (got == Reading::TooLarge && (value < 0 || in.upper)))
            break;
        ask_again();
    }
    s.*in.member = entry_limited(in, value);
    write_input_cell(s, con, input_index(in.member));
}

namespace {

void run_prompt_for(double SystemState::*field, SystemState& s, Console& con,
                    NumberEntry& entry) {
    run_prompt(input_spec(field), s, con, entry);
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
    for (const InputSpec& in : kInputs) run_prompt(in, s, con, entry);
}
