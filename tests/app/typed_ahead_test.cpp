// Numbers typed on one line answer the prompts that follow directly, and nothing else:
// key scripts through the whole program, each with the inputs it must leave and the
// prompt row the user then sees.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "state/presets.h"
#include "tests/app/session.h"

namespace {

using Field = double SystemState::*;

std::string prompt_of(Field f) { return std::string(input_spec(f).prompt); }

const std::string kCommandLine =
    " Hit A..Z to change data.  G(5RV), O(ne sixty), I(ntro) or Q(uit program) ... ";

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

struct Case {
    const char* what;
    std::string keys;
    void (*preset)(SystemState&);  ///< the inputs before any change
    std::vector<std::pair<Field, double>> changed;
    std::string row25;  ///< the prompt still waiting, or the command line
};

const std::string kLengthPrompt = prompt_of(&SystemState::LX);
const std::string kFrequencyPrompt = prompt_of(&SystemState::FREQ);

const Case kCases[] = {
    // Typed ahead: a prompt letter as the very next key takes the next number.
    {"next prompt key takes the rest", "GF14 2 3\rL", G5RV,
     {{&SystemState::FREQ, 14}, {&SystemState::LX, 2}}, kCommandLine},
    {"and the one after it", "GF14 2 3\rLH", G5RV,
     {{&SystemState::FREQ, 14}, {&SystemState::LX, 2}, {&SystemState::H1, 3}}, kCommandLine},
    {"a key the cycle ignores keeps them", "GF14 2\rJ.M L", G5RV,
     {{&SystemState::FREQ, 14}, {&SystemState::LX, 2}}, kCommandLine},
    {"the entry sequence, then a prompt key",
     "E1 50 1 .66 1 10 450 1 .9 20 10 1.6 100 14 33\rL", TOPBAND,
     {{&SystemState::L3, 1}, {&SystemState::ZO3, 50}, {&SystemState::D3, 1},
      {&SystemState::V3, 0.66}, {&SystemState::ZR, 1}, {&SystemState::L2, 10},
      {&SystemState::ZO2, 450}, {&SystemState::D2, 1}, {&SystemState::V2, 0.9},
      {&SystemState::LX, 33}, {&SystemState::H1, 10}, {&SystemState::D1, 1.6},
      {&SystemState::GRND, 100}, {&SystemState::FREQ, 14}},
     kCommandLine},
    // Any other key that acts drops them first.
    {"a sweep key drops them", "GF14 2 3\r2L", G5RV, {{&SystemState::FREQ, 14 * 1.0001}},
     kLengthPrompt},
    {"a preset drops them", "GF14 2\rGL", G5RV, {}, kLengthPrompt},
    {"the other preset", "GF14 2\rOL", TOPBAND, {}, kLengthPrompt},
    {"a store drops them", "GF14 2\r[L", G5RV, {{&SystemState::FREQ, 14}}, kLengthPrompt},
    {"a recall drops them", "GF14 2\r]L", TOPBAND, {}, kLengthPrompt},
    {"the introduction drops them", "GF14 2 3\rIE", G5RV, {{&SystemState::FREQ, 14}},
     prompt_of(&SystemState::L3)},
    {"a long paste, then the entry sequence", "GF" + repeated("14.2 ", 2000) + "\rIE", G5RV,
     {{&SystemState::FREQ, 14.2}}, prompt_of(&SystemState::L3)},
    // A re-asked prompt is shown whole, however many tokens failed.
    {"two bad tokens", "GPx y\r", G5RV, {}, prompt_of(&SystemState::ZO3)},
    {"four bad tokens", "GPx y z w\r", G5RV, {}, prompt_of(&SystemState::ZO3)},
    {"bad tokens, then a number", "GPx y z w\r60\r", G5RV, {{&SystemState::ZO3, 60}},
     kCommandLine},
    // An empty line leaves the prompt on view.
    {"Enter alone", "GF\r", G5RV, {}, kFrequencyPrompt},
    {"blanks and Enter", "GF   \r", G5RV, {}, kFrequencyPrompt},
    {"two empty lines", "GF\r\r", G5RV, {}, kFrequencyPrompt},
    // A character no number holds makes its token no number.
    {"middle dot", "GL7\xc2\xb7" "5\r", G5RV, {}, kLengthPrompt},
    {"Arabic decimal separator", "GL7\xd9\xab" "5\r", G5RV, {}, kLengthPrompt},
    {"one half", "GL1\xc2\xbd\r", G5RV, {}, kLengthPrompt},
    {"refused, then a number", "GL7\xc2\xb7" "5\r8\r", G5RV, {{&SystemState::LX, 8}},
     kCommandLine},
    // Too large for a double: the upper limit where there is one, else asked again.
    {"largest double at F", "GF1e308\r", G5RV, {{&SystemState::FREQ, 60}}, kCommandLine},
    {"past the largest at F", "GF1e309\r", G5RV, {{&SystemState::FREQ, 60}}, kCommandLine},
    {"past the largest, no upper limit", "GL1e309\r", G5RV, {}, kLengthPrompt},
    {"past the largest, negative", "GL-1e309\r", G5RV, {{&SystemState::LX, 0.5}},
     kCommandLine},
    {"300 digits, cut by the line", "GA" + std::string(300, '1') + "\r", G5RV, {},
     prompt_of(&SystemState::L3)},
    {"300 digits where a limit would take it", "GF" + std::string(300, '1') + "\r", G5RV, {},
     kFrequencyPrompt},
};

TEST(TypedAhead, KeyScripts) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Session p;
        p.run(c.keys);
        SystemState want;
        c.preset(want);
        for (const auto& [field, value] : c.changed) want.*field = value;
        for (const InputSpec& in : kInputs)
            EXPECT_EQ(p.s.*in.member, want.*in.member) << in.file_key;
        const std::string row = p.con.row_text(25);
        EXPECT_EQ(row.substr(0, c.row25.size()), c.row25);
        EXPECT_EQ(row.substr(c.row25.size()), std::string(80 - c.row25.size(), ' '));
        EXPECT_EQ(p.con.cursor_row(), 25);
        EXPECT_EQ(p.con.cursor_col(), int(c.row25.size()) + 1);
    }
}

}  // namespace
