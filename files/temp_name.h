#pragma once
// Names made up from a file's own name (a temporary beside it, a fallback copy), kept
// within the longest name a folder takes however long the file's name is.

#include <cstddef>
#include <string>
#include <string_view>

/// The longest file name (in bytes) most file systems take.
inline constexpr std::size_t kNameMax = 255;

/// `prefix + stem + suffix`, with `stem` shortened (never inside a UTF-8 character) so
/// that the whole is at most `name_max` bytes; `prefix` and `suffix` are kept whole.
std::string fitted_name(std::string_view prefix, std::string_view stem, std::string_view suffix,
                        std::size_t name_max = kNameMax);
