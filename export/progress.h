#pragma once
// A progress bar on stderr for long runs: drawn only when stderr is a terminal, only
// once the run has lasted about half a second, redrawn at most ten times a second,
// and wiped when the run ends, so a short run or a redirected stderr never shows it.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>

class ProgressBar {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    /// `enabled` false draws nothing (--quiet, or stderr not a terminal).
    ProgressBar(std::size_t total, bool enabled, std::FILE* out = stderr, Clock clock = {});
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    /// `done` of the total are finished; cheap enough to call for every item.
    void update(std::size_t done);

    /// Clears the bar's line, so that what is written next to the same terminal starts
    /// at its left edge; draws nothing more afterwards.
    void wipe();

    /// True when stderr is a terminal.
    static bool stderr_is_terminal();

private:
    void draw(std::size_t done);

    std::size_t total_;
    bool enabled_;
    std::FILE* out_;
    Clock clock_;
    std::chrono::steady_clock::time_point start_, last_draw_;
    bool drawn_ = false;
    std::size_t calls_ = 0;
    std::size_t clock_done_ = 0;  ///< `done` when the clock was last read
};
