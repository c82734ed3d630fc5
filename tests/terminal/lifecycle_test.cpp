// The built program in a real (tmux) terminal: how it starts, how every way out leaves
// the terminal, and what a window of the wrong size shows.

#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "screens/terminal.h"
#include "tmux_session.h"

#ifndef HFCHAIN_BINARY
#define HFCHAIN_BINARY "hfchain"
#endif

namespace {

const std::string kIntroTitle = " Program Name: VELMORA.exe";
const std::string kIntroMenu =
    " E(nter data now),  M(ore notes),  G(5RV),  O(ne sixty),  Q(uit program) ...  ";

class Lifecycle : public ::testing::Test {
protected:
    void TearDown() override { tmux.kill_server(); }

    void start(const std::string& term = "xterm-256color") {
        tmux.start(term);
        ASSERT_GT(tmux.program_pid(), 0) << "the program did not start";
        ASSERT_TRUE(tmux.wait_for_row(25, kIntroMenu)) << "no introduction menu";
    }

    /// The program has ended with `status`, and the terminal is as it was before.
    void expect_ended_cleanly(int status) {
        ASSERT_TRUE(TmuxSession::wait_until([&] { return tmux.exit_status() != -1; }))
            << "the program did not end";
        EXPECT_EQ(tmux.exit_status(), status);
        EXPECT_EQ(tmux.stty_after(), tmux.stty_before()) << "terminal settings not restored";
        EXPECT_NE(tmux.stty_after().find(" icanon "), std::string::npos);
        EXPECT_NE(tmux.stty_after().find(" echo "), std::string::npos);
        EXPECT_FALSE(tmux.alternate_screen()) << "still on the program's screen";
        EXPECT_TRUE(tmux.wait_for_row(1, "EXIT=" + std::to_string(status)))
            << "the shell's own screen did not come back:\n"
            << ::testing::PrintToString(tmux.text_rows());
    }

