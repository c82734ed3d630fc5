// Stands in for a full-screen program whose answers come late or never, for the test
// of the terminal-output measurement: a screen at start, a line for each key, a whole
// repaint for each change of window size (after --delay-ms, or never with
// --never-repaint), and the end on q.

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile std::sig_atomic_t g_resized = 0;

extern "C" void note_resize(int) { g_resized = 1; }

void say(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += std::size_t(n);
    }
}

/// A clear and 25 rows of 80 characters: 2007 bytes.
std::string whole_screen() { return "\033[H\033[2J" + std::string(25 * 80, '#'); }

}  // namespace

int main(int argc, char** argv) {
    int delay_ms = 0;
    bool repaints = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--never-repaint") == 0) repaints = false;
        if (std::strcmp(argv[i], "--delay-ms") == 0 && i + 1 < argc) delay_ms = std::atoi(argv[++i]);
    }
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios raw = saved;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    struct sigaction action = {};
    action.sa_handler = note_resize;
    sigaction(SIGWINCH, &action, nullptr);

    say(whole_screen());
    for (;;) {
        if (g_resized) {
            g_resized = 0;
            if (repaints) {
                // The whole delay, though a further resize interrupts the sleep.
                timespec left{delay_ms / 1000, long(delay_ms % 1000) * 1000000L};
                while (nanosleep(&left, &left) != 0) {
                }
                say(whole_screen());
            }
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, 50) <= 0) continue;
        char key = 0;
        if (read(STDIN_FILENO, &key, 1) != 1) break;
        if (key == 'q') break;
        say(std::string("\033[Hkey ") + key);
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return 0;
}
