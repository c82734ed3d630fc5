#include "entry/prompts.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "entry_fixture.h"
#include "screens/main_screen.h"
#include "state/presets.h"

namespace {

using Prompt = void (*)(SystemState&, Console&, NumberEntry&);
using Field = double SystemState::*;

struct PromptTexts {
    Field field;
    Prompt run;
    const char* guidance23;
    const char* guidance24;
    const char* prompt;
};

// The texts each prompt shows, as the screen layout gives them.
const PromptTexts kTexts[] = {
    {&SystemState::L3, ENTERCOAXLENGTH,
     " If no line, enter zero.  But program still requires sensible line details.",
     " 1 foot =  0.305 metres.   1 metre = 3.28 feet = 39.4 inches.",
     " Enter length of coaxial line, metres ....  "},
    {&SystemState::ZO3, ENTERCOAXZO,
     "",
     " Enter a sensible value for Zo, 50 or 75 ohms, even when line length is zero.",
     " Enter nominal HF impedance of coaxial line, Zo, ohms ....  "},
    {&SystemState::D3, ENTERCOAXDIA,
     " 0.02\"=.51 mm   0.03\"=.76   0.04\"=1.02   0.05\"=1.27   0.06\"=1.52,   0.08\"=2.03",
     " #24 AWG=.51 mm   #22=.65   #20=.83   #18=1.04   #16=1.31   #14=1.65   #12=2.07",
     " Enter coaxial inner conductor diameter, millimetres ....  "},
    {&SystemState::V3, ENTERCOAXVF,
     " VF is velocity relative to light.       Spaced polythene disks VF=.93",
     " Solid polythene VF=.665    Foamed polythene VF=.78-.89    Solid PTFE VF=.69",
     " Enter coaxial line velocity factor, VF ....  "},
    {&SystemState::ZR, ENTERZRATIO,
     " Add length of balun winding either to coax line or twinline length.",
     " If a choke balun or no balun, enter 1. Otherwise enter 4 or 9.",
     " Enter balun impedance step-up ratio from coax to twinline  ....  "},
    {&SystemState::L2, ENTERTWINLINELENGTH,
     " If no balanced line enter 0.  But program still needs sensible line data.",
     " 1 foot =  0.305 metres.  1 metre = 3.281 feet. ",
     " Enter length of balanced-twin feedline, metres .... "},
    {&SystemState::ZO2, ENTERTWINLINEZO,
     " Circular or oval insulation = 75 ohms    Figure-of-8 insulation = 140 ohms",
     " TV ribbon = 300 ohms  Ladder/window = 400-450 ohms  Open-wire = 450-600 ohms",
     " Enter HF impedance of balanced-twin feedline, Zo, ohms ....  "},
    {&SystemState::D2, ENTERTWINLINEDIA,
     " .02 inches=.51 mm   .03\"=.76  .04\"=1.02  .05\"=1.27  .06\"=1.52,  .08\"=2.03",
     " #24 AWG=.51 mm   #22=.65   #20=.83   #18=1.04   #16=1.31   #14=1.65   #12=2.07",
     " Enter twin line wire diameter, millimetres ....  "},
    {&SystemState::V2, ENTERTWINLINEVF,
     " All Zo open wire = 0.99    450-ohm slotted = 0.95     300-ohm slotted = 0.85",
     " 75-ohm oval = 0.62    140-ohm figure-of-8 = 0.68    300-ohm TV ribbon = 0.85",
     " Enter velocity factor of balanced twin feeder, VF ....  "},
    {&SystemState::LX, ENTERDIPOLELENGTH,
     " Enter actual length.  The program allows for end effect and height.",
     " 1 foot =  0.305 metres.   1 metre = 3.28 feet.",
     " Enter end-to-end length of dipole, metres ....   "},
    {&SystemState::H1, ENTERDIPOLEHEIGHT,
     " Average height also applies to sloping or inverted-V dipoles.",
     " 1 foot =  0.305 metres.  1 metre = 3.28 feet.",
     " Enter average height of dipole above ground, metres ....   "},
    {&SystemState::D1, ENTERDIPOLEDIA,
     " .03\"=.76   .04\"=1.02   .05\"=1.27   .06\"=1.52,   .08\"=2.03   .1=2.54 mm\"",
     " #22 AWG=.65   #20=.83   #18=1.04   #16=1.31   #14=1.65   #12=2.07  #10=2.61",
     " Enter diameter of antenna conductor, milli-metres ....  "},
    {&SystemState::GRND, ENTERGROUND,
     " Moist, fertile agricultural loam = 30   Pastoral, clay, damp gardens = 120",
     " Sandy, gritty, drier, weeds = 500    Arid, rocky, sparse vegetation = 2000",
     " Enter soil resistivity at transmitting site, ohm-metres ....  "},
    {&SystemState::FREQ, ENTERFREQUENCY,
     "",
     " Lowest frequency accepted is 1 MHz, highest is 60 MHz.",
     " Enter operating frequency, mega-Hertz ....  "},
};

const PromptTexts& texts_of(Field field) {
    for (const PromptTexts& p : kTexts)
        if (p.field == field) return p;
    throw std::logic_error("no prompt texts for this input");
}

/// Screen column and row of the first character of an input's value cell.
struct CellAt {
    Field field;
    int col, row;
};
const CellAt kCells[] = {
    {&SystemState::L3, 18, 2},   {&SystemState::ZO3, 18, 3}, {&SystemState::D3, 18, 4},
    {&SystemState::V3, 18, 5},   {&SystemState::ZR, 18, 6},  {&SystemState::L2, 45, 2},
    {&SystemState::ZO2, 45, 3},  {&SystemState::D2, 45, 4},  {&SystemState::V2, 45, 5},
    {&SystemState::LX, 72, 2},   {&SystemState::H1, 72, 3},  {&SystemState::D1, 72, 4},
    {&SystemState::GRND, 72, 5}, {&SystemState::FREQ, 72, 6},
};

const CellAt& cell_of(Field field) {
    for (const CellAt& at : kCells)
        if (at.field == field) return at;
    throw std::logic_error("no panel cell for this input");
}
std::string cell_text(const Console& con, Field field) {
    const CellAt& at = cell_of(field);
    return con.row_text(at.row).substr(std::size_t(at.col - 1), 8);
}
std::string cell_bg(const Console& con, Field field) {
    const CellAt& at = cell_of(field);
    return con.bg_row(at.row).substr(std::size_t(at.col - 1), 8);
}

class PromptTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        draw_main_screen(con);
    }
};

