// What a terminal can send besides keys: escape sequences the program does not know,
// bracketed paste, and the flow-control keys. None may act as a command or as text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tmux_session.h"

namespace {

const std::string kIntroMenu =
    " E(nter data now),  M(ore notes),  G(5RV),  O(ne sixty),  Q(uit program) ...  ";
const std::string kStoredMessage = " Above data set stored.  To recall later: hit \"]\".";
const std::string kFrequencyPrompt = " Enter operating frequency, mega-Hertz ....  ";

struct Sequence {
    const char* what;
    const char* hex;
};

// Each of them, read as keys, would sweep, recall, open a prompt or leave the screen.
const Sequence kSequences[] = {
    {"classic mouse report", "1b 5b 4d 20 34 25"},
    {"SGR mouse report", "1b 5b 3c 30 3b 32 30 3b 35 4d"},
    {"OSC window title", "1b 5d 30 3b 74 69 74 6c 65 07"},
    {"OSC ended by ST", "1b 5d 32 3b 47 4f 1b 5c"},
    {"DCS", "1b 50 31 24 72 47 4f 1b 5c"},
    {"APC", "1b 5f 47 49 4f 1b 5c"},
    {"PM", "1b 5e 49 4f 1b 5c"},
    {"SS3 key", "1b 4f 35 51"},
    {"paste start and end marks", "1b 5b 32 30 30 7e 1b 5b 32 30 31 7e"},
};

// Under both forms of mouse report the terminal descriptions name.
class HostileInput : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        tmux.start(GetParam());
        ASSERT_TRUE(tmux.wait_for_row(25, kIntroMenu)) << "no introduction";
        tmux.send_text("G");
        ASSERT_TRUE(tmux.wait_for_frequency("  14.150"));
    }
    void TearDown() override { tmux.kill_server(); }


    TmuxSession tmux;
};

TEST_P(HostileInput, SequencesChangeNothingInTheCommandCycle) {
    const std::vector<std::string> before = tmux.text_rows();
    for (const Sequence& seq : kSequences) tmux.send_hex(seq.hex);
    // A key whose effect shows proves that everything sent before it has been read.
    tmux.send_text("[");
    ASSERT_TRUE(tmux.wait_for_row(22, kStoredMessage));
    std::vector<std::string> after = tmux.text_rows();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t r = 0; r < after.size(); ++r) {
        if (r == 21) continue;  // the status line, which the store changed
        EXPECT_EQ(after[r], before[r]) << "row " << r + 1;
    }
}

TEST_P(HostileInput, SequencesAreNeitherEchoedNorTypedInAPrompt) {
    tmux.send_text("f");
    ASSERT_TRUE(tmux.wait_for_row(25, kFrequencyPrompt));
    tmux.send_text("1");
    for (const Sequence& seq : kSequences) tmux.send_hex(seq.hex);
    tmux.send_text("2");
    ASSERT_TRUE(tmux.wait_for_row(25, kFrequencyPrompt + "12 "));
    std::string row = tmux.text_rows().at(24);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, kFrequencyPrompt + "12");
    tmux.send_key("Enter");
    EXPECT_TRUE(tmux.wait_for_frequency("  12.000"));
}

TEST_P(HostileInput, BracketedPasteDeliversOnlyItsText) {
    tmux.send_text("f");
    ASSERT_TRUE(tmux.wait_for_row(25, kFrequencyPrompt));
    tmux.send_hex("1b 5b 32 30 30 7e 32 31 2e 35 1b 5b 32 30 31 7e 0d");  // "21.5" Enter
    EXPECT_TRUE(tmux.wait_for_frequency("  21.500"));
}

// Bytes beyond ASCII reach the number reader, which shows one mark for the character
// and refuses the token, instead of reading "7·5" as 75.
TEST_P(HostileInput, ACharacterBeyondAsciiSpoilsItsNumber) {
    tmux.send_text("f");
    ASSERT_TRUE(tmux.wait_for_row(25, kFrequencyPrompt));
    tmux.send_text("7\u00b75");
    ASSERT_TRUE(tmux.wait_for_row(25, kFrequencyPrompt + "7?5"));
    tmux.send_key("Enter");
    tmux.send_text("8");
    ASSERT_TRUE(tmux.wait_for_row(25, kFrequencyPrompt + "8"));
    tmux.send_key("Enter");
    EXPECT_TRUE(tmux.wait_for_frequency("   8.000"));
}

// Flow control would stop the program's output at Ctrl-S until Ctrl-Q; it is off, so
// the keys after it act and Q ends the program at once.
TEST_P(HostileInput, CtrlSFreezesNothing) {
    tmux.send_key("C-s");
    tmux.send_text("4");
    ASSERT_TRUE(tmux.wait_for_frequency("  14.192"));
    tmux.send_text("q");
    EXPECT_TRUE(TmuxSession::wait_until([&] { return tmux.exit_status() != -1; }, 2.0))
        << "Q did not end the program";
    EXPECT_EQ(tmux.exit_status(), 0);
    EXPECT_EQ(tmux.stty_after(), tmux.stty_before()) << "terminal settings not restored";
}

INSTANTIATE_TEST_SUITE_P(Terminals, HostileInput,
                         ::testing::Values("xterm-256color", "screen-256color"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
