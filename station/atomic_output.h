#pragma once
// A file written as a stream and replaced in one step: the text goes to a temporary
// file in the same folder while it is produced, and only commit() flushes it to the
// disk and renames it over the target. Until then the target is as it was, and an
// output abandoned by an error or an exception leaves no temporary behind. For outputs
// too long to hold in memory first (a sweep of a million points). A target that is not
// a regular file (/dev/null, a pipe) is written directly: renaming over it would
// replace the device or the pipe with a file.

#include <fstream>
#include <memory>
#include <string>

#include "station/temp_files.h"

class AtomicOutput {
public:
    /// Creates the temporary file; FileError naming `path` when it cannot.
    explicit AtomicOutput(std::string path);
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    std::ostream& stream() { return out_; }
    /// Flushes, syncs and renames over the target; FileError when any step fails.
    void commit();

private:
    [[noreturn]] void fail(int err);

    std::string path_, temp_;
    std::ofstream out_;
    std::unique_ptr<TempFileGuard> guard_;  ///< removes the temporary on Ctrl-C
    bool done_ = false;
    bool direct_ = false;  ///< writing straight into a device or a pipe
};