TEST_F(PromptTest, GuidanceAndPromptRowsWithColours) {
    for (const PromptTexts& p : kTexts) {
        SCOPED_TRACE(p.prompt);
        const std::size_t waiting = look_here();
        type("1\n");
        ASSERT_NO_THROW(p.run(s, con, entry));
        const Console& screen = seen.at(waiting);
        EXPECT_EQ(screen.row_text(23), full_row(p.guidance23));
        EXPECT_EQ(screen.row_text(24), full_row(p.guidance24));
        EXPECT_EQ(screen.row_text(25), full_row(p.prompt));
        for (int r : {23, 24}) {
            EXPECT_EQ(screen.fg_row(r), std::string(80, '1'));
            EXPECT_EQ(screen.bg_row(r), std::string(80, '7'));
        }
        EXPECT_EQ(screen.fg_row(25), std::string(80, 'F'));
        EXPECT_EQ(screen.bg_row(25), std::string(80, '4'));
        EXPECT_EQ(screen.cursor_row(), 25);
        EXPECT_EQ(screen.cursor_col(), int(std::string(p.prompt).size()) + 1);
    }
}

struct LimitCase {
    Field input;  ///< picks the prompt
    const char* typed;
    double stored;
    const char* cell;  ///< the panel cell afterwards
};

