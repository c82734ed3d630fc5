#pragma once
// Temporary files that a signal must not leave behind. A file being written atomically
// lives under a hidden temporary name until it is renamed over its target; Ctrl-C, a
// SIGTERM or a closed terminal in between would otherwise leave that half-written
// temporary in the user's folder. While a TempFileGuard lives, SIGINT, SIGTERM and SIGHUP
// remove the file it names and then end the program as the signal would have.

class TempFileGuard {
public:
    /// `path` must stay valid and unchanged while the guard lives.
    explicit TempFileGuard(const char* path);
    ~TempFileGuard();
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

private:
    int slot_ = -1;  ///< -1 when every slot was taken (the file is then not guarded)
};
