#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "state/presets.h"
#include "tests/app/session.h"

namespace {

std::vector<double> topband_inputs() {
    SystemState t;
    TOPBAND(t);
    std::vector<double> v;
    for (auto field : kInputOrder) v.push_back(t.*field);
    return v;
}

// Bit-for-bit comparison: a copy must not be rounded anywhere.
void expect_bits_equal(const std::vector<double>& a, const std::vector<double>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a[i]), std::bit_cast<std::uint64_t>(b[i]))
            << kInputs[i].file_key << ": " << a[i] << " vs " << b[i];
}

std::string cell_text(const Console& con, int row, int col, int width) {
    return con.row_text(row).substr(col - 1, width);
}

TEST(StartUp, LoadsTheSixtyMetrePresetAndStoresIt) {
    Session p;
    EXPECT_EQ(p.run(""), kStatusInputEnded);
    expect_bits_equal(p.inputs(), topband_inputs());
    expect_bits_equal(p.stored(), topband_inputs());
}

// Each sweep key from the 160-metre preset, one press, exact factor or step.
TEST(CommandCycle, SweepKeysApplyTheirExactFactorsAndSteps) {
    struct Case {
        char key;
        double SystemState::*field;
        double expected;
    } cases[] = {
        {'1', &SystemState::FREQ, 1.9 / 1.0001}, {'2', &SystemState::FREQ, 1.9 * 1.0001},
        {'3', &SystemState::FREQ, 1.9 / 1.003},  {'4', &SystemState::FREQ, 1.9 * 1.003},
        {'5', &SystemState::LX, 80 - 0.005},     {'6', &SystemState::LX, 80 + 0.005},
        {'7', &SystemState::L2, 15 - 0.01},      {'8', &SystemState::L2, 15 + 0.01},
        {'9', &SystemState::L3, 1 - 0.01},       {'0', &SystemState::L3, 1 + 0.01},
        {'Z', &SystemState::H1, 15 / 1.005 - 0.02}, {'X', &SystemState::H1, 15 * 1.005 + 0.02},
        {'R', &SystemState::ZO2, 450 / 1.005},   {'T', &SystemState::ZO2, 450 * 1.005},
        {'Y', &SystemState::ZO3, 52 / 1.005},    {'U', &SystemState::ZO3, 52 * 1.005},
    };
    for (const Case& c : cases) {
        Session p;
        p.run(std::string("O") + c.key);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(p.s.*c.field),
                  std::bit_cast<std::uint64_t>(c.expected))
            << "key " << c.key << " gave " << p.s.*c.field;
    }
}

// A value typed onto a bound, then swept past it: the next cycle puts it back on the
// bound, in the state and in its panel cell.
TEST(CommandCycle, ClampsBringSweptValuesBackToTheirBounds) {
    const struct {
        const char* keys;
        double SystemState::*field;
        double expected;
        int row, col;  ///< where its panel cell starts
        const char* cell;
    } cases[] = {
        {"OF1\r13", &SystemState::FREQ, 1.0, 6, 72, "   1.000"},  // fine, then coarse down
        {"OE0.005\r7", &SystemState::L2, 0.0001, 2, 45, "   0.000"},
        {"OE0.005\r78", &SystemState::L2, 0.0001 + 0.01, 2, 45, "   0.010"},
        {"OH1000\rX", &SystemState::H1, 1000.0, 3, 72, "  1000.0"},
        {"OH0.1\rZ", &SystemState::H1, 0.1, 3, 72, "     0.1"},
        {"OL0.5\r5", &SystemState::LX, 0.5, 2, 72, "   0.500"},
        {"ON40\rR", &SystemState::ZO2, 40.0, 3, 45, "    40.0"},
        {"OP20\rY", &SystemState::ZO3, 20.0, 3, 18, "    20.0"},
    };
    for (const auto& c : cases) {
        Session p;
        p.run(c.keys);
        EXPECT_EQ(p.s.*c.field, c.expected) << c.keys;
        EXPECT_EQ(cell_text(p.con, c.row, c.col, 8), c.cell) << c.keys;
    }
}

TEST(CommandCycle, FrequencySweepsPastSixtyWithoutLimit) {
    Session p;
    p.run("OF60\r" + std::string(10, '4'));
    EXPECT_GT(p.s.FREQ, 60.0);
    EXPECT_NEAR(p.s.FREQ, 60 * std::pow(1.003, 10), 1e-9);
}