const LimitCase kLimits[] = {
    {&SystemState::L3, "0", 0.0001, "   0.000"},
    {&SystemState::L3, "-5", 0.0001, "   0.000"},
    {&SystemState::L3, "0.0001", 0.0001, "   0.000"},
    {&SystemState::L3, "10.62", 10.62, "  10.620"},
    {&SystemState::ZO3, "-75", 20, "    20.0"},
    {&SystemState::ZO3, "19.99", 20, "    20.0"},
    {&SystemState::D3, "0.05", 0.1, "    0.10"},
    {&SystemState::V3, "1.05", 1, "   1.000"},
    {&SystemState::V3, ".665", 0.665, "   0.665"},
    {&SystemState::V3, "-1", 0.2, "   0.200"},
    {&SystemState::ZR, "0.25", 1, "     1.0"},
    {&SystemState::ZR, "1", 1, "     1.0"},
    {&SystemState::ZR, "4", 4, "     4.0"},
    {&SystemState::ZR, "9", 9, "     9.0"},
    {&SystemState::ZR, "-4", 1, "     1.0"},
    {&SystemState::L2, "0", 0.0001, "   0.000"},
    {&SystemState::ZO2, "39", 40, "    40.0"},
    {&SystemState::D2, "-1", 0.1, "    0.10"},
    {&SystemState::V2, "0.1", 0.2, "   0.200"},
    {&SystemState::V2, "1", 1, "   1.000"},
    {&SystemState::LX, "0.2", 0.5, "   0.500"},
    {&SystemState::LX, "-31", 0.5, "   0.500"},
    {&SystemState::H1, "1500", 1000, "  1000.0"},
    {&SystemState::H1, "1000", 1000, "  1000.0"},
    {&SystemState::H1, "-2", 0.1, "     0.1"},
    {&SystemState::D1, "0", 0.1, "    0.10"},
    {&SystemState::GRND, "0.1", 0.22, "     0.2"},
    {&SystemState::GRND, "25000", 20000, " 20000.0"},
    {&SystemState::GRND, "-120", 0.22, "     0.2"},
    {&SystemState::FREQ, "60.5", 60, "  60.000"},
    {&SystemState::FREQ, "60", 60, "  60.000"},
    {&SystemState::FREQ, "0.9", 1, "   1.000"},
    {&SystemState::FREQ, "1e1", 10, "  10.000"},
    {&SystemState::FREQ, "-14", 1, "   1.000"},
    {&SystemState::FREQ, "1e-999", 1, "   1.000"},
};

TEST_F(PromptTest, LimitsReplaceOutOfRangeValuesInStateAndCell) {
    for (const LimitCase& c : kLimits) {
        const PromptTexts& p = texts_of(c.input);
        SCOPED_TRACE(std::string(p.prompt) + c.typed);
        type(std::string(c.typed) + "\n");
        ASSERT_NO_THROW(p.run(s, con, entry));
        EXPECT_EQ(s.*c.input, c.stored);
        EXPECT_EQ(cell_text(con, c.input), c.cell);
        EXPECT_EQ(cell_bg(con, c.input), "77777777");
        EXPECT_EQ(con.row_text(25), full_row(""));  // the typed text is gone
    }
}

TEST_F(PromptTest, FailedReadRewritesPromptOnTheBlankRowWithoutMessage) {
    const PromptTexts& frequency = texts_of(&SystemState::FREQ);
    const std::string prompt = frequency.prompt;
    type("abc\n");
    const std::size_t after_word = look_here();
    type("1,5 5a\n");
    const std::size_t after_two = look_here();
    type("14\n");
    ASSERT_NO_THROW(ENTERFREQUENCY(s, con, entry));
    EXPECT_EQ(s.FREQ, 14);
    EXPECT_EQ(cell_text(con, &SystemState::FREQ), "  14.000");

    const Console& once = seen.at(after_word);
    EXPECT_EQ(once.row_text(25), full_row(prompt));
    EXPECT_EQ(once.cursor_col(), int(prompt.size()) + 1);
    // Two failures on one line: the prompt is shown whole once more, from column 1.
    const Console& twice = seen.at(after_two);
    EXPECT_EQ(twice.row_text(25), full_row(prompt));
    EXPECT_EQ(twice.cursor_col(), int(prompt.size()) + 1);
    for (const Console* screen : {&once, &twice}) {
        EXPECT_EQ(screen->row_text(23), full_row(""));
        EXPECT_EQ(screen->row_text(24), full_row(frequency.guidance24));
        EXPECT_EQ(screen->bg_row(24), std::string(80, '7'));
        EXPECT_EQ(cell_text(*screen, &SystemState::FREQ), "        ");
    }
}

