// Measures what the program sends to its terminal: the bytes per key press of a
// frequency sweep (G5RV preset, then key 2 a hundred times) against one full repaint
// of the main screen, and the time from start to the complete introduction screen.
// Runs the program on a pseudo-terminal of 80 x 25 under TERM=xterm-256color. Every
// step waits for the answer it asks for, however late; with none, it says which and
// exits with status 1.
//
// Built with the program (`make bench` runs it on a release build):
//   build/measure_terminal_output build/hfchain

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/// However late an answer comes, it is waited for this long before the program is taken
/// to have given none: a loaded machine may delay it, a broken program never sends it.
constexpr int kAnswerTimeoutMs = 10000;
/// What the terminal layer sends first when it repaints every cell (the clear of
/// xterm-256color), so a repaint is told from any other output.
constexpr std::string_view kClearScreen = "\033[2J";

struct Child {
    pid_t pid = -1;
    int fd = -1;
};

struct Burst {
    bool answered = false;  ///< false: nothing (or not what was asked for) came in time
    std::size_t bytes = 0;
    Clock::time_point last_byte{};
};

Child spawn(const char* binary) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    Child child;
    child.pid = forkpty(&child.fd, nullptr, nullptr, &size);
    if (child.pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        execl(binary, binary, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child.pid < 0) std::perror("forkpty"), std::exit(1);
    return child;
}

int ms_until(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::max<long long>(left.count(), 0));
}

/// The program's answer to what was just sent: waits (up to kAnswerTimeoutMs) until its
/// output has begun and, when `mark` is given, holds `mark`; then reads on until the
/// program has been silent for `quiet_ms`. A late answer is still read whole.
Burst answer(const Child& child, int quiet_ms, std::string_view mark = {}) {
    Burst burst;
    std::string seen;  // only while looking for the mark
    const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
    char buf[65536];
    for (;;) {
        const int wait = burst.answered ? quiet_ms : ms_until(deadline);
        pollfd in{child.fd, POLLIN, 0};
        if (poll(&in, 1, wait) <= 0) return burst;
        const ssize_t n = read(child.fd, buf, sizeof buf);
        if (n <= 0) return burst;
        burst.bytes += std::size_t(n);
        burst.last_byte = Clock::now();
        if (!burst.answered) {
            seen.append(buf, std::size_t(n));
            burst.answered = mark.empty() || seen.find(mark) != std::string::npos;
            if (burst.answered) seen.clear();
        }
    }
}

[[noreturn]] void no_answer(const Child& child, const char* what) {
    std::fprintf(stderr, "measure_terminal_output: no %s from the program within %d s\n", what,
                 kAnswerTimeoutMs / 1000);
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
    std::exit(1);
}

Burst expect_answer(const Child& child, const char* what, int quiet_ms,
                    std::string_view mark = {}) {
    Burst burst = answer(child, quiet_ms, mark);
    if (!burst.answered) no_answer(child, what);
    return burst;
}

void press(const Child& child, char key) {
    if (write(child.fd, &key, 1) != 1) std::perror("write");
}

void resize(const Child& child, unsigned short rows) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = 80;
    ioctl(child.fd, TIOCSWINSZ, &size);  // the kernel tells the program with SIGWINCH
}

void finish(Child& child) {
    press(child, 'q');
    answer(child, 200);
    int status = 0;
    // Bounded: a program that does not quit on q is ended.
    for (int i = 0; i < 50 && waitpid(child.pid, &status, WNOHANG) == 0; ++i) usleep(20000);
    if (waitpid(child.pid, &status, WNOHANG) == 0) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &status, 0);
    }
    close(child.fd);
}

double start_up_ms(const char* binary) {
    auto started = Clock::now();
    Child child = spawn(binary);
    Burst intro = expect_answer(child, "introduction", 300);
    finish(child);
    return std::chrono::duration<double, std::milli>(intro.last_byte - started).count();
}

}  // namespace

int main(int argc, char** argv) {
    const char* binary = argc > 1 ? argv[1] : "build/hfchain";

    std::vector<double> times;
    for (int run = 0; run < 9; ++run) times.push_back(start_up_ms(binary));
    std::sort(times.begin(), times.end());

    Child child = spawn(binary);
    std::size_t intro = expect_answer(child, "introduction", 300).bytes;
    press(child, 'G');
    std::size_t main_screen = expect_answer(child, "main screen", 200).bytes;
    std::size_t sweep = 0;
    const int keys = 100;
    for (int i = 0; i < keys; ++i) {
        press(child, '2');
        sweep += expect_answer(child, "answer to a sweep key", 50).bytes;
    }
    // A changed size makes the terminal layer repaint every cell; measure the return.
    resize(child, 26);
    expect_answer(child, "repaint after a resize", 200, kClearScreen);
    resize(child, 25);
    std::size_t repaint = expect_answer(child, "repaint after a resize", 200, kClearScreen).bytes;
    finish(child);

    double per_key = double(sweep) / keys;
    std::printf("introduction screen:          %zu bytes\n", intro);
    std::printf("main screen after G:          %zu bytes\n", main_screen);
    std::printf("full repaint of main screen:  %zu bytes\n", repaint);
    std::printf("sweep, key 2 x %d:           %zu bytes, %.1f bytes per key\n", keys, sweep,
                per_key);
    std::printf("per key / full repaint:       %.3f\n", per_key / double(repaint));
    std::printf("start to introduction, ms:    median %.1f (min %.1f, max %.1f, %zu runs)\n",
                times[times.size() / 2], times.front(), times.back(), times.size());
}
