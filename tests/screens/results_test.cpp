#include "screens/results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "screens/windows.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A hand-filled state whose values show as the 160-metre table.
SystemState topband_like() {
    SystemState s;
    s.WAV3 = 0.0095, s.WAV2 = 0.099, s.WAV4 = 0.26075;
    s.RIN3 = 412.49, s.RIN2 = 95.9, s.RIN1 = 45.3;
    s.XIN3 = 886.78, s.XIN2 = 459.8, s.XIN1 = 83.3;
    s.SWR3 = 53.3, s.SWR2 = 10.4, s.DB30M3 = 0.52, s.DB30M2 = 0.07;
    s.E3 = 99.9, s.E2 = 94.4, s.E1 = 72.66, s.DB3 = 0.01, s.DB2 = 0.25, s.DB1 = 1.39;
    s.XS = 336.82, s.XP = -260.96, s.E4 = 96.94, s.SIDE = TunerOutcome::shunt_at_antenna;
    s.OMEGA = 6.283185307 * 1.9, s.DBTOT = 1.8;
    return s;
}

struct ResultsTest : ::testing::Test {
    Console con;
    SystemState s = topband_like();
    void SetUp() override { OUTPUTDATAWINDOW(con); }
    void draw() { WRITERESULTS(s, con); }
    /// Text of window row `row` (screen row row + 6), columns first..last.
    std::string cols(int row, int first, int last) const {
        return con.row_text(row + 6).substr(std::size_t(first - 1), std::size_t(last - first + 1));
    }
    std::string fg(int row, int first, int last) const {
        return con.fg_row(row + 6).substr(std::size_t(first - 1), std::size_t(last - first + 1));
    }
    std::string bg(int row, int first, int last) const {
        return con.bg_row(row + 6).substr(std::size_t(first - 1), std::size_t(last - first + 1));
    }
};

std::string padded(std::string text) {
    text.resize(80, ' ');
    return text;
}

TEST_F(ResultsTest, LabelsAreDrawnOnRowsEightToTwenty) {
    EXPECT_EQ(con.row_text(8), padded("                                CoaxLine   TwinLine    Dipole"));
    EXPECT_EQ(con.row_text(12), padded("              Input Reactance                                   ohms "));
    EXPECT_EQ(con.row_text(14), padded("             Line attenuation                        dB/100 feet or dB/30m"));
    EXPECT_EQ(con.row_text(20), padded(" L-match efficiency        percent                 Equivalent to       S-units"));
    for (int row : {7, 17, 21, 22}) EXPECT_EQ(con.row_text(row), padded("")) << row;
    for (int row = 7; row <= 22; ++row) {
        EXPECT_EQ(con.fg_row(row), std::string(80, '7')) << row;
        EXPECT_EQ(con.bg_row(row), std::string(80, '0')) << row;
    }
    EXPECT_EQ(con.cursor_row(), 21);
    EXPECT_EQ(con.cursor_col(), 1);
}

TEST_F(ResultsTest, ValuesStandInTheirColumns) {
    draw();
    EXPECT_EQ(cols(4, 30, 62), "     0.0095     0.0990     0.5215");  // dipole shown doubled
    EXPECT_EQ(cols(5, 30, 68), "      412.5       95.9       45.3  ohms");
    EXPECT_EQ(cols(6, 30, 62), "      886.8      459.8       83.3");
    EXPECT_EQ(cols(7, 30, 62), "       53.3       10.4           ");
    EXPECT_EQ(cols(8, 30, 74), "       0.52       0.07  dB/100 feet or dB/30m");
    EXPECT_EQ(cols(9, 30, 62), "       99.9       94.4       72.7");
    EXPECT_EQ(cols(10, 30, 72), "       0.01       0.25       1.39  decibels");
    EXPECT_EQ(cols(12, 1, 80), "  L-match, series X  28.21 uH                 Overall efficiency  66.4 percent  ");
    EXPECT_EQ(cols(13, 1, 80), "   L-match, shunt X    321 pF  Antenna end          Overall loss   1.8 decibels ");
    EXPECT_EQ(cols(14, 1, 80), " L-match efficiency   96.9 percent                 Equivalent to   0.3 S-units  ");
    EXPECT_EQ(con.win_top(), 7);
    EXPECT_EQ(con.text_colour(), 14);
    EXPECT_EQ(con.background(), 0);
}