TEST_F(PromptTest, RestOfALineAnswersTheNextPromptWithoutWaiting) {
    type("10 75\n");
    ASSERT_NO_THROW(ENTERCOAXLENGTH(s, con, entry));
    const std::size_t keys_after_first = keys.reads();
    ASSERT_NO_THROW(ENTERCOAXZO(s, con, entry));
    EXPECT_EQ(keys.reads(), keys_after_first);
    EXPECT_EQ(s.L3, 10);
    EXPECT_EQ(s.ZO3, 75);
    EXPECT_EQ(cell_text(con, &SystemState::ZO3), "    75.0");
    // The coaxial Zo prompt opened row 23 too, clearing the length's guidance line.
    EXPECT_EQ(con.row_text(23), full_row(""));
    EXPECT_EQ(con.bg_row(23), std::string(80, '7'));
    EXPECT_EQ(con.row_text(24), full_row(texts_of(&SystemState::ZO3).guidance24));
    EXPECT_EQ(con.row_text(25), full_row(texts_of(&SystemState::ZO3).prompt));
}

TEST_F(PromptTest, FrequencyTakesFirstNumberAndLeavesTheRestPending) {
    type("14 2\n");
    ASSERT_NO_THROW(ENTERFREQUENCY(s, con, entry));
    EXPECT_EQ(s.FREQ, 14);
    EXPECT_EQ(entry.pending(), "2");
}

TEST_F(PromptTest, OneLongLineAnswersTheWholeEntrySequence) {
    const std::string line =
        "  10.62   75    0.7    0.665      1     10.389     450     1.3    0.98"
        "     31.401     10      1.63      120          14.15       ";
    ASSERT_GE(line.size(), 127u);
    type(line + "\r");
    ASSERT_NO_THROW(enter_all(s, con, entry));
    EXPECT_EQ(keys.reads(), line.size() + 1);
    EXPECT_EQ(entry.pending(), "");
    SystemState preset;
    G5RV(preset);
    for (const InputSpec& in : kInputs)
        EXPECT_EQ(s.*in.member, preset.*in.member) << in.file_key;
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(con.bg_row(r).substr(0, 26), std::string(26, '7'));
}

TEST_F(PromptTest, EntrySequenceFillsEachCellAsItsPromptCompletes) {
    // The prompts in the order the sequence asks them, each answer and its cell after.
    const struct {
        Field field;
        const char* typed;
        const char* cell;
    } steps[] = {
        {&SystemState::L3, "10.62", "  10.620"},  {&SystemState::ZO3, "75", "    75.0"},
        {&SystemState::D3, "0.7", "    0.70"},    {&SystemState::V3, "0.665", "   0.665"},
        {&SystemState::ZR, "1", "     1.0"},      {&SystemState::L2, "10.389", "  10.389"},
        {&SystemState::ZO2, "450", "   450.0"},   {&SystemState::D2, "1.3", "    1.30"},
        {&SystemState::V2, "0.98", "   0.980"},   {&SystemState::LX, "31.401", "  31.401"},
        {&SystemState::H1, "10", "    10.0"},     {&SystemState::D1, "1.63", "    1.63"},
        {&SystemState::GRND, "120", "   120.0"},  {&SystemState::FREQ, "14.15", "  14.150"},
    };
    std::vector<std::size_t> waits;
    for (const auto& step : steps) {
        waits.push_back(look_here());
        type(std::string(step.typed) + "\n");
    }
    ASSERT_NO_THROW(enter_all(s, con, entry));
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        const PromptTexts& p = texts_of(steps[k].field);
        SCOPED_TRACE(p.prompt);
        const Console& screen = seen.at(waits[k]);
        EXPECT_EQ(screen.row_text(25), full_row(p.prompt));
        for (std::size_t j = 0; j < std::size(steps); ++j) {
            const Field cell = steps[j].field;
            const char* want = j < k ? steps[j].cell : "        ";
            EXPECT_EQ(cell_text(screen, cell), want) << steps[j].typed;
            EXPECT_EQ(cell_bg(screen, cell), "77777777") << steps[j].typed;
        }
    }
    for (const auto& step : steps) EXPECT_EQ(cell_text(con, step.field), step.cell) << step.typed;
}

}  // namespace
