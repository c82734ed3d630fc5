#pragma once
// Tables for people: the same header and cells as aligned plain text (numbers to the
// right) or as a Markdown table for a forum post.

#include <string>
#include <vector>

struct TextTable {
    std::vector<std::string> header;
    std::vector<bool> left;  ///< per column: left-aligned (text) rather than right (numbers)
    std::vector<std::vector<std::string>> rows;
};

std::string table_text(const TextTable& table);
std::string table_markdown(const TextTable& table);

/// Text as Markdown shows it literally, on one line: a station's name in a heading
/// must not turn into emphasis, a link or a table cell.
std::string markdown_escaped(const std::string& text);
