// The console model and the window procedures: geometry, cursor, wrap, scroll, colours.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "screens/console.h"
#include "screens/scripted_keys.h"
#include "screens/windows.h"

namespace {

/// Fills the whole screen with `ch` in the given colours, so that untouched cells show.
void fill_screen(Console& con, char ch, PcColour text = PcColour::kLightBlue,
                 PcColour background = PcColour::kCyan) {
    con.WINDOW(1, 1, Console::kCols, Console::kRows);
    con.TEXTCOLOR(text);
    con.TEXTBACKGROUND(background);
    for (int i = 0; i < Console::kCols * Console::kRows - 1; ++i) con.write(std::string(1, ch));
    // The very last cell would scroll the whole screen; it stays as it was.
}

bool is_unfilled(int col, int row) { return col == Console::kCols && row == Console::kRows; }

/// The characters of screen row `row`, columns `left` to `right`.
std::string span_text(const Console& con, int row, int left, int right) {
    return con.row_text(row).substr(left - 1, right - left + 1);
}

// ---- Text, cursor, wrap and scroll in a small window ---------------------------------

// A 4-column, 3-row window at columns 5-8, rows 3-5 on a screen of dots.
constexpr int kLeft = 5, kTop = 3, kRight = 8, kBottom = 5;

struct WindowCase {
    const char* name;
    std::function<void(Console&)> act;
    std::vector<std::string> rows;  ///< the window's rows afterwards
    int x, y;                       ///< the cursor afterwards, window-relative
};

const WindowCase kWindowCases[] = {
    {"text goes to the cursor", [](Console& c) { c.write("AB"); }, {"AB  ", "    ", "    "}, 3, 1},
    {"GOTOXY counts from the window's corner",
     [](Console& c) { c.GOTOXY(2, 3); c.write("X"); }, {"    ", "    ", " X  "}, 3, 3},
    {"GOTOXY to the far corner is inside",
     [](Console& c) { c.GOTOXY(4, 3); }, {"    ", "    ", "    "}, 4, 3},
    {"GOTOXY outside the window is ignored",
     [](Console& c) {
         c.GOTOXY(2, 2);
         const std::pair<int, int> outside[] = {{0, 1}, {1, 0}, {5, 1}, {1, 4}, {-1, -1}, {80, 25}};
         for (auto [x, y] : outside) c.GOTOXY(x, y);
         c.write("X");
     },
     {"    ", " X  ", "    "}, 3, 2},
    {"writing the last column wraps at once", [](Console& c) { c.write("ABCD"); },
     {"ABCD", "    ", "    "}, 1, 2},
    {"text goes on at column 1 of the next line", [](Console& c) { c.write("ABCDEF"); },
     {"ABCD", "EF  ", "    "}, 3, 2},
    {"the last column of the bottom row scrolls at once",
     [](Console& c) { c.write("ABCD"); c.GOTOXY(1, 3); c.write("WXYZ"); },
     {"    ", "WXYZ", "    "}, 1, 3},
    {"a line end goes to column 1 of the next line",
     [](Console& c) { c.GOTOXY(3, 1); c.line_end(); }, {"    ", "    ", "    "}, 1, 2},
    {"a line end below the bottom scrolls the window up",
     [](Console& c) { c.writeln("A"); c.writeln("B"); c.writeln("C"); },
     {"B   ", "C   ", "    "}, 1, 3},
    {"wrapping below the bottom scrolls too",
     [](Console& c) { c.GOTOXY(1, 3); c.write("ABCDEF"); }, {"    ", "ABCD", "EF  "}, 3, 3},
    {"CLRSCR blanks the window and homes the cursor",
     [](Console& c) { c.write("ABCDEFG"); c.CLRSCR(); }, {"    ", "    ", "    "}, 1, 1},
};

TEST(ConsoleWindow, TextCursorWrapAndScrollStayInsideTheWindow) {
    for (const WindowCase& t : kWindowCases) {
        SCOPED_TRACE(t.name);
        Console con;
        fill_screen(con, '.');
        con.WINDOW(kLeft, kTop, kRight, kBottom);
        con.CLRSCR();
        t.act(con);
        for (int r = kTop; r <= kBottom; ++r)
            EXPECT_EQ(span_text(con, r, kLeft, kRight), t.rows[r - kTop]) << "row " << r;
        EXPECT_EQ(con.where_x(), t.x);
        EXPECT_EQ(con.where_y(), t.y);
        EXPECT_EQ(con.cursor_col(), kLeft + t.x - 1);
        EXPECT_EQ(con.cursor_row(), kTop + t.y - 1);
        // Nothing outside the window moves, scrolling included.
        for (int r = 1; r <= Console::kRows - 1; ++r)
            for (int c = 1; c <= Console::kCols; ++c) {
                if (r >= kTop && r <= kBottom && c >= kLeft && c <= kRight) continue;
                ASSERT_EQ(con.at(c, r).ch, '.') << "column " << c << " row " << r;
            }
    }
}

TEST(ConsoleWindow, WindowPutsTheCursorAtItsTopLeftCorner) {
    Console con;
    con.GOTOXY(40, 12);
    con.WINDOW(28, 7, 53, 22);
    EXPECT_EQ(con.cursor_col(), 28);
    EXPECT_EQ(con.cursor_row(), 7);
    EXPECT_EQ(con.where_x(), 1);
    EXPECT_EQ(con.where_y(), 1);
}

TEST(ConsoleWindow, ARectangleOffTheScreenIsRefused) {
    Console con;
    con.WINDOW(5, 3, 8, 5);
    con.GOTOXY(2, 2);
    const std::array<int, 4> off_screen[] = {
        {0, 1, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26}, {9, 1, 8, 25}, {1, 6, 80, 5}};
    for (auto [l, t, r, b] : off_screen) con.WINDOW(l, t, r, b);
    EXPECT_EQ(con.win_left(), 5);
    EXPECT_EQ(con.win_top(), 3);
    EXPECT_EQ(con.win_right(), 8);
    EXPECT_EQ(con.win_bottom(), 5);
    EXPECT_EQ(con.cursor_col(), 6);
    EXPECT_EQ(con.cursor_row(), 4);
}

// ---- Colours ---------------------------------------------------------------------------

TEST(ConsoleColours, EachCellKeepsTheColoursItWasWrittenIn) {
    Console con;
    for (int colour = 0; colour <= 15; ++colour) {
        con.TEXTCOLOR(PcColour(colour));
        con.TEXTBACKGROUND(PcColour(colour % 8));
        con.write("x");
    }
    EXPECT_EQ(con.fg_row(1).substr(0, 16), "0123456789ABCDEF");
    EXPECT_EQ(con.bg_row(1).substr(0, 16), "0123456701234567");
}

TEST(ConsoleColours, ClrscrFillsTheWindowWithTheCurrentBackground) {
    Console con;
    fill_screen(con, '#', PcColour::kYellow, PcColour::kGreen);
    con.WINDOW(3, 2, 6, 3);
    con.TEXTBACKGROUND(PcColour::kMagenta);
    con.CLRSCR();
    for (int r : {2, 3}) {
        EXPECT_EQ(con.row_text(r).substr(0, 7), "##    #");
        EXPECT_EQ(con.bg_row(r).substr(0, 7), "2255552");
    }
    EXPECT_EQ(con.row_text(1).substr(0, 7), "#######");
    EXPECT_EQ(con.row_text(4).substr(0, 7), "#######");
}

TEST(ConsoleColours, ScrollingBringsInABlankLineInTheCurrentBackground) {
    Console con;
    con.WINDOW(1, 10, 80, 11);
    con.TEXTBACKGROUND(PcColour::kBlue);
    con.CLRSCR();
    con.writeln("first");
    con.write("second");
    con.TEXTBACKGROUND(PcColour::kRed);
    con.line_end();
    EXPECT_EQ(con.row_text(10).substr(0, 7), "second ");
    EXPECT_EQ(con.bg_row(10), std::string(80, '1'));
    EXPECT_EQ(con.row_text(11), std::string(80, ' '));
    EXPECT_EQ(con.bg_row(11), std::string(80, '4'));
}

// ---- One-row windows and the panels ----------------------------------------------------

struct OneRowCase {
    const char* name;
    void (*open)(Console&);
    int row;
    char background;
};

const OneRowCase kOneRowWindows[] = {
    {"W22", W22, 22, '0'}, {"W23", W23, 23, '7'}, {"W24", W24, 24, '7'}, {"W25", W25, 25, '4'}};

TEST(OneRowWindows, ALineEndBlanksTheRowInTheWindowsBackground) {
    for (const OneRowCase& w : kOneRowWindows) {
        SCOPED_TRACE(w.name);
        Console con;
        fill_screen(con, '#');
        w.open(con);
        con.write(" some help text");
        con.line_end();
        EXPECT_EQ(con.row_text(w.row), std::string(80, ' '));
        EXPECT_EQ(con.bg_row(w.row), std::string(80, w.background));
        EXPECT_EQ(con.cursor_col(), 1);
        EXPECT_EQ(con.cursor_row(), w.row);
        EXPECT_EQ(con.row_text(w.row - 1), std::string(80, '#'));
    }
}

TEST(OneRowWindows, TextEndingInTheLastColumnScrollsAwayAtOnce) {
    Console con;
    W25(con);
    con.write(std::string(79, 'x'));
    EXPECT_EQ(con.row_text(25), std::string(79, 'x') + " ");
    EXPECT_EQ(con.cursor_col(), 80);
    con.write("y");
    EXPECT_EQ(con.row_text(25), std::string(80, ' '));
    EXPECT_EQ(con.cursor_col(), 1);
}

TEST(PanelWindow, ALineEndOnItsLastRowScrollsOnlyThePanel) {
    Console con;
    fill_screen(con, '#');
    WA(con);
    con.CLRSCR();
    for (int row = 1; row <= 6; ++row) {
        con.GOTOXY(1, row);
        con.write("row" + std::to_string(row));
    }
    con.line_end();
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(span_text(con, row, 1, 26),
                  "row" + std::to_string(row + 1) + std::string(22, ' '));
    EXPECT_EQ(span_text(con, 6, 1, 26), std::string(26, ' '));
    EXPECT_EQ(con.bg_row(6).substr(0, 27), std::string(26, '7') + "3");
    for (int row = 1; row <= 7; ++row) EXPECT_EQ(con.at(27, row).ch, '#') << "row " << row;
    EXPECT_EQ(con.cursor_col(), 1);
    EXPECT_EQ(con.cursor_row(), 6);
}

// ---- The window procedures -------------------------------------------------------------

struct ProcedureCase {
    const char* name;
    void (*open)(Console&);
    int left, top, right, bottom;
    int text, background;
    bool clears;
};

const ProcedureCase kProcedures[] = {
    {"W1", W1, 1, 1, 80, 1, 15, 4, false},    {"WA", WA, 1, 1, 26, 6, 15, 7, false},
    {"WB", WB, 28, 1, 53, 6, 15, 7, false},   {"WC", WC, 55, 1, 80, 6, 15, 7, false},
    {"W7", W7, 1, 7, 80, 22, 7, 0, false},    {"W22", W22, 1, 22, 80, 22, 2, 0, true},
    {"W23", W23, 1, 23, 80, 23, 1, 7, true},  {"W24", W24, 1, 24, 80, 24, 1, 7, true},
    {"W25", W25, 1, 25, 80, 25, 15, 4, true},
};

TEST(WindowProcedures, SelectTheirRectangleAndColoursAndClearAsTheLayoutSays) {
    for (const ProcedureCase& p : kProcedures) {
        SCOPED_TRACE(p.name);
        Console con;
        fill_screen(con, '#');
        con.GOTOXY(30, 12);
        p.open(con);
        EXPECT_EQ(con.win_left(), p.left);
        EXPECT_EQ(con.win_top(), p.top);
        EXPECT_EQ(con.win_right(), p.right);
        EXPECT_EQ(con.win_bottom(), p.bottom);
        EXPECT_EQ(con.text_colour(), p.text);
        EXPECT_EQ(con.background(), p.background);
        EXPECT_EQ(con.cursor_col(), p.left);
        EXPECT_EQ(con.cursor_row(), p.top);
        for (int r = 1; r <= Console::kRows; ++r)
            for (int c = 1; c <= Console::kCols; ++c) {
                const bool inside = r >= p.top && r <= p.bottom && c >= p.left && c <= p.right;
                const Cell untouched = is_unfilled(c, r) ? Cell{} : Cell{'#', 9, 3};
                const Cell want = inside && p.clears
                                      ? Cell{' ', std::uint8_t(p.text), std::uint8_t(p.background)}
                                      : untouched;
                ASSERT_EQ(con.at(c, r), want) << "column " << c << " row " << r;
            }
    }
}

TEST(WindowProcedures, AbcBlanksTheTopRowsBlackAndLeavesTheTextColour) {
    Console con;
    fill_screen(con, '#', PcColour::kLightRed, PcColour::kMagenta);
    con.TEXTCOLOR(PcColour::kLightGreen);
    ABC(con);
    EXPECT_EQ(con.text_colour(), 10);
    EXPECT_EQ(con.background(), 0);
    EXPECT_EQ(con.win_left(), 1);
    EXPECT_EQ(con.win_top(), 1);
    EXPECT_EQ(con.win_right(), 80);
    EXPECT_EQ(con.win_bottom(), 6);
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(con.row_text(r), std::string(80, ' '));
        EXPECT_EQ(con.bg_row(r), std::string(80, '0'));
    }
    EXPECT_EQ(con.row_text(7), std::string(80, '#'));
}

