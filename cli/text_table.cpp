#include "cli/text_table.h"

#include <algorithm>
#include <string_view>

#include "text/printable_text.h"

std::string table_text(const TextTable& t) {
    std::vector<std::size_t> width(t.header.size());
    for (std::size_t c = 0; c < width.size(); ++c) {
        width[c] = t.header[c].size();
        for (const auto& row : t.rows) width[c] = std::max(width[c], row[c].size());
    }
    auto line = [&](const std::vector<std::string>& cells) {
        std::string out;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const std::string pad(width[c] - cells[c].size(), ' ');
            const bool last = c + 1 == cells.size();
            out += (c ? "  " : "") + (t.left[c] ? cells[c] + (last ? "" : pad) : pad + cells[c]);
        }
        return out + "\n";
    };
    std::string out = line(t.header);
    for (const auto& row : t.rows) out += line(row);
    return out;
}

std::string table_markdown(const TextTable& t) {
    auto line = [](const std::vector<std::string>& cells) {
        std::string out = "|";
        for (const std::string& c : cells) out += " " + c + " |";
        return out + "\n";
    };
    std::string out = line(t.header) + "|";
    for (bool left : t.left) out += left ? "---|" : "---:|";
    out += "\n";
    for (const auto& row : t.rows) out += line(row);
    return out;
}

std::string markdown_escaped(const std::string& text) {
    std::string out;
    // Control characters as '?', as in the text views, so that no name reaches a
    // terminal that `cat`s the file as a command.
    for (char c : printable_text(text)) {
        if (std::string_view("\\`*_[]<>|#").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}
