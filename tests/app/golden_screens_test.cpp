// The main screen after each preset, as golden screens (text and both colours), and
// the values the worked examples give for each results row.

#include <gtest/gtest.h>

#include <string>

#include "models/chain.h"
#include "screens/main_screen.h"
#include "screens/panels.h"
#include "screens/results.h"
#include "screens/windows.h"
#include "state/presets.h"
#include "tests/support/golden.h"

namespace {

struct MainScreen : ::testing::Test {
    SystemState s;
    Console con;

    /// Builds the main screen as the program does and runs one cycle's drawing.
    void show(void (*preset)(SystemState&)) {
        draw_main_screen(con);
        preset(s);
        redraw();
    }
    void redraw() {
        WRITEALL(s, con);
        CALCULATEALL(s);
        W7(con);
        WRITERESULTS(s, con);
    }
    /// Screen columns first..last of results window row `row` (screen row row + 6).
    std::string cols(int row, int first, int last) const {
        return con.row_text(row + 6).substr(std::size_t(first - 1), std::size_t(last - first + 1));
    }
};

struct RowValues {
    int row, first, last;
    const char* shown;
};

void expect_rows(const MainScreen& m, std::initializer_list<RowValues> rows) {
    for (const auto& r : rows) EXPECT_EQ(m.cols(r.row, r.first, r.last), r.shown) << "window row " << r.row;
}

TEST_F(MainScreen, TopbandPanelsAndResults) {
    show(TOPBAND);
    golden::expect_screen(con, "topband_panels", 1, 6);
    golden::expect_screen(con, "topband_results", 7, 22);
    expect_rows(*this, {
        {4, 30, 62, "     0.0095     0.0990     0.5215"},
        {5, 32, 62, "    412.5       95.9       45.3"},
        {6, 32, 62, "    886.8      459.8       83.3"},
        {7, 32, 51, "     53.3       10.4"},
        {8, 30, 51, "       0.52       0.07"},
        {9, 30, 62, "       99.9       94.4       72.7"},
        {10, 30, 62, "       0.01       0.25       1.39"},
        {12, 20, 29, "  28.21 uH"},
        {13, 20, 43, "    321 pF  Antenna end "},
        {14, 20, 26, "   96.9"},
        {12, 65, 70, "  66.4"},
        {13, 65, 70, "   1.8"},
        {14, 65, 70, "   0.3"},
    });
    // All three input reactances inductive: red on light grey.
    EXPECT_EQ(con.bg_row(12).substr(31, 31), std::string(9, '7') + "00" + std::string(9, '7') + "00" + std::string(9, '7'));
}

TEST_F(MainScreen, G5rvPanelsAndResults) {
    show(G5RV);
    golden::expect_screen(con, "g5rv_panels", 1, 6);
    golden::expect_screen(con, "g5rv_results", 7, 22);
    expect_rows(*this, {
        {4, 30, 62, "     0.7532     0.5000     1.4994"},
        {5, 32, 62, "     52.4      110.4      108.0"},
        {6, 32, 62, "     -0.1        0.3        0.3"},
        {7, 32, 51, "      1.5        4.2"},
        {8, 30, 51, "       0.90       0.14"},
        {9, 30, 62, "       92.5       97.6       97.2"},
        {10, 30, 62, "       0.34       0.11       0.12"},
        {12, 20, 29, "   0.12 uH"},
        {13, 20, 43, "     47 pF  Antenna end "},
        {14, 20, 26, "   99.9"},
        {12, 65, 70, "  87.6"},
        {13, 65, 70, "   0.6"},
        {14, 65, 70, "   0.1"},
    });
    // The coaxial line's reactance is capacitive: light cyan on red; the others inductive.
    EXPECT_EQ(con.fg_row(12).substr(31, 31), std::string(9, 'B') + "77" + std::string(9, '4') + "77" + std::string(9, '4'));
    EXPECT_EQ(con.bg_row(12).substr(31, 31), std::string(9, '4') + "00" + std::string(9, '7') + "00" + std::string(9, '7'));
}

// The dipole column shows the whole dipole, twice the arm length after the velocity factor.
TEST_F(MainScreen, LowTopbandDipoleElectricalLength) {
    show(TOPBAND);
    s.H1 = 0.5;
    redraw();
    EXPECT_EQ(cols(4, 52, 62), "     0.5831");
    EXPECT_EQ(cols(4, 1, 29), "            Electrical Length");
}

}  // namespace
