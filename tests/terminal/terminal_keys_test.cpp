// The key table and the colour map of the terminal layer, without a terminal.

#include <gtest/gtest.h>

#include <cmath>

#include "screens/terminal.h"

namespace {

struct KeyCase {
    const char* what;
    int code;
    int expected;
};

TEST(TranslateKey, MapsEachCodeOnceAndDropsTheRest) {
    const KeyCase cases[] = {
        {"Ctrl-H backspace", 0x08, 0x08},
        {"DEL backspace", 0x7F, 0x08},
        {"curses backspace", term_key::kBackspace, 0x08},
        {"carriage return", 0x0D, 0x0D},
        {"line feed", 0x0A, 0x0D},
        {"keypad enter", term_key::kEnter, 0x0D},
        {"escape", 0x1B, 0x1B},
        {"tab", 0x09, 0x09},
        {"space", ' ', ' '},
        {"lower case stays lower", 'q', 'q'},
        {"upper case", 'Q', 'Q'},
        {"bracket", '[', '['},
        {"tilde, last printable", '~', '~'},
        {"digit", '7', '7'},
        // Passed on, so that a number holding one is refused rather than read without it.
        {"NUL", 0x00, 0x00},
        {"Ctrl-S byte", 0x13, 0x13},
        {"other control", 0x1F, 0x1F},
        {"byte above ASCII", 0x80, 0x80},
        {"Latin-1 byte", 0xE9, 0xE9},
        {"0xFF", 0xFF, 0xFF},
        {"cursor up", term_key::kUp, -1},
        {"cursor down", term_key::kDown, -1},
        {"cursor left", term_key::kLeft, -1},
        {"cursor right", term_key::kRight, -1},
        {"home", term_key::kHome, -1},
        {"end", term_key::kEnd, -1},
        {"delete key", term_key::kDelete, -1},
        {"F1", term_key::kF1, -1},
        {"mouse", term_key::kMouse, -1},
        {"resize", term_key::kResize, -1},
        {"extended key beyond the table", 0x400, -1},
        {"no key (timeout)", -1, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(translate_key(c.code), c.expected) << c.what;
}

TEST(DisplayChar, ShowsOnlyPrintableAsciiRaw) {
    EXPECT_EQ(display_char('A'), 'A');
    EXPECT_EQ(display_char(' '), ' ');
    EXPECT_EQ(display_char('~'), '~');
    for (char c : {'\0', '\a', '\t', '\n', '\r', '\x1b', '\x7f', '\x80', '\xe9', '\xff'})
        EXPECT_EQ(display_char(c), '?') << int(static_cast<unsigned char>(c));
}

// The xterm-256 colour cube has channel levels 0, 95, 135, 175, 215, 255 (16 + 36r + 6g + b)
// and a grey ramp 8, 18, ... 238 (232..255). The table must hold the nearest of them.
int nearest_xterm256(int r, int g, int b) {
    const int levels[6] = {0, 95, 135, 175, 215, 255};
    int best = -1;
    double best_distance = 1e9;
    auto consider = [&](int index, int cr, int cg, int cb) {
        double d = std::hypot(std::hypot(r - cr, g - cg), b - cb);
        if (d < best_distance) best_distance = d, best = index;
    };
    for (int i = 0; i < 216; ++i)
        consider(16 + i, levels[i / 36], levels[i / 6 % 6], levels[i % 6]);
    for (int i = 0; i < 24; ++i) consider(232 + i, 8 + 10 * i, 8 + 10 * i, 8 + 10 * i);
    return best;
}

TEST(ColourMap, Xterm256HoldsTheNearestColourToEachPcColour) {
    // The standard PC text palette as red, green, blue.
    const int pc_rgb[16][3] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
    for (int pc = 0; pc < 16; ++pc) {
        const int* rgb = pc_rgb[pc];
        EXPECT_EQ(xterm256_for_pc(pc), nearest_xterm256(rgb[0], rgb[1], rgb[2]))
            << "PC colour " << pc;
        EXPECT_EQ(map_pc_colour(pc, 256).index, xterm256_for_pc(pc));
        EXPECT_FALSE(map_pc_colour(pc, 256).bold);
    }
    // Light grey must not be the terminal's own colour 7, which is often nearly white.
    EXPECT_NE(map_pc_colour(7, 256).index, 7);
    EXPECT_NE(map_pc_colour(7, 256).index, map_pc_colour(15, 256).index);
}

TEST(ColourMap, SixteenAndEightColourTerminals) {
    // PC order (blue first) against the terminal's (red first).
    const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int pc = 0; pc < 16; ++pc) {
        TermColour sixteen = map_pc_colour(pc, 16);
        EXPECT_EQ(sixteen.index, ansi[pc & 7] + (pc >= 8 ? 8 : 0)) << pc;
        EXPECT_FALSE(sixteen.bold) << pc;
        TermColour eight = map_pc_colour(pc, 8);
        EXPECT_EQ(eight.index, ansi[pc & 7]) << pc;
        EXPECT_EQ(eight.bold, pc >= 8) << pc;
    }
    // Black is the colour black everywhere, never "the terminal's default".
    for (int colours : {8, 16, 88, 256}) EXPECT_GE(map_pc_colour(0, colours).index, 0);
}

}  // namespace
