#include "pane_render.h"

#include <cstdio>
#include <sstream>
#include <map>
#include <string>

#include "screens/terminal.h"

namespace {

/// The PC colour that the terminal layer shows as `cell`'s colour, or -1 for none.
int pc_colour(int index, bool bold, int terminal_colours, int limit) {
    for (int pc = 0; pc < limit; ++pc) {
        TermColour shown = map_pc_colour(pc, terminal_colours);
        if (shown.index == index && shown.bold == bold) return pc;
    }
    return -1;
}

char hex_or_unknown(int pc) { return pc < 0 ? '?' : "0123456789ABCDEF"[pc]; }

std::string numbered(int row, const std::string& cells) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d|", row);
    return number + cells + "|\n";
}

}  // namespace

std::string render_pane(const PaneRows& pane, int terminal_colours, int first, int last) {
    std::string text = "text\n", fg = "text colour\n", bg = "background\n";
    for (int row = first; row <= last; ++row) {
        std::string t, f, b;
        for (int col = 0; col < 80; ++col) {
            PaneCell cell = row - 1 < int(pane.size()) ? pane[row - 1][col] : PaneCell{};
            t += cell.ch;
            // Bold says "bright" only for text, and only where the map uses it.
            bool bright = cell.bold && terminal_colours < 16;
            int text_colour = pc_colour(cell.fg, bright, terminal_colours, 16);
            f += cell.ch == ' ' ? '.' : hex_or_unknown(text_colour);
            // Bold does not brighten a background.
            int background = pc_colour(cell.bg, false, terminal_colours, 8);
            b += cell.reported ? hex_or_unknown(background) : '.';
        }
        text += numbered(row, t);
        fg += numbered(row, f);
        bg += numbered(row, b);
    }
    return text + fg + bg;
}

std::string golden_as_seen(const std::string& golden, const PaneRows& pane, int first, int last) {
    std::map<int, std::string> text;  // row number to its cells, from the text block
    std::string out, block;
    std::stringstream in(golden);
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 3 || line[2] != '|') {
            block = line;
            out += line + "\n";
            continue;
        }
        int row = std::stoi(line.substr(0, 2));
        if (row < first || row > last) continue;
        if (block == "text") text[row] = line;
        if (block == "text colour")
            for (std::size_t c = 3; c + 1 < line.size() && c < text[row].size(); ++c)
                if (text[row][c] == ' ') line[c] = '.';
        if (block == "background" && row - 1 < int(pane.size()))
            for (std::size_t c = 3; c + 1 < line.size() && c - 3 < pane[row - 1].size(); ++c)
                if (!pane[row - 1][c - 3].reported) line[c] = '.';
        out += line + "\n";
    }
    return out;
}
