#include "files/temp_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>

#include "files/signals.h"

namespace {

// A handler may only touch lock-free state, so the guarded files sit in a fixed table
// of atomic pointers, each published only once its entry is complete; a command has a
// handful of outputs at most.
constexpr int kSlots = 64;
std::array<std::atomic<const TempFileGuard::Entry*>, kSlots> g_entries{};

extern "C" void remove_temporaries(int sig, siginfo_t* info, void*) {
    if (is_own_file_size_signal(sig, info)) return;  // the write fails with EFBIG instead
    for (auto& slot : g_entries)
        if (const TempFileGuard::Entry* e = slot.load()) ::unlinkat(e->folder, e->name, 0);
    // The default action then ends the program with the signal's own status.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

// Installed once, and only where the signal still has its default action: a signal the
// user ignores (nohup) stays ignored, and a handler someone else set stays theirs.
void install_handlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int sig : kCleanupSignals) {
            struct sigaction old {};
            if (sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) ||
                old.sa_handler != SIG_DFL)
                continue;
            struct sigaction sa {};
            sa.sa_sigaction = remove_temporaries;
            sa.sa_flags = SA_SIGINFO;
            sigemptyset(&sa.sa_mask);
            for (int other : kCleanupSignals) sigaddset(&sa.sa_mask, other);
            sigaction(sig, &sa, nullptr);
        }
    });
}

}  // namespace

TempFileGuard::TempFileGuard(int folder, const char* name) : entry_{folder, name} {
    install_handlers();
    for (int i = 0; i < kSlots; ++i) {
        const Entry* expected = nullptr;
        if (g_entries[static_cast<std::size_t>(i)].compare_exchange_strong(expected, &entry_)) {
            slot_ = i;
            return;
        }
    }
}

TempFileGuard::~TempFileGuard() {
    if (slot_ >= 0) g_entries[static_cast<std::size_t>(slot_)].store(nullptr);
}
