#pragma once
// Writing a whole file so that a crash, a signal or a full disk never leaves half of
// it: the text goes to a temporary file in the same folder, is flushed to the disk,
// and is renamed over the target in one step. Every command that writes a file uses it.

#include <string>
#include <string_view>

/// Replaces (or creates) `path` with `content`. An existing file keeps its permission
/// bits and owner; a new one gets the usual 0666 less the umask. A symbolic link is
/// followed: the file it names is replaced and the link stays. Throws FileError naming the
/// file and the reason; on failure the target is as it was and no temporary is left.
void write_file_atomically(const std::string& path, std::string_view content);
