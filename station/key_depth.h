#pragma once
// A guard run before the TOML parser: it follows dotted keys and table headers by
// recursion, one frame per part, so a key of tens of thousands of parts would exhaust
// the stack. The nesting of arrays and inline tables the parser bounds itself.

#include <cstddef>
#include <string_view>

/// The most parts a dotted key or a table header may have; a station file needs two.
inline constexpr std::size_t kMostKeyParts = 64;

/// Throws StationError naming `source`, the line and column, when any dotted key or
/// table header of `text` has more than kMostKeyParts parts. It reads the text the
/// way TOML splits it (strings and comments are skipped whole), so a dot inside a
/// quoted name or a comment does not count; anything it cannot read it leaves to the
/// parser.
void refuse_deep_keys(std::string_view text, std::string_view source);
