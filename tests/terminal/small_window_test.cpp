// A window smaller than the screen: the message asking for more room fits the window,
// Q still quits from it, and the window's real size counts, not LINES and COLUMNS
// left in the environment.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/terminal.h"
#include "tmux_session.h"

namespace {

const std::string kIntroTitle = " Program Name: VELMORA.exe";
const std::string kWords = "Please enlarge the window to at least 80 x 25";

class SmallWindow : public ::testing::Test {
protected:
    void TearDown() override { tmux.kill_server(); }

    void expect_q_quits() {
        tmux.send_text("Q");
        EXPECT_TRUE(TmuxSession::wait_until([&] { return tmux.exit_status() == 0; }))
            << "Q did not end the program from the small window";
        // The terminal's settings as they were; only its size (the first line) changed.
        const auto settings = [](const std::string& stty) { return stty.substr(stty.find('\n')); };
        EXPECT_EQ(settings(tmux.stty_before()), settings(tmux.stty_after()));
    }

    TmuxSession tmux;
};

TEST_F(SmallWindow, QQuitsFromThePleaseEnlargeScreen) {
    tmux.start("xterm-256color");
    ASSERT_TRUE(tmux.wait_for_row(1, kIntroTitle));
    tmux.resize(60, 20);
    ASSERT_TRUE(tmux.wait_for_text(kEnlargeMessage));
    expect_q_quits();
}

// Narrower than the message: its words on several centred lines, none cut, each
// within the window, and nothing else on the screen.
TEST_F(SmallWindow, TheMessageWrapsToANarrowWindow) {
    for (int cols : {30, 12}) {
        SCOPED_TRACE(cols);
        TmuxSession session;
        session.start("xterm-256color", cols, 20);
        ASSERT_TRUE(session.wait_for_text("Please")) << "no message";
        std::string joined;
        int shown = 0;
        for (const std::string& row : session.text_rows()) {
            EXPECT_LE(row.size(), std::size_t(cols));
            const auto first = row.find_first_not_of(' ');
            if (first == std::string::npos) continue;
            ++shown;
            joined += (joined.empty() ? "" : " ") + row.substr(first, row.find_last_not_of(' ') - first + 1);
        }
        EXPECT_EQ(joined, kWords);
        EXPECT_GT(shown, 1);
        session.send_text("q");
        EXPECT_TRUE(TmuxSession::wait_until([&] { return session.exit_status() == 0; }));
        session.kill_server();
    }
}

TEST_F(SmallWindow, TheRealWindowSizeWinsOverLinesAndColumns) {
    tmux.set_environment("LINES=20 COLUMNS=60");
    tmux.start("xterm-256color");
    EXPECT_TRUE(tmux.wait_for_row(1, kIntroTitle)) << "a full-size window kept on the message";
    EXPECT_FALSE(tmux.wait_for_text(kEnlargeMessage, 0.5));
}

}  // namespace