    TmuxSession tmux;
};

TEST_F(Lifecycle, StartsOnTheIntroductionInTheAlternateScreen) {
    start();
    EXPECT_TRUE(tmux.wait_for_row(1, kIntroTitle));
    EXPECT_TRUE(tmux.alternate_screen());
}

// Lower case, so the terminal layer must pass it on for the program to upper-case.
TEST_F(Lifecycle, QuitLeavesTheTerminalAsItWas) {
    start();
    tmux.send_text("q");
    expect_ended_cleanly(0);
}

class SignalEnd : public Lifecycle, public ::testing::WithParamInterface<int> {};

TEST_P(SignalEnd, RestoresTheTerminalAndEndsWith128PlusTheSignal) {
    start();
    // A pid of -1 would signal every process on the machine.
    ASSERT_GT(tmux.program_pid(), 0) << "the program did not start";
    ASSERT_EQ(tmux.signal_program(GetParam()), 0);
    expect_ended_cleanly(128 + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEnd,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2,
                                           SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
                                           SIGIO, SIGPWR),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// The program writes only to its terminal, so a broken pipe cannot concern it.
TEST_F(Lifecycle, SigpipeIsIgnoredAndTheProgramGoesOn) {
    start();
    ASSERT_GT(tmux.program_pid(), 0) << "the program did not start";
    ASSERT_EQ(tmux.signal_program(SIGPIPE), 0);
    tmux.send_text("g");
    ASSERT_TRUE(tmux.wait_for_row(25, " Hit A..Z to change data.")) << "the program stopped";
    tmux.send_text("q");
    expect_ended_cleanly(0);
}

// A vanished terminal must end the program, not leave it reading nothing forever.
TEST_F(Lifecycle, KillingThePaneEndsTheProgramWithinASecond) {
    start();
    int pid = tmux.program_pid();
    tmux.kill_server();
    EXPECT_TRUE(TmuxSession::wait_until([&] { return !process_running(pid); }, 1.0))
        << "the program outlived its terminal";
}

TEST_F(Lifecycle, TooSmallAWindowAsksForMoreAndTheScreenReturnsIntact) {
    start();
    const auto text_before = tmux.text_rows();
    ASSERT_EQ(text_before.size(), 25u);
    const auto cells_before = tmux.cells();

    tmux.resize(70, 20);
    ASSERT_TRUE(tmux.wait_for_text(kEnlargeMessage));
    const auto small = tmux.text_rows();
    ASSERT_EQ(small.size(), 20u);
    EXPECT_EQ(small[10].find(kEnlargeMessage), (70 - std::strlen(kEnlargeMessage)) / 2)
        << "the message is not centred";
    // What is typed while the screen cannot be seen is not acted on (but Q, which quits).
    tmux.send_text("e");

    tmux.resize(80, 25);
    ASSERT_TRUE(TmuxSession::wait_until([&] { return tmux.text_rows() == text_before; }))
        << "the screen did not come back whole";
    EXPECT_TRUE(process_running(tmux.program_pid()));
    const auto cells_after = tmux.cells();
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            const PaneCell &a = cells_before[r][c], &b = cells_after[r][c];
            EXPECT_TRUE(a.bg == b.bg && (a.ch == ' ' || (a.fg == b.fg && a.bold == b.bold)))
                << "colour changed at row " << r + 1 << ", column " << c + 1;
        }
}

TEST_F(Lifecycle, StartedTooSmallItWaitsForTheWindowToGrow) {
    tmux.start("xterm-256color", 60, 24);
    ASSERT_TRUE(tmux.wait_for_text(kEnlargeMessage));
    tmux.resize(80, 25);
    EXPECT_TRUE(tmux.wait_for_row(1, kIntroTitle));
    EXPECT_TRUE(tmux.wait_for_row(25, kIntroMenu));
}

// A larger window shows the screen in its top left corner, the rest black. (This
// terminal type cannot erase in colour, so every black cell is written and captured.)
TEST_F(Lifecycle, LargerWindowShowsTheScreenTopLeft) {
    tmux.start("screen-256color", 100, 30);
    ASSERT_TRUE(tmux.wait_for_row(25, kIntroMenu));
    EXPECT_TRUE(tmux.wait_for_row(1, kIntroTitle));
    const auto cells = tmux.cells();
    ASSERT_GE(cells.size(), 27u);
    const int black = 16;  // the nearest xterm-256 colour to PC black
    EXPECT_EQ(cells[5][1].bg, black) << "inside the screen";
    for (const PaneCell& cell : {cells[5][90], cells[26][10]}) {
        EXPECT_TRUE(cell.reported);
        EXPECT_EQ(cell.bg, black) << "outside the screen";
    }
}

TEST_F(Lifecycle, UnknownTerminalTypeIsReportedAndChangesNothing) {
    tmux.start("no-such-terminal");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return tmux.exit_status() != -1; }));
    EXPECT_EQ(tmux.exit_status(), 1);
    EXPECT_EQ(tmux.stty_after(), tmux.stty_before());
    EXPECT_TRUE(tmux.wait_for_row(1, "hfchain: cannot use the terminal type 'no-such-terminal'"));
    EXPECT_TRUE(tmux.wait_for_row(2, "EXIT=1"));
}

// Without cursor addressing only the last line written would ever show.
TEST_F(Lifecycle, TerminalThatCannotPlaceTheCursorIsRefused) {
    tmux.start("dumb");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return tmux.exit_status() != -1; }));
    EXPECT_EQ(tmux.exit_status(), 1);
    EXPECT_EQ(tmux.stty_after(), tmux.stty_before());
    EXPECT_TRUE(tmux.wait_for_row(1, "hfchain: cannot use the terminal type 'dumb'"));
    EXPECT_TRUE(tmux.wait_for_row(2, "EXIT=1")) << ::testing::PrintToString(tmux.text_rows());
}

TEST(NotATerminal, SaysSoInOneLineAndEndsWithStatusOne) {
    char templ[] = "/tmp/hfchain-stderr-XXXXXX";
    int fd = mkstemp(templ);
    ASSERT_GE(fd, 0);
    close(fd);
    int status = 0;
    run_shell(std::string("'") + HFCHAIN_BINARY + "' </dev/null >/dev/null 2>" + templ, &status);
    std::ifstream in(templ);
    std::stringstream err;
    err << in.rdbuf();
    std::remove(templ);
    EXPECT_EQ(status, 1);
    const std::string text = err.str();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace
