// The deck writer: every card of a fixed station's deck against a golden file, the
// ground and loss variants, the segment counts, and names that try to be cards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nec/deck.h"

namespace {

const NecAntenna kBackGarden{"Back garden doublet", 31.401, 10, 1.63, 120, {}};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream ss(text);
    for (std::string line; std::getline(ss, line);) out.push_back(line);
    return out;
}

// The card names in order ("CM", "GW", ...): what a reader of the deck acts on.
std::vector<std::string> card_names(const std::string& deck) {
    std::vector<std::string> out;
    for (const std::string& line : lines_of(deck)) out.push_back(line.substr(0, 2));
    return out;
}

std::string golden(const std::string& name, const std::string& actual) {
    const std::string path = std::string(TEST_DATA_DIR) + "/nec/golden/" + name;
    if (std::getenv("GOLDEN_UPDATE")) std::ofstream(path, std::ios::binary) << actual;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(Deck, TwoFrequenciesOverSoilMatchTheGoldenDeckCardForCard) {
    const std::vector<double> mhz = {14.15, 3.6};
    const std::string deck = write_decks(kBackGarden, mhz, DeckOptions{});
    EXPECT_EQ(deck, golden("back_garden_soil.nec", deck));
}

TEST(Deck, OneFrequencyIsTheSameProblemAsInTheMultiFrequencyFile) {
    const std::string one = write_deck(kBackGarden, 14.15, {});
    const std::vector<double> both = {14.15, 3.6};
    const std::string many = write_decks(kBackGarden, both, {});
    EXPECT_EQ(many.substr(0, many.find("NX\n")), one.substr(0, one.size() - 3));
    EXPECT_EQ(one.substr(one.size() - 3), "EN\n");
}

TEST(Deck, GroundAndConductorChoicesChangeOnlyTheirCards) {
    const std::string kCuts = "RP 0 91 3 1000 0 -90 1 90";
    struct Case {
        DeckOptions options;
        std::vector<std::string> ground_cards;  // GE, LD, GN and RP lines, in order
    };
    const std::vector<Case> cases = {
        {{NecGround::Soil, 13, false, {}},
         {"GE 1", "LD 5 0 0 0 58000000", "GN 2 0 0 0 13 0.00833333333333",
          "RP 0 31 61 1001 0 0 3 6", kCuts}},
        {{NecGround::Soil, 5, false, {}},
         {"GE 1", "LD 5 0 0 0 58000000", "GN 2 0 0 0 5 0.00833333333333",
          "RP 0 31 61 1001 0 0 3 6", kCuts}},
        {{NecGround::Perfect, 13, false, {}},
         {"GE 1", "LD 5 0 0 0 58000000", "GN 1", "RP 0 31 61 1001 0 0 3 6", kCuts}},
        {{NecGround::Free, 13, false, {}},
         {"GE 0", "LD 5 0 0 0 58000000", "RP 0 61 61 1001 0 0 3 6", kCuts}},
        {{NecGround::Free, 13, true, {}}, {"GE 0", "RP 0 61 61 1001 0 0 3 6", kCuts}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const std::string& line : lines_of(deck_body(kBackGarden, 14.15, c.options)))
            if (line.starts_with("GE") || line.starts_with("LD") || line.starts_with("GN") ||
                line.starts_with("RP"))
                got.push_back(line);
        EXPECT_EQ(got, c.ground_cards) << ground_name(c.options.ground) << " eps " << c.options.eps;
    }
}

TEST(Deck, SegmentsAreOddAtLeastTwentyPerHalfWaveAndBounded) {
    struct Case {
        double length_m, mhz;
        int segments;
        bool bounded;
    };
    const std::vector<Case> cases = {
        {31.401, 14.15, 61, false},  // 59.2 wanted -> 60 -> odd
        {31.401, 1.8, 21, false},    // a short wire keeps the minimum
        {80, 50, 535, false},        // 533.3 -> 534 -> odd
        {10.6, 14.15, 21, false},
        {4000, 54, 1001, true},      // 28800 wanted
        {1000, 7.5, 1001, false},    // exactly 1000 wanted: the bound, not short of it
        {1000, 7.6, 1001, true},
    };
    for (const Case& c : cases) {
        const Segmentation s = segmentation(c.length_m, c.mhz);
        EXPECT_EQ(s.segments, c.segments) << c.length_m << " m at " << c.mhz << " MHz";
        EXPECT_EQ(s.bounded, c.bounded) << c.length_m << " m at " << c.mhz << " MHz";
        EXPECT_EQ(s.segments % 2, 1);
    }
    // The source sits on the middle segment of whichever count was chosen.
    EXPECT_NE(deck_body({"", 4000, 10, 2, 100, {}}, 54, {}).find("EX 0 1 501 0 1 0\n"),
              std::string::npos);
    EXPECT_NE(write_deck({"", 4000, 10, 2, 100, {}}, 54, {}).find("(bounded"), std::string::npos);
}

TEST(Deck, AStationNameCanNeverAddOrChangeACard) {
    const std::string plain = write_deck(kBackGarden, 14.15, {});
    const std::vector<std::string> hostile_names = {
        "Mine\nGW 2 9 0 0 0 0 0 1 0.001\nEN",
        "Mine\rEX 0 1 1 0 100 0",
        "tab\there\x1b[2J and bell\a",
        "caf\xc3\xa9 \xe2\x80\xa8 separator",
        std::string(300, 'N') + "\nEN",
    };
    for (const std::string& name : hostile_names) {
        NecAntenna a = kBackGarden;
        a.name = name;
        const std::string deck = write_deck(a, 14.15, {});
        EXPECT_EQ(card_names(deck), card_names(plain)) << name;
        EXPECT_EQ(deck_body(a, 14.15, {}), deck_body(kBackGarden, 14.15, {})) << name;
        for (const std::string& line : lines_of(deck)) {
            EXPECT_LE(line.size(), 80u) << name;
            for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << name;
        }
    }
    NecAntenna a = kBackGarden;
    a.name = "Mine\nGW 2 9";
    EXPECT_NE(write_deck(a, 14.15, {}).find("CM station: Mine GW 2 9\n"), std::string::npos);
}
