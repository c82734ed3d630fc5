#include "files/temp_name.h"

#include <algorithm>

std::string fitted_name(std::string_view prefix, std::string_view stem, std::string_view suffix,
                        std::size_t name_max) {
    const std::size_t fixed = prefix.size() + suffix.size();
    std::size_t keep = fixed >= name_max ? 0 : std::min(stem.size(), name_max - fixed);
    // Back off to the start of a character: a continuation byte is 10xxxxxx.
    while (keep > 0 && keep < stem.size() &&
           (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
        --keep;
    std::string name(prefix);
    name.append(stem.substr(0, keep));
    name.append(suffix);
    return name;
}
