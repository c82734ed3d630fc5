#pragma once
// Every file the program writes is written here, so that a crash, a signal or a full
// disk never leaves half of one: the text goes to a temporary file created beside the
// target, is flushed to the disk, and is renamed over the target in one step.
//
// One policy for every output:
// - A symbolic link is written through: the file it names is replaced and the link
//   stays. The new file keeps the old one's permission bits and (where the user may
//   give them) its owner and group; a new file gets 0666 less the umask.
// - What a name means is settled when the command starts (resolve_target). A target
//   that has since become a link, or another file, is refused at the commit and left
//   as it is, as is a temporary file that someone else replaced meanwhile.
// - The temporary is created exclusively in the target's folder, held open, and never
//   opened again by its name; a signal removes it (files/temp_guard.h).
// - A target that is not a regular file (/dev/null, a pipe, a terminal) is written
//   into: renaming over it would replace the device or the pipe with a plain file.
// - The program's own files (a cache entry) are the exception: whatever stands at such
//   a name, a link or a pipe included, is replaced by the new file and never written
//   through (resolve_own).

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "files/file_error.h"

/// An output as its name stood when the command started.
class FileTarget {
public:
    /// What `path` names now: the file at the end of any links, and what is there.
    /// Never throws: a folder that cannot be opened is reported by the writer.
    static FileTarget resolve(const std::string& path);
    /// A file of the program's own at `path`: the name itself, never what a link there
    /// names; a link, a pipe or a device at it is replaced like a file.
    static FileTarget resolve_own(const std::string& path);

    FileTarget(FileTarget&&) noexcept;
    FileTarget& operator=(FileTarget&&) noexcept;
    FileTarget(const FileTarget&) = delete;
    FileTarget& operator=(const FileTarget&) = delete;
    ~FileTarget();

    const std::string& named() const { return named_; }  ///< as the user gave it

private:
    friend class AtomicOutput;
    FileTarget() = default;

    std::string named_;   ///< for messages
    std::string path_;    ///< after following links
    std::string base_;    ///< the file's name in its folder
    int folder_ = -1;     ///< the target's folder, held open from the start
    int folder_errno_ = 0;
    bool link_ = false;     ///< `named_` was a symbolic link
    bool existed_ = false;  ///< a file was there at the start
    bool regular_ = true;   ///< false: a device or a pipe, written into
    bool own_ = false;      ///< resolve_own: replaced whatever it is
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    mode_t mode_ = 0;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

/// A file written as a stream and replaced in one step by commit(); until then the
/// target is as it was, and an output abandoned by an error or an exception leaves no
/// temporary behind. For outputs too long to hold in memory first (a sweep of a
/// million points). FileError naming the target and the reason when a step fails.
class AtomicOutput {
public:
    explicit AtomicOutput(FileTarget target);
    explicit AtomicOutput(const std::string& path) : AtomicOutput(FileTarget::resolve(path)) {}
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    std::ostream& stream();
    /// Flushes, syncs, checks that the target is still what it was, and renames.
    void commit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Replaces (or creates) the target with `content`, by AtomicOutput.
void write_file_atomically(FileTarget target, std::string_view content);
/// The same, with `path` resolved now.
void write_file_atomically(const std::string& path, std::string_view content);

/// For tests: `action` runs at the start of every commit from now on (empty: none), so a
/// test can change what a command is about to replace.
void run_before_each_commit(std::function<void()> action);