// The tuner's outcome is a value; the screen alone writes it, 13 magenta cells after the
// shunt element, and a shorter text must not leave the longer one's tail behind.
TEST_F(ResultsTest, EachTunerOutcomeShowsItsSideText) {
    const struct {
        TunerOutcome outcome;
        const char* text;
    } rows[] = {{TunerOutcome::shunt_at_antenna, " Antenna end "},
                {TunerOutcome::shunt_at_transmitter, " Xmitter end "},
                {TunerOutcome::no_match, " No match    "}};
    for (const auto& row : rows) {
        s.SIDE = row.outcome;
        draw();
        EXPECT_EQ(side_text(row.outcome), row.text);
        EXPECT_EQ(cols(13, 31, 44), std::string(row.text) + " ") << row.text;
        EXPECT_EQ(bg(13, 31, 44), std::string(13, '5') + "0") << row.text;
    }
}

TEST_F(ResultsTest, SpecialCellsHaveExactColourExtents) {
    draw();
    // Green resistance and blue ratio cells, 32 to 40, yellow on black around them.
    EXPECT_EQ(bg(5, 29, 63), "000" + std::string(9, '2') + std::string(23, '0'));
    EXPECT_EQ(fg(5, 32, 41), std::string(9, 'F') + 'E');
    EXPECT_EQ(bg(7, 29, 52), "000" + std::string(9, '1') + std::string(12, '0'));
    EXPECT_EQ(fg(7, 32, 41), std::string(9, 'F') + 'E');
    // Inductive reactances red on light grey, black between them.
    const std::string cell9 = std::string(9, '7'), gap = "00";
    EXPECT_EQ(bg(6, 30, 63), gap + cell9 + gap + cell9 + gap + cell9 + "0");
    EXPECT_EQ(fg(6, 32, 62), std::string(9, '4') + "77" + std::string(9, '4') + "77" + std::string(9, '4'));
    // Column 30 black before the magenta end text in 31 to 43.
    EXPECT_EQ(bg(13, 29, 44), "00" + std::string(13, '5') + "0");
    EXPECT_EQ(fg(13, 30, 44), "E" + std::string(13, 'A') + "7");
    EXPECT_EQ(fg(12, 20, 29), std::string(10, 'E'));
}

TEST_F(ResultsTest, ReactanceColourFollowsItsSign) {
    const struct {
        double x;
        char text, background;
    } cases[] = {{0.0, 'B', '4'}, {-0.0, 'B', '4'}, {-0.1, 'B', '4'}, {1e-9, '4', '7'}, {kNaN, 'B', '4'}};
    for (const auto& c : cases) {
        s.XIN1 = s.XIN2 = s.XIN3 = c.x;
        draw();
        for (int first : {32, 43, 54}) {
            EXPECT_EQ(fg(6, first, first + 8), std::string(9, c.text)) << c.x << " at " << first;
            EXPECT_EQ(bg(6, first, first + 8), std::string(9, c.background)) << c.x << " at " << first;
        }
    }
    s.XIN3 = 0;
    draw();
    EXPECT_EQ(cols(6, 32, 40), "      0.0");
}

// However wide, a reactance stays in its nine coloured columns: the black between the
// cells and the unit label stay as they are.
TEST_F(ResultsTest, WideReactancesKeepToTheirCells) {
    s.XIN3 = -12345678.9, s.XIN2 = -1234567.8, s.XIN1 = 123456789012.3;
    draw();
    EXPECT_EQ(cols(6, 30, 68), "   -1.235E7   -1.235E6   1.235E11  ohms");
    EXPECT_EQ(bg(6, 30, 68), "00" + std::string(9, '4') + "00" + std::string(9, '4') + "00" +
                                 std::string(9, '7') + std::string(6, '0'));
}

TEST_F(ResultsTest, ComponentsShowAsMicrohenriesOrPicofarads) {
    s.OMEGA = 10;
    const struct {
        double reactance;
        const char* shown;
    } cases[] = {
        {0.0, "   0.00 uH"},     {-0.0, "   0.00 uH"},    {-1e-300, " 999999 pF"},  {1e12, " 1.00E4 uH"},
        {99999.9, " 1.00E4 uH"}, {-1000, "    100 pF"},   {-0.1, " 999999 pF"},    {kInf, " 1.00E4 uH"},
        {-kInf, "      0 pF"},   {kNaN, "    ***   "},   {12.345, "   1.23 uH"},   {-40, "   2500 pF"},
        // At a thousand microhenries the fixed form would touch the label's X.
        {9999.9, " 999.99 uH"},  {10000, " 1.00E3 uH"},   {12345.6, " 1.23E3 uH"},
    };
    for (const auto& c : cases) {
        s.XS = s.XP = c.reactance;
        draw();
        EXPECT_EQ(cols(12, 20, 29), c.shown) << c.reactance;
        EXPECT_EQ(cols(13, 20, 29), c.shown) << c.reactance;
    }
}

