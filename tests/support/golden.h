#pragma once
// Golden screens: a region of the Console as rows of text, of text colours and of
// background colours (one hex digit a cell), compared with a file under
// tests/screens/golden/ in one EXPECT_EQ, so a failure prints a readable row diff.
// GOLDEN_UPDATE=1 in the environment rewrites the files instead; review their diff.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "screens/console.h"

namespace golden {

/// Screen rows first..last as three blocks; bars show where each row ends.
inline std::string render(const Console& con, int first = 1, int last = Console::kRows) {
    std::string out;
    const auto block = [&](const char* title, std::string (Console::*row_of)(int) const) {
        out += title;
        out += '\n';
        for (int row = first; row <= last; ++row) {
            char number[8];
            std::snprintf(number, sizeof number, "%02d|", row);
            out += number + (con.*row_of)(row) + "|\n";
        }
    };
    block("text", &Console::row_text);
    block("text colour", &Console::fg_row);
    block("background", &Console::bg_row);
    return out;
}

inline std::string path(const std::string& name) {
    return std::string(TEST_DATA_DIR) + "/screens/golden/" + name + ".txt";
}

/// The stored golden, or a note that it is missing (which then fails the comparison).
inline std::string load(const std::string& name) {
    std::ifstream in(path(name), std::ios::binary);
    if (!in) return "(no golden file " + path(name) + ")\n";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Compares rows first..last of `con` with the golden file `name`.
inline void expect_screen(const Console& con, const std::string& name, int first = 1,
                          int last = Console::kRows) {
    const std::string actual = render(con, first, last);
    if (std::getenv("GOLDEN_UPDATE")) std::ofstream(path(name), std::ios::binary) << actual;
    EXPECT_EQ(load(name), actual) << "golden screen " << path(name);
}

}  // namespace golden
