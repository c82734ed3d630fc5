#pragma once

#include <string_view>
#include <vector>

/// The words of one line of a data file: runs of characters between spaces, tabs and
/// carriage returns (a file written on another system keeps its CR before each LF).
std::vector<std::string_view> words(std::string_view line);