TEST(CommandCycle, HeightDownThenUpEndsATenthOfAMillimetreLower) {
    Session p;
    p.run("OZX");
    EXPECT_NEAR(p.s.H1, 15 - 0.0001, 1e-12);
}

TEST(CommandCycle, LowerCaseLettersActLikeCapitals) {
    Session p;
    p.run("ol");
    const std::string prompt = " Enter end-to-end length of dipole, metres ....   ";
    EXPECT_EQ(cell_text(p.con, 25, 1, int(prompt.size())), prompt);
    Session q;
    EXPECT_EQ(q.run("oq"), 0);
}

// Keys outside the accepted set are read and dropped: nothing is drawn or changed.
TEST(CommandCycle, IgnoredKeysCauseNoRedraw) {
    Session p;
    std::vector<std::uint64_t> counts;
    std::vector<std::string> rows;
    p.run("O \r.!-\x1b\x7f", [&](const Console& con, std::size_t) {
        counts.push_back(con.output_count());
        rows.push_back(con.row_text(22) + con.row_text(25));
    });
    // Reads: the introduction's, then one per key on the main screen.
    ASSERT_EQ(counts.size(), 9u);
    for (std::size_t i = 2; i < counts.size(); ++i) {
        EXPECT_EQ(counts[i], counts[1]) << "read " << i;
        EXPECT_EQ(rows[i], rows[1]);
    }
    EXPECT_EQ(p.con.cursor_row(), 25);
    EXPECT_EQ(p.con.cursor_col(), 79);
}

TEST(CommandCycle, NeutralKeysRecomputeAndRedrawTheSameValues) {
    Session p;
    std::vector<std::uint64_t> counts;
    std::vector<std::string> screens;
    p.run("OJM", [&](const Console& con, std::size_t) {
        counts.push_back(con.output_count());
        std::string all;
        for (int r = 1; r <= 25; ++r) all += con.row_text(r) + con.fg_row(r) + con.bg_row(r);
        screens.push_back(all);
    });
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_GT(counts[2], counts[1]);
    EXPECT_GT(counts[3], counts[2]);
    EXPECT_EQ(screens[1], screens[2]);
    EXPECT_EQ(screens[2], screens[3]);
}

TEST(CommandCycle, StatusAndHelpLines) {
    Session p;
    std::vector<std::string> status;
    p.run("O[J", [&](const Console& con, std::size_t) { status.push_back(con.row_text(22)); });
    ASSERT_EQ(status.size(), 4u);
    const std::string hint =
        " To store above set of input data: hit \"[\".    To recall later: hit \"]\".";
    const std::string stored = " Above data set stored.  To recall later: hit \"]\".";
    EXPECT_EQ(status[1], hint + std::string(80 - hint.size(), ' '));
    EXPECT_EQ(status[2], stored + std::string(80 - stored.size(), ' '));
    EXPECT_EQ(status[3], status[1]);
    const std::string help23 =
        " Vary frequency with keys: 1,2 3,4   Dipole length: 5,6   Twinline length: 7,8";
    EXPECT_EQ(p.con.row_text(23), help23 + std::string(80 - help23.size(), ' '));
    EXPECT_EQ(p.con.row_text(24).substr(0, 74),
              " Coax length: 9,0      Height: Z,X      Twinline Zo: R,T      Coax Zo: Y,U");
    const std::string command =
        " Hit A..Z to change data.  G(5RV), O(ne sixty), I(ntro) or Q(uit program) ... ";
    EXPECT_EQ(p.con.row_text(25), command + std::string(80 - command.size(), ' '));
    // Colours of the four lines: green on black, blue on grey twice, white on red.
    EXPECT_EQ(p.con.at(2, 22).fg, 2);
    EXPECT_EQ(p.con.at(80, 22).bg, 0);
    EXPECT_EQ(p.con.at(2, 23).fg, 1);
    EXPECT_EQ(p.con.at(80, 24).bg, 7);
    EXPECT_EQ(p.con.at(2, 25).fg, 15);
    EXPECT_EQ(p.con.at(80, 25).bg, 4);
}

TEST(StoreAndRecall, RecallBeforeAnyStoreBringsBackTheStartUpPreset) {
    Session p;
    p.run("G]");
    expect_bits_equal(p.inputs(), topband_inputs());
}

