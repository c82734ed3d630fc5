#include "station/temp_files.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>

namespace {

// A handler may only touch lock-free state, so the guarded names sit in a fixed table
// of atomic pointers; a command has a handful of outputs at most.
constexpr int kSlots = 64;
std::array<std::atomic<const char*>, kSlots> g_paths{};

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_temporaries(int sig) {
    for (auto& slot : g_paths)
        if (const char* p = slot.load()) ::unlink(p);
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
        for (int sig : kSignals) {
            struct sigaction old {};
            if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
            struct sigaction sa {};
            sa.sa_handler = remove_temporaries;
            sigemptyset(&sa.sa_mask);
            for (int other : kSignals) sigaddset(&sa.sa_mask, other);
            sigaction(sig, &sa, nullptr);
        }
    });
}

}  // namespace

TempFileGuard::TempFileGuard(const char* path) {
    install_handlers();
    for (int i = 0; i < kSlots; ++i) {
        const char* expected = nullptr;
        if (g_paths[static_cast<std::size_t>(i)].compare_exchange_strong(expected, path)) {
            slot_ = i;
            return;
        }
    }
}

TempFileGuard::~TempFileGuard() {
    if (slot_ >= 0) g_paths[static_cast<std::size_t>(slot_)].store(nullptr);
}
