// E on the introduction asks for all fourteen inputs in canonical order, on freshly
// drawn panels whose cells fill one by one; then the command cycle computes them.

#include <gtest/gtest.h>

#include <array>

#include "tests/app/session.h"

namespace {

struct Step {
    const char* prompt;  ///< row 25 while the prompt waits
    const char* typed;
    int col, row;        ///< the input's panel cell
    const char* shown;   ///< what the cell shows once the prompt is answered
};

// The G5RV installation typed in by hand.
const std::array<Step, 14> kSteps{{
    {" Enter length of coaxial line, metres ....  ", "10.62", 18, 2, "  10.620"},
    {" Enter nominal HF impedance of coaxial line, Zo, ohms ....  ", "75", 18, 3, "    75.0"},
    {" Enter coaxial inner conductor diameter, millimetres ....  ", ".7", 18, 4, "    0.70"},
    {" Enter coaxial line velocity factor, VF ....  ", ".665", 18, 5, "   0.665"},
    {" Enter balun impedance step-up ratio from coax to twinline  ....  ", "1", 18, 6,
     "     1.0"},
    {" Enter length of balanced-twin feedline, metres .... ", "10.389", 45, 2, "  10.389"},
    {" Enter HF impedance of balanced-twin feedline, Zo, ohms ....  ", "450", 45, 3,
     "   450.0"},
    {" Enter twin line wire diameter, millimetres ....  ", "1.3", 45, 4, "    1.30"},
    {" Enter velocity factor of balanced twin feeder, VF ....  ", ".98", 45, 5, "   0.980"},
    {" Enter end-to-end length of dipole, metres ....   ", "31.401", 72, 2, "  31.401"},
    {" Enter average height of dipole above ground, metres ....   ", "10", 72, 3, "    10.0"},
    {" Enter diameter of antenna conductor, milli-metres ....  ", "1.63", 72, 4, "    1.63"},
    {" Enter soil resistivity at transmitting site, ohm-metres ....  ", "120", 72, 5,
     "   120.0"},
    {" Enter operating frequency, mega-Hertz ....  ", "14.15", 72, 6, "  14.150"},
}};

std::string cell(const Console& con, const Step& step) {
    return con.row_text(step.row).substr(std::size_t(step.col - 1), 8);
}

TEST(EntrySequence, FourteenPromptsInOrderEachCellFillingAsItsPromptCompletes) {
    std::string script = "E";
    std::vector<std::size_t> first_key;  // index of each step's first typed key
    for (const Step& step : kSteps) {
        first_key.push_back(script.size());
        script += std::string(step.typed) + "\r";
    }
    Session p;
    std::size_t checked = 0;
    p.run(script, [&](const Console& con, std::size_t key) {
        for (std::size_t i = 0; i < kSteps.size(); ++i) {
            if (key != first_key[i]) continue;
            const std::string prompt = kSteps[i].prompt;
            EXPECT_EQ(con.row_text(25).substr(0, prompt.size()), prompt) << "step " << i;
            for (std::size_t j = 0; j < kSteps.size(); ++j)
                EXPECT_EQ(cell(con, kSteps[j]), j < i ? kSteps[j].shown : "        ")
                    << "step " << i << ", cell " << j;
            ++checked;
        }
    });
    EXPECT_EQ(checked, kSteps.size());
    for (const Step& step : kSteps) EXPECT_EQ(cell(p.con, step), step.shown);
    // The installation typed in is the G5RV preset, and the results say so.
    EXPECT_EQ(p.con.row_text(11).substr(29, 33), "       52.4      110.4      108.0");
    EXPECT_EQ(p.con.row_text(25).substr(0, 25), " Hit A..Z to change data.");
}

TEST(EntrySequence, AllFourteenValuesOnOneLineAnswerTheWholeSequence) {
    std::string line;
    for (const Step& step : kSteps) line += std::string(step.typed) + " ";
    line += "  ";
    while (line.size() < 127) line += ' ';
    Session p;
    p.run("E" + line + "\r");
    for (const Step& step : kSteps) EXPECT_EQ(cell(p.con, step), step.shown);
    EXPECT_EQ(p.s.FREQ, 14.15);
}

TEST(EntrySequence, StoreChangeByPromptsRecallGivesBackEveryInput) {
    Session reference;
    reference.run("G");
    Session p;
    p.run("G[A3\rP50\rC1\rD.8\rB4\rE7\rN300\rK2\rV.9\rL20\rH5\rW2\rS30\rF7\r]");
    EXPECT_EQ(p.inputs(), reference.inputs());
}

}  // namespace
