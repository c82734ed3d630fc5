#pragma once
// The output files of a command, settled as the command starts: a file written at its
// end is refused if its name has meanwhile become a link or another file.

#include <optional>
#include <string>

#include "files/atomic_output.h"

/// The output an option names, as it stands now; none when the option was not given.
inline std::optional<FileTarget> output_target(const std::string& path) {
    if (path.empty()) return std::nullopt;
    return FileTarget::resolve(path);
}