TEST(StoreAndRecall, StoreChangeRecallIsExactToTheLastBit) {
    const std::string before_store = "O2244XXTU9";
    Session reference;
    reference.run(before_store);
    Session p;
    p.run(before_store + "[" + "3366R7F12\r" + "G" + "]");
    expect_bits_equal(p.inputs(), reference.inputs());
    expect_bits_equal(p.stored(), reference.inputs());
}

TEST(StoreAndRecall, PresetsLeaveTheStoredSetAlone) {
    Session reference;
    reference.run("O44");
    Session p;
    p.run("O44[GO");
    expect_bits_equal(p.stored(), reference.inputs());
    expect_bits_equal(p.inputs(), topband_inputs());
}

TEST(StoreAndRecall, StoredFrequencyAboveSixtyIsRecalledUnchanged) {
    Session reference;
    reference.run("OF60\r4444");
    Session p;
    p.run("OF60\r4444[O]");
    expect_bits_equal(p.inputs(), reference.inputs());
    EXPECT_GT(p.s.FREQ, 60.0);
}

TEST(CommandCycle, EOnTheMainScreenOpensOnlyTheTwinLineLengthPrompt) {
    Session p;
    std::vector<std::string> prompts;
    p.run("OE3\r", [&](const Console& con, std::size_t) { prompts.push_back(con.row_text(25)); });
    std::vector<double> expected = topband_inputs();
    expected[std::size_t(input_index(&SystemState::L2))] = 3;
    expect_bits_equal(p.inputs(), expected);
    ASSERT_EQ(prompts.size(), 5u);  // introduction, O, E's prompt: '3', Enter, command line
    EXPECT_EQ(prompts[2].substr(0, 53), " Enter length of balanced-twin feedline, metres .... ");
    EXPECT_EQ(prompts[4].substr(0, 25), " Hit A..Z to change data.");
}

TEST(CommandCycle, RestOfATypedLineAnswersTheNextPromptNotTheCommandKeys) {
    Session p;
    p.run("OF14 2\rL");
    EXPECT_EQ(p.s.FREQ, 14.0);  // the 2 was no sweep key
    EXPECT_EQ(p.s.LX, 2.0);     // it answered the dipole length prompt
}

TEST(CommandCycle, IReturnsToTheIntroductionAndBackKeepsEverything) {
    Session reference;
    reference.run("O44[22");
    Session p;
    std::vector<std::string> titles;
    p.run("O44[22I", [&](const Console& con, std::size_t) { titles.push_back(con.row_text(1)); });
    EXPECT_EQ(titles.back().substr(0, 27), " Program Name: VELMORA.exe ");
    expect_bits_equal(p.inputs(), reference.inputs());
    expect_bits_equal(p.stored(), reference.stored());

    // Back with G: the preset, and the results labels drawn afresh.
    Session g;
    g.run("O44I" "G");
    EXPECT_EQ(g.s.FREQ, 14.15);
    EXPECT_EQ(g.con.row_text(8).substr(32, 8), "CoaxLine");
}

TEST(CommandCycle, QQuitsWithStatusZeroAndABlankScreen) {
    Session p;
    EXPECT_EQ(p.run("OQ"), 0);
    for (int r = 1; r <= 25; ++r) {
        EXPECT_EQ(p.con.row_text(r), std::string(80, ' '));
        EXPECT_EQ(p.con.fg_row(r), std::string(80, '7'));
        EXPECT_EQ(p.con.bg_row(r), std::string(80, '0'));
    }
    EXPECT_EQ(p.con.cursor_col(), 1);
    EXPECT_EQ(p.con.cursor_row(), 1);
}

TEST(CommandCycle, MultiplyingSweepsStopAtTheLastFiniteValue) {
    SystemState s;
    Console con;
    NumberEntry entry;
    s.FREQ = 1.797e308;
    s.ZO2 = 1.797e308;
    s.ZO3 = 1.797e308;
    for (char key : std::string("4TU")) {
        s.CHOICE = key;
        run_key(s, con, entry);
    }
    EXPECT_EQ(s.FREQ, 1.797e308);
    EXPECT_EQ(s.ZO2, 1.797e308);
    EXPECT_EQ(s.ZO3, 1.797e308);
    s.FREQ = 1e300;
    s.CHOICE = '4';
    run_key(s, con, entry);
    EXPECT_EQ(s.FREQ, 1e300 * 1.003);  // an ordinary step is still taken
}

}  // namespace
