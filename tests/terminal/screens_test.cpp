// The whole program in a real (tmux) terminal: the screens it shows must be the
// in-memory golden screens, text and colours, on terminals of 256, 88 and 8 colours;
// keys typed at the terminal must reach it.

#include <gtest/gtest.h>

#include <string>

#include "pane_render.h"
#include "screens/console.h"
#include "screens/windows.h"
#include "tests/support/golden.h"
#include "tmux_session.h"

namespace {

const std::string kIntroMenu =
    " E(nter data now),  M(ore notes),  G(5RV),  O(ne sixty),  Q(uit program) ...  ";
const std::string kStoreHint =
    " To store above set of input data: hit \"[\".    To recall later: hit \"]\".";
const std::string kStoredMessage = " Above data set stored.  To recall later: hit \"]\".";
const std::string kFrequencyPrompt = " Enter operating frequency, mega-Hertz ....  ";

struct Term {
    const char* name;
    int colours;
};

void PrintTo(const Term& term, std::ostream* os) { *os << term.name; }

std::string test_name(const ::testing::TestParamInfo<Term>& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

/// Rows 22 to 25 of the main screen, drawn by the window procedures themselves.
std::string bottom_rows(const std::string& status) {
    Console con;
    W22(con);
    con.write(status);
    W23(con);
    con.write(" Vary frequency with keys: 1,2 3,4   Dipole length: 5,6   Twinline length: 7,8");
    W24(con);
    con.write(" Coax length: 9,0      Height: Z,X      Twinline Zo: R,T      Coax Zo: Y,U");
    W25(con);
    con.write(" Hit A..Z to change data.  G(5RV), O(ne sixty), I(ntro) or Q(uit program) ... ");
    return golden::render(con, 22, 25);
}

class Screens : public ::testing::TestWithParam<Term> {
protected:
    void SetUp() override {
        int status = 0;
        run_shell(std::string("infocmp ") + GetParam().name + " >/dev/null 2>&1", &status);
        if (status != 0) GTEST_SKIP() << "no terminal description for " << GetParam().name;
        tmux.start(GetParam().name);
        ASSERT_TRUE(tmux.wait_for_row(25, kIntroMenu)) << "no introduction";
    }
    void TearDown() override { tmux.kill_server(); }

    /// Waits for rows first..last to equal `expected`; then compares them for the diff.
    void expect_rows(const std::string& expected, int first, int last) {
        PaneRows pane;
        const auto matches = [&] {
            pane = tmux.cells();
            return golden_as_seen(expected, pane, first, last) ==
                   render_pane(pane, GetParam().colours, first, last);
        };
        TmuxSession::wait_until(matches);
        EXPECT_EQ(golden_as_seen(expected, pane, first, last),
                  render_pane(pane, GetParam().colours, first, last));
    }
    void expect_golden(const std::string& name, int first, int last) {
        SCOPED_TRACE("golden " + name);
        expect_rows(golden::load(name), first, last);
    }
    void expect_main_screen(const std::string& preset) {
        expect_golden(preset + "_panels", 1, 6);
        expect_golden(preset + "_results", 7, 21);
        expect_rows(bottom_rows(kStoreHint), 22, 25);
    }

    TmuxSession tmux;
};

TEST_P(Screens, IntroductionAndBothPresetsMatchTheirGoldenScreens) {
    expect_golden("intro", 1, 25);
    tmux.send_text("o");
    expect_main_screen("topband");
    tmux.send_text("g");
    expect_main_screen("g5rv");
}

// The screen types cannot erase in colour, so curses writes every blank cell and the
// capture holds them all; the others erase line ends in colour, which tmux leaves out
// of a capture. On 88 colours the sixteen basic ones are used.
INSTANTIATE_TEST_SUITE_P(Terminals, Screens,
                         ::testing::Values(Term{"xterm-256color", 256},
                                           Term{"screen-256color", 256}, Term{"rxvt-unicode", 88},
                                           Term{"xterm", 8}, Term{"screen", 8}),
                         test_name);

class Session : public Screens {};

TEST_P(Session, SweepKeysMoveTheFrequencyAndTheResultsAndBackAgain) {
    tmux.send_text("G");
    ASSERT_TRUE(tmux.wait_for_frequency("  14.150"));
    const auto g5rv = tmux.text_rows();
    tmux.send_text("4");  // 14.15 * 1.003
    ASSERT_TRUE(tmux.wait_for_frequency("  14.192"));
    EXPECT_NE(tmux.text_rows(), g5rv) << "results did not move";
    tmux.send_text("3");
    expect_main_screen("g5rv");
    tmux.send_text("2222222222");  // 14.15 * 1.0001^10
    ASSERT_TRUE(tmux.wait_for_frequency("  14.164"));
    auto swept = tmux.text_rows();
    EXPECT_NE(std::vector(swept.begin() + 6, swept.begin() + 21),
              std::vector(g5rv.begin() + 6, g5rv.begin() + 21))
        << "results did not move";
    tmux.send_text("1111111111");
    expect_main_screen("g5rv");
}

TEST_P(Session, FrequencyPromptTakesDigitsWithBackspaceAndEsc) {
    tmux.send_text("G");
    ASSERT_TRUE(tmux.wait_for_frequency("  14.150"));
    tmux.send_text("f");
    ASSERT_TRUE(tmux.wait_for_row(25, kFrequencyPrompt));
    tmux.send_text("12");
    tmux.send_key("BSpace");  // DEL, which curses turns into its Backspace key code
    ASSERT_TRUE(tmux.wait_for_row(25, kFrequencyPrompt + "1 "));
    tmux.send_text("95");
    tmux.send_key("C-h");  // the other Backspace, arriving as it is
    ASSERT_TRUE(tmux.wait_for_row(25, kFrequencyPrompt + "19 "));
    // Cursor and function keys, known to the terminal or not, are no Esc and no text.
    tmux.send_key("Up");
    tmux.send_key("F5");
    tmux.send_hex("1b 5b 39 39 3b 35 7e");
    tmux.send_text("7");
    ASSERT_TRUE(tmux.wait_for_row(25, kFrequencyPrompt + "197 "));
    tmux.send_key("Escape");
    // Well within the second that curses waits after an Esc unless told otherwise.
    ASSERT_TRUE(tmux.wait_for_row(25, kFrequencyPrompt + " ", 0.5)) << "Esc did not clear the line";
    tmux.send_text("7.1");
    tmux.send_key("Enter");
    EXPECT_TRUE(tmux.wait_for_frequency("   7.100"));
    EXPECT_TRUE(tmux.wait_for_row(25, " Hit A..Z to change data."));
}

TEST_P(Session, BracketsStoreAndRecallTheInputs) {
    tmux.send_text("G");
    ASSERT_TRUE(tmux.wait_for_frequency("  14.150"));
    tmux.send_text("[");
    ASSERT_TRUE(tmux.wait_for_row(22, kStoredMessage));
    tmux.send_text("444");
    ASSERT_TRUE(tmux.wait_for_row(22, kStoreHint));
    ASSERT_TRUE(tmux.wait_for_frequency("  14.278"));  // 14.15 * 1.003^3
    tmux.send_text("]");
    expect_main_screen("g5rv");
}

TEST_P(Session, IntroductionNotesAndBackAgain) {
    tmux.send_text("G");
    ASSERT_TRUE(tmux.wait_for_frequency("  14.150"));
    tmux.send_text("i");
    expect_golden("intro", 1, 25);
    struct Page {
        int heading_row;
        const char* heading;
        const char* menu;
    };
    const char* more = " M(ore notes),  Q(uit program) ....  ";
    const char* more_wide = " M(ore notes),  Q(uit program) ....   ";
    const Page pages[] = {
        {1, "                             Program input data.", more},
        {1, "                             Program output data.", more_wide},
        {1, "                                     Baluns", more_wide},
        {2, "                        The Tuner - an L-Match Network.", more},
        {1, "    Uncertainties in performance predictions due to program and environment.", more},
        {1, "                                 Hints and Tips.",
         " E(nter data now),  B(egin again),  G(5RV),  O(ne sixty),  Q(uit program) ..  "},
    };
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE("notes page " + std::to_string(n + 1));
        tmux.send_text("m");
        ASSERT_TRUE(tmux.wait_for_row(pages[n].heading_row, pages[n].heading));
        ASSERT_TRUE(tmux.wait_for_row(25, pages[n].menu));
        if (n == 3) expect_golden("notes4", 1, 25);
    }
    tmux.send_text("b");
    expect_golden("intro", 1, 25);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Session, ::testing::Values(Term{"xterm-256color", 256}),
                         test_name);

}  // namespace
