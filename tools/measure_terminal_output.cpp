// Measures what the program sends to its terminal: the bytes per key press of a
// frequency sweep (G5RV preset, then key 2 a hundred times) against one full repaint
// of the main screen, and the time from start to the complete introduction screen.
// Runs the program on a pseudo-terminal of 80 x 25 under TERM=xterm-256color.
//
// Build and run (not part of the test suite):
//   g++ -std=c++20 -O2 tools/measure_terminal_output.cpp -o /tmp/measure_terminal_output
//   /tmp/measure_terminal_output build/hfchain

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
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int fd = -1;
};

struct Burst {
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

/// Reads until the program has been silent for `quiet_ms`: one batch of output.
Burst drain(const Child& child, int quiet_ms) {
    Burst burst;
    char buf[65536];
    for (;;) {
        pollfd in{child.fd, POLLIN, 0};
        if (poll(&in, 1, quiet_ms) <= 0) return burst;
        ssize_t n = read(child.fd, buf, sizeof buf);
        if (n <= 0) return burst;
        burst.bytes += std::size_t(n);
        burst.last_byte = Clock::now();
    }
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
    drain(child, 200);
    int status = 0;
    waitpid(child.pid, &status, 0);
    close(child.fd);
}

double start_up_ms(const char* binary) {
    auto started = Clock::now();
    Child child = spawn(binary);
    Burst intro = drain(child, 300);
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
    std::size_t intro = drain(child, 300).bytes;
    press(child, 'G');
    std::size_t main_screen = drain(child, 200).bytes;
    std::size_t sweep = 0;
    const int keys = 100;
    for (int i = 0; i < keys; ++i) {
        press(child, '2');
        sweep += drain(child, 50).bytes;
    }
    // A changed size makes the terminal layer repaint every cell; measure the return.
    resize(child, 26);
    drain(child, 200);
    resize(child, 25);
    std::size_t repaint = drain(child, 200).bytes;
    finish(child);

    double per_key = double(sweep) / keys;
    std::printf("introduction screen:          %zu bytes\n", intro);
    std::printf("main screen after G:          %zu bytes\n", main_screen);
    std::printf("full repaint of main screen:  %zu bytes\n", repaint);
    std::printf("sweep, key 2 x %d:           %zu bytes, %.1f bytes per key\n", keys, sweep,
                per_key);
    std::printf("per key / full repaint:       %.3f\n", repaint ? per_key / double(repaint) : 0.0);
    std::printf("start to introduction, ms:    median %.1f (min %.1f, max %.1f, %zu runs)\n",
                times[times.size() / 2], times.front(), times.back(), times.size());
}
