#pragma once
// Reading a whole file that may not be what its name promises: a link to /dev/zero, a
// FIFO nobody writes, a file grown without end. Only a regular file is read, and only
// up to a bound, so no such file can hang the program or fill its memory.

#include <cstddef>
#include <string>

enum class Links { Follow, Refuse };

/// The contents of `path`, a regular file of at most `max_bytes`. `Links::Refuse` opens
/// the name itself, never what a link names (the program's own files). Throws FileError
/// "PATH: cannot read: REASON" otherwise; a FIFO is refused without waiting for a writer.
std::string read_regular_file(const std::string& path, std::size_t max_bytes, Links links);

/// A size for people: "16 MiB", "1 GiB", "512 bytes".
std::string size_text(std::size_t bytes);
