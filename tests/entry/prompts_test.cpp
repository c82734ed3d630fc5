#include "entry/prompts.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "entry/presets.h"
#include "entry_fixture.h"
#include "screens/main_screen.h"

namespace {

using Prompt = void (*)(SystemState&, Console&, NumberEntry&);

struct PromptTexts {
    Prompt run;
    const char* guidance23;
    const char* guidance24;
    const char* prompt;
};

// Canonical order, so entry i is the prompt of input i.
const PromptTexts kTexts[] = {
    {ENTERCOAXLENGTH,
     " If no line, enter zero.  But program still requires sensible line details.",
     " 1 foot =  0.305 metres.   1 metre = 3.28 feet = 39.4 inches.",
     " Enter length of coaxial line, metres ....  "},
    {ENTERCOAXZO,
     "",
     " Enter a sensible value for Zo, 50 or 75 ohms, even when line length is zero.",
     " Enter nominal HF impedance of coaxial line, Zo, ohms ....  "},
    {ENTERCOAXDIA,
     " 0.02\"=.51 mm   0.03\"=.76   0.04\"=1.02   0.05\"=1.27   0.06\"=1.52,   0.08\"=2.03",
     " #24 AWG=.51 mm   #22=.65   #20=.83   #18=1.04   #16=1.31   #14=1.65   #12=2.07",
     " Enter coaxial inner conductor diameter, millimetres ....  "},
    {ENTERCOAXVF,
     " VF is velocity relative to light.       Spaced polythene disks VF=.93",
     " Solid polythene VF=.665    Foamed polythene VF=.78-.89    Solid PTFE VF=.69",
     " Enter coaxial line velocity factor, VF ....  "},
    {ENTERZRATIO,
     " Add length of balun winding either to coax line or twinline length.",
     " If a choke balun or no balun, enter 1. Otherwise enter 4 or 9.",
     " Enter balun impedance step-up ratio from coax to twinline  ....  "},
    {ENTERTWINLINELENGTH,
     " If no balanced line enter 0.  But program still needs sensible line data.",
     " 1 foot =  0.305 metres.  1 metre = 3.281 feet. ",
     " Enter length of balanced-twin feedline, metres .... "},
    {ENTERTWINLINEZO,
     " Circular or oval insulation = 75 ohms    Figure-of-8 insulation = 140 ohms",
     " TV ribbon = 300 ohms  Ladder/window = 400-450 ohms  Open-wire = 450-600 ohms",
     " Enter HF impedance of balanced-twin feedline, Zo, ohms ....  "},
    {ENTERTWINLINEDIA,
     " .02 inches=.51 mm   .03\"=.76  .04\"=1.02  .05\"=1.27  .06\"=1.52,  .08\"=2.03",
     " #24 AWG=.51 mm   #22=.65   #20=.83   #18=1.04   #16=1.31   #14=1.65   #12=2.07",
     " Enter twin line wire diameter, millimetres ....  "},
    {ENTERTWINLINEVF,
     " All Zo open wire = 0.99    450-ohm slotted = 0.95     300-ohm slotted = 0.85",
     " 75-ohm oval = 0.62    140-ohm figure-of-8 = 0.68    300-ohm TV ribbon = 0.85",
     " Enter velocity factor of balanced twin feeder, VF ....  "},
    {ENTERDIPOLELENGTH,
     " Enter actual length.  The program allows for end effect and height.",
     " 1 foot =  0.305 metres.   1 metre = 3.28 feet.",
     " Enter end-to-end length of dipole, metres ....   "},
    {ENTERDIPOLEHEIGHT,
     " Average height also applies to sloping or inverted-V dipoles.",
     " 1 foot =  0.305 metres.  1 metre = 3.28 feet.",
     " Enter average height of dipole above ground, metres ....   "},
    {ENTERDIPOLEDIA,
     " .03\"=.76   .04\"=1.02   .05\"=1.27   .06\"=1.52,   .08\"=2.03   .1=2.54 mm\"",
     " #22 AWG=.65   #20=.83   #18=1.04   #16=1.31   #14=1.65   #12=2.07  #10=2.61",
     " Enter diameter of antenna conductor, milli-metres ....  "},
    {ENTERGROUND,
     " Moist, fertile agricultural loam = 30   Pastoral, clay, damp gardens = 120",
     " Sandy, gritty, drier, weeds = 500    Arid, rocky, sparse vegetation = 2000",
     " Enter soil resistivity at transmitting site, ohm-metres ....  "},
    {ENTERFREQUENCY,
     "",
     " Lowest frequency accepted is 1 MHz, highest is 60 MHz.",
     " Enter operating frequency, mega-Hertz ....  "},
};

/// Screen column and row of the first character of input i's value cell.
struct CellAt {
    int col, row;
};
const CellAt kCells[] = {{18, 2}, {18, 3}, {18, 4}, {18, 5}, {18, 6}, {45, 2}, {45, 3},
                         {45, 4}, {45, 5}, {72, 2}, {72, 3}, {72, 4}, {72, 5}, {72, 6}};

std::string cell_text(const Console& con, int input) {
    const CellAt at = kCells[input];
    return con.row_text(at.row).substr(std::size_t(at.col - 1), 8);
}
std::string cell_bg(const Console& con, int input) {
    const CellAt at = kCells[input];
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
    for (int i = 0; i < 14; ++i) {
        const PromptTexts& p = kTexts[i];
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
    int input;  ///< canonical index, which picks the prompt
    const char* typed;
    double stored;
    const char* cell;  ///< the panel cell afterwards
};

const LimitCase kLimits[] = {
    {0, "0", 0.0001, "   0.000"},      {0, "-5", 0.0001, "   0.000"},
    {0, "0.0001", 0.0001, "   0.000"}, {0, "10.62", 10.62, "  10.620"},
    {1, "-75", 20, "    20.0"},        {1, "19.99", 20, "    20.0"},
    {2, "0.05", 0.1, "    0.10"},      {3, "1.05", 1, "   1.000"},
    {3, ".665", 0.665, "   0.665"},    {3, "-1", 0.2, "   0.200"},
    {4, "0.25", 1, "     1.0"},        {4, "1", 1, "     1.0"},
    {4, "4", 4, "     4.0"},           {4, "9", 9, "     9.0"},
    {4, "-4", 1, "     1.0"},          {5, "0", 0.0001, "   0.000"},
    {6, "39", 40, "    40.0"},         {7, "-1", 0.1, "    0.10"},
    {8, "0.1", 0.2, "   0.200"},       {8, "1", 1, "   1.000"},
    {9, "0.2", 0.5, "   0.500"},       {9, "-31", 0.5, "   0.500"},
    {10, "1500", 1000, "  1000.0"},    {10, "1000", 1000, "  1000.0"},
    {10, "-2", 0.1, "     0.1"},       {11, "0", 0.1, "    0.10"},
    {12, "0.1", 0.22, "     0.2"},     {12, "25000", 20000, " 20000.0"},
    {12, "-120", 0.22, "     0.2"},    {13, "60.5", 60, "  60.000"},
    {13, "60", 60, "  60.000"},        {13, "0.9", 1, "   1.000"},
    {13, "1e1", 10, "  10.000"},       {13, "-14", 1, "   1.000"},
    {13, "1e-999", 1, "   1.000"},
};

TEST_F(PromptTest, LimitsReplaceOutOfRangeValuesInStateAndCell) {
    for (const LimitCase& c : kLimits) {
        SCOPED_TRACE(std::string(kTexts[c.input].prompt) + c.typed);
        type(std::string(c.typed) + "\n");
        ASSERT_NO_THROW(kTexts[c.input].run(s, con, entry));
        EXPECT_EQ(s.*kInputOrder[std::size_t(c.input)], c.stored);
        EXPECT_EQ(cell_text(con, c.input), c.cell);
        EXPECT_EQ(cell_bg(con, c.input), "77777777");
        EXPECT_EQ(con.row_text(25), full_row(""));  // the typed text is gone
    }
}

TEST_F(PromptTest, FailedReadRewritesPromptOnTheBlankRowWithoutMessage) {
    const std::string prompt = kTexts[13].prompt;
    type("abc\n");
    const std::size_t after_word = look_here();
    type("1,5 5a\n");
    const std::size_t after_two = look_here();
    type("14\n");
    ASSERT_NO_THROW(ENTERFREQUENCY(s, con, entry));
    EXPECT_EQ(s.FREQ, 14);
    EXPECT_EQ(cell_text(con, 13), "  14.000");

    const Console& once = seen.at(after_word);
    EXPECT_EQ(once.row_text(25), full_row(prompt));
    EXPECT_EQ(once.cursor_col(), int(prompt.size()) + 1);
    // Two failures on one line: the prompt is shown whole once more, from column 1.
    const Console& twice = seen.at(after_two);
    EXPECT_EQ(twice.row_text(25), full_row(prompt));
    EXPECT_EQ(twice.cursor_col(), int(prompt.size()) + 1);
    for (const Console* screen : {&once, &twice}) {
        EXPECT_EQ(screen->row_text(23), full_row(""));
        EXPECT_EQ(screen->row_text(24), full_row(kTexts[13].guidance24));
        EXPECT_EQ(screen->bg_row(24), std::string(80, '7'));
        EXPECT_EQ(cell_text(*screen, 13), "        ");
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
    EXPECT_EQ(cell_text(con, 1), "    75.0");
    // The coaxial Zo prompt opened row 23 too, clearing the length's guidance line.
    EXPECT_EQ(con.row_text(23), full_row(""));
    EXPECT_EQ(con.bg_row(23), std::string(80, '7'));
    EXPECT_EQ(con.row_text(24), full_row(kTexts[1].guidance24));
    EXPECT_EQ(con.row_text(25), full_row(kTexts[1].prompt));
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
    for (std::size_t i = 0; i < kInputOrder.size(); ++i)
        EXPECT_EQ(s.*kInputOrder[i], preset.*kInputOrder[i]) << "input " << i;
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(con.bg_row(r).substr(0, 26), std::string(26, '7'));
}

TEST_F(PromptTest, EntrySequenceFillsEachCellAsItsPromptCompletes) {
    const char* typed[] = {"10.62", "75",     "0.7", "0.665", "1",   "10.389", "450",
                           "1.3",   "0.98",   "31.401", "10", "1.63", "120",   "14.15"};
    const char* cells[] = {"  10.620", "    75.0", "    0.70", "   0.665", "     1.0",
                           "  10.389", "   450.0", "    1.30", "   0.980", "  31.401",
                           "    10.0", "    1.63", "   120.0", "  14.150"};
    std::vector<std::size_t> waits;
    for (const char* value : typed) {
        waits.push_back(look_here());
        type(std::string(value) + "\n");
    }
    ASSERT_NO_THROW(enter_all(s, con, entry));
    for (int k = 0; k < 14; ++k) {
        SCOPED_TRACE(kTexts[k].prompt);
        const Console& screen = seen.at(waits[std::size_t(k)]);
        EXPECT_EQ(screen.row_text(25), full_row(kTexts[k].prompt));
        for (int j = 0; j < 14; ++j) {
            EXPECT_EQ(cell_text(screen, j), j < k ? cells[j] : "        ") << "cell " << j;
            EXPECT_EQ(cell_bg(screen, j), "77777777") << "cell " << j;
        }
    }
    for (int j = 0; j < 14; ++j) EXPECT_EQ(cell_text(con, j), cells[j]) << "cell " << j;
}

}  // namespace
