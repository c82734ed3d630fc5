#include "screens/panels.h"

#include <gtest/gtest.h>

#include <string>

#include "screens/main_screen.h"
#include "state/inputs.h"

namespace {

// The main screen's top rows as the program builds them.
struct PanelsTest : ::testing::Test {
    Console con;
    SystemState s;
    void SetUp() override {
        draw_main_screen(con);
    }
    // The 8-character value cell of a panel starting at screen column `left`.
    std::string cell(int left, int row) const { return con.row_text(row).substr(std::size_t(left + 16), 8); }
};

constexpr int kA = 1, kB = 28, kC = 55;

// A screen row from the texts of the three panels, 26 columns each, black gaps between.
std::string panels_row(std::string a, std::string b, std::string c) {
    for (auto* text : {&a, &b, &c}) text->resize(26, ' ');
    return a + ' ' + b + ' ' + c;
}
const std::string kHeadings =
    panels_row(" ** Coaxial Line ********", " ** Balanced Twin Line **", " ** Dipole **************");

TEST_F(PanelsTest, HeadingsAndLabelsInTheirColours) {
    EXPECT_EQ(con.row_text(1), kHeadings);
    EXPECT_EQ(con.row_text(4), panels_row(" C. Inner dia, mm", " K. Wire dia, mm.", " W. Wire dia, mm."));
    EXPECT_EQ(con.row_text(6), panels_row(" B. Balun Z ratio", "", " F. Freq, MHz ..."));
    EXPECT_EQ(con.fg_row(1).substr(0, 26), std::string(26, '4'));
    EXPECT_EQ(con.fg_row(3).substr(27, 17), std::string(17, '1'));
    for (int row = 1; row <= 6; ++row) {
        const std::string bg = con.bg_row(row);
        EXPECT_EQ(bg, std::string(26, '7') + '0' + std::string(26, '7') + '0' + std::string(26, '7')) << row;
    }
}

TEST_F(PanelsTest, CellsAreBlankUntilWriteall) {
    for (int row = 2; row <= 6; ++row)
        for (int left : {kA, kB, kC}) EXPECT_EQ(cell(left, row), "        ");
}

TEST_F(PanelsTest, WriteallFillsEveryCellInItsFormat) {
    const double values[14] = {10.62, 75, 0.7, 0.665, 1, 10.389, 450, 1.3, 0.98, 31.401, 10, 1.63, 120, 14.15};
    for (std::size_t i = 0; i < 14; ++i) s.*kInputOrder[i] = values[i];
    WRITEALL(s, con);
    EXPECT_EQ(con.row_text(2), panels_row(" A. Length metres  10.620", " E. Length metres  10.389", " L. Length metres  31.401"));
    EXPECT_EQ(con.row_text(3), panels_row(" P. Zo, ohms ....    75.0", " N. Zo, ohms ....   450.0", " H. Height metres    10.0"));
    EXPECT_EQ(con.row_text(4), panels_row(" C. Inner dia, mm    0.70", " K. Wire dia, mm.    1.30", " W. Wire dia, mm.    1.63"));
    EXPECT_EQ(con.row_text(5), panels_row(" D. Velocity Fac.   0.665", " V. Velocity Fac.   0.980", " S. Soil, ohm.m..   120.0"));
    EXPECT_EQ(con.row_text(6), panels_row(" B. Balun Z ratio     1.0", "", " F. Freq, MHz ...  14.150"));
    // Values white from column 18 to 25 of each panel; column 26 keeps the heading colour.
    const std::string panel = std::string(17, '1') + std::string(8, 'F') + '4';
    EXPECT_EQ(con.fg_row(3), panel + '7' + panel + '7' + panel);
}

struct CellCase {
    int index;
    double value;
    int left, row;
    const char* shown;
};

TEST_F(PanelsTest, CellShowsTheValueInEightCharacters) {
    const CellCase cases[] = {
        {10, 1000, kC, 3, "  1000.0"},   {12, 20000, kC, 5, " 20000.0"}, {5, 0.0001, kB, 2, "   0.000"},
        {0, 0.0001, kA, 2, "   0.000"},  {13, 60, kC, 6, "  60.000"},  {9, 9999.9994, kC, 2, "9999.999"},
        {9, 10000, kC, 2, " 1.000E4"},   {4, 1e6, kA, 6, " 1.000E6"},  {13, 12345.678, kC, 6, " 1.235E4"},
        {6, -5, kB, 3, "    -5.0"},
    };
    for (const auto& c : cases) {
        s.*kInputOrder[std::size_t(c.index)] = c.value;
        write_input_cell(s, con, c.index);
        EXPECT_EQ(cell(c.left, c.row), c.shown) << c.value;
    }
}

TEST_F(PanelsTest, ShorterValueLeavesNothingOfALongerOne) {
    s.L3 = 1234.5678;
    write_input_cell(s, con, 0);
    s.L3 = 1;
    write_input_cell(s, con, 0);
    EXPECT_EQ(cell(kA, 2), "   1.000");
}

// A cell reaching the panel's last column would wrap, and on row 6 scroll the panel.
TEST_F(PanelsTest, WideValuesOnRowSixKeepThePanelIntact) {
    s.ZR = 123456789;
    s.FREQ = 1e300;
    WRITEALL(s, con);
    EXPECT_EQ(con.row_text(1), kHeadings);
    EXPECT_EQ(con.row_text(6), panels_row(" B. Balun Z ratio 1.235E8", "", " F. Freq, MHz ... 1.0E300"));
    EXPECT_EQ(con.row_text(2).substr(0, 17), " A. Length metres");
    EXPECT_EQ(con.cursor_row(), 6);
}

TEST_F(PanelsTest, NonFiniteValueCannotPassForANumber) {
    s.D1 = std::numeric_limits<double>::quiet_NaN();
    write_input_cell(s, con, 11);
    EXPECT_EQ(cell(kC, 4), "     ***");
}

}  // namespace