TEST_F(ResultsTest, SUnitsAndOverallEfficiency) {
    s.DBTOT = 6.021;
    s.E1 = s.E2 = s.E3 = s.E4 = 50;
    draw();
    EXPECT_EQ(cols(14, 65, 70), "   1.0");
    EXPECT_EQ(cols(13, 65, 70), "   6.0");
    EXPECT_EQ(cols(12, 65, 70), "   6.3");  // 6.25 percent, half away from zero
}

// A billion ohms takes the exponent form within its own green cell; its neighbours and
// the unit stay where they are.
TEST_F(ResultsTest, TooWideValueTakesTheExponentFormWithinItsField) {
    s.RIN3 = 1e9;
    draw();
    EXPECT_EQ(cols(5, 1, 80),
              padded("             Input Resistance   1.0000E9       95.9       45.3  ohms"));
    EXPECT_EQ(bg(5, 31, 44), "0" + std::string(9, '2') + "0000");
}

// The window is never cleared: a narrowed value and an overrun label must come back
// exactly as a fresh drawing shows them.
TEST_F(ResultsTest, WideThenNarrowReadsAsIfDrawnAfresh) {
    Console fresh;
    OUTPUTDATAWINDOW(fresh);
    WRITERESULTS(s, fresh);

    SystemState wide = s;
    wide.RIN3 = 1e9, wide.XIN1 = -1e14, wide.XIN3 = 1e12, wide.E3 = 1e20, wide.DB30M2 = 12345678;
    wide.E4 = 1e30, wide.DBTOT = 1e15, wide.SIDE = TunerOutcome::no_match;
    WRITERESULTS(wide, con);
    ASSERT_NE(con.row_text(11), fresh.row_text(11));
    draw();
    for (int row = 7; row <= 22; ++row) {
        EXPECT_EQ(con.row_text(row), fresh.row_text(row)) << row;
        EXPECT_EQ(con.fg_row(row), fresh.fg_row(row)) << row;
        EXPECT_EQ(con.bg_row(row), fresh.bg_row(row)) << row;
    }
}

// Nothing may run past column 80: it would wrap into the next row or scroll the window.
TEST_F(ResultsTest, HugeValuesStayWithinTheirRows) {
    for (double* v : {&s.WAV3, &s.WAV2, &s.WAV4, &s.RIN3, &s.RIN2, &s.RIN1, &s.XIN3, &s.XIN2, &s.XIN1,
                      &s.SWR3, &s.SWR2, &s.DB30M3, &s.DB30M2, &s.E3, &s.E2, &s.E1, &s.DB3, &s.DB2,
                      &s.DB1, &s.E4, &s.DBTOT})
        *v = -1.234e300;
    draw();
    EXPECT_EQ(con.row_text(8), padded("                                CoaxLine   TwinLine    Dipole"));
    for (int row : {7, 17, 21, 22}) EXPECT_EQ(con.row_text(row), padded("")) << row;
    EXPECT_EQ(cols(4, 1, 80), "            Electrical Length -1.234E300 -1.234E300 -2.468E300  wavelengths     ");
    EXPECT_EQ(cols(5, 1, 80), "             Input Resistance   -1.2E300 -1.234E300 -1.234E300  ohms            ");
    EXPECT_EQ(cols(6, 32, 62), " -1.2E300   -1.2E300   -1.2E300");
    EXPECT_EQ(cols(14, 1, 34), " L-match efficiency -1E300 percent");
    EXPECT_EQ(cols(14, 65, 70), "   ***");  // -2E299 would touch "Equivalent to"
}

TEST_F(ResultsTest, NonFiniteValuesKeepTheLabelsInPlace) {
    s.RIN2 = kNaN, s.E1 = kInf, s.DBTOT = -kInf;
    draw();
    EXPECT_EQ(cols(5, 30, 68), "      412.5        ***       45.3  ohms");
    EXPECT_EQ(cols(9, 52, 71), "        ***  percent");
    EXPECT_EQ(cols(12, 65, 70), "   ***");
    EXPECT_EQ(cols(13, 65, 80), "   *** decibels ");
}

}  // namespace