TEST(WindowProcedures, ColumnsBetweenThePanelsStayBlack) {
    Console con;
    ABC(con);
    for (auto open : {WA, WB, WC}) {
        open(con);
        con.CLRSCR();  // the panels clear their own rectangles
    }
    const std::string grey(26, '7');
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(con.bg_row(r), grey + "0" + grey + "0" + grey);
}

TEST(WindowProcedures, WindowsThatDoNotClearKeepWhatIsShown) {
    Console con;
    W7(con);
    con.GOTOXY(33, 10);
    con.write("12.345");
    W22(con);
    W7(con);
    EXPECT_EQ(span_text(con, 16, 33, 38), "12.345");
}

// ---- PRINTLN and QUITPROGRAM -----------------------------------------------------------

TEST(Println, WritesTheHeadingInYellowThenLeavesAnEmptyLineInLightCyan) {
    Console con;
    fill_screen(con, '#');
    con.WINDOW(1, 1, 80, 24);
    con.TEXTCOLOR(PcColour::kGreen);
    con.TEXTBACKGROUND(PcColour::kBlue);
    con.CLRSCR();
    PRINTLN(con, "   Heading");
    con.write(" body");
    EXPECT_EQ(con.row_text(1).substr(0, 11), "   Heading ");
    EXPECT_EQ(con.fg_row(1).substr(0, 11), "EEEEEEEEEE2");
    EXPECT_EQ(con.row_text(2), std::string(80, ' '));
    EXPECT_EQ(con.row_text(3).substr(0, 6), " body ");
    EXPECT_EQ(con.fg_row(3).substr(0, 5), "BBBBB");
    EXPECT_EQ(con.bg_row(3).substr(0, 5), "11111");
    EXPECT_EQ(con.text_colour(), 11);
    EXPECT_EQ(con.background(), 1);
}

