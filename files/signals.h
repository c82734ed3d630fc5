#pragma once
// The signals that end this program, as one list: the interactive screen restores the
// terminal on each, and the command line removes its temporary files on each (and on
// SIGPIPE, which the screen ignores instead).

#include <signal.h>
#include <unistd.h>

#include <array>

/// Every signal a user or the system sends to end a program.
inline constexpr std::array<int, 13> kEndingSignals = {
    SIGHUP, SIGINT,    SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2,
    SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,  SIGPWR};

/// The ending signals and SIGPIPE: what must not leave a temporary file behind.
inline constexpr std::array<int, 14> kCleanupSignals = {
    SIGHUP, SIGINT,    SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2,
    SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,  SIGPWR,  SIGPIPE};

/// True for the SIGXFSZ that the kernel sends this process when a write passes the file
/// size limit (`ulimit -f`): that write then fails with EFBIG, and the writer reports
/// "File too large" like any other failed write. A SIGXFSZ sent by another process
/// still ends the program. Safe in a signal handler.
inline bool is_own_file_size_signal(int sig, const siginfo_t* info) {
    return sig == SIGXFSZ && info != nullptr && info->si_code == SI_USER &&
           info->si_pid == ::getpid();
}
