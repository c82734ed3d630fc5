#pragma once
// Temporary files that a signal must not leave behind. A file being written atomically
// lives under a hidden temporary name until it is renamed over its target; a signal in
// between would otherwise leave that half-written temporary in the user's folder. While
// a TempFileGuard lives, every signal of kCleanupSignals removes the file it names and
// then ends the program as the signal would have.

class TempFileGuard {
public:
    /// The file `name` in the folder open as `folder`; both must stay valid while the
    /// guard lives.
    TempFileGuard(int folder, const char* name);
    ~TempFileGuard();
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

    /// Where the guarded file is, as the signal handler reads it.
    struct Entry {
        int folder;
        const char* name;
    };

private:
    Entry entry_;
    int slot_ = -1;  ///< -1 when every slot was taken (the file is then not guarded)
};