TEST(Println, WorksInWhateverWindowIsActive) {
    Console con;
    con.WINDOW(10, 5, 30, 8);
    con.GOTOXY(1, 2);
    PRINTLN(con, "Head");
    EXPECT_EQ(span_text(con, 6, 10, 14), "Head ");
    EXPECT_EQ(con.cursor_col(), 10);
    EXPECT_EQ(con.cursor_row(), 8);
}

TEST(QuitProgram, LeavesABlankLightGreyOnBlackScreenAndEndsWithStatusZero) {
    Console con;
    fill_screen(con, '#', PcColour::kYellow, PcColour::kRed);
    W24(con);
    con.write(" guidance");
    int status = -1;
    try {
        QUITPROGRAM(con);
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    EXPECT_EQ(status, 0);
    for (int r = 1; r <= Console::kRows; ++r)
        for (int c = 1; c <= Console::kCols; ++c)
            ASSERT_EQ(con.at(c, r), (Cell{' ', 7, 0})) << "column " << c << " row " << r;
    EXPECT_EQ(con.cursor_col(), 1);
    EXPECT_EQ(con.cursor_row(), 1);
    EXPECT_EQ(con.win_right(), 80);
    EXPECT_EQ(con.win_bottom(), 25);
}

// ---- Keys ------------------------------------------------------------------------------

TEST(ConsoleKeys, ReadkeyGivesEachKeyThenEndsTheProgramWhenKeysRunOut) {
    Console con;
    ScriptedKeys keys(std::string("a\xe9", 2));
    con.set_key_source(&keys);
    EXPECT_EQ(con.READKEY(), 'a');
    EXPECT_EQ(con.READKEY(), '\xe9');
    try {
        con.READKEY();
        FAIL() << "READKEY returned after the last key";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, kStatusInputEnded);
    }
    EXPECT_EQ(con.row_text(1), std::string(80, ' '));  // no echo
}

}  // namespace
