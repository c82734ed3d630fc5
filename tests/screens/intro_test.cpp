// The introduction page and the six notes pages: menus, ignored keys, quitting, and the
// layout of every page (lines that fit, paragraph lengths, nothing scrolled away).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/intro.h"
#include "state/inputs.h"
#include "screens/scripted_keys.h"
#include "tests/support/golden.h"

namespace {

constexpr int kReturned = -1;  ///< INTRODUCTION came back instead of ending the program
constexpr int kPages = 7;      ///< page 0 is the introduction, 1 to 6 the notes

/// The keys that lead from the introduction to page `n`.
std::string to_page(int n) { return std::string(n, 'M'); }

const char* const kMenus[kPages] = {
    " E(nter data now),  M(ore notes),  G(5RV),  O(ne sixty),  Q(uit program) ...  ",
    " M(ore notes),  Q(uit program) ....  ",
    " M(ore notes),  Q(uit program) ....   ",
    " M(ore notes),  Q(uit program) ....   ",
    " M(ore notes),  Q(uit program) ....  ",
    " M(ore notes),  Q(uit program) ....  ",
    " E(nter data now),  B(egin again),  G(5RV),  O(ne sixty),  Q(uit program) ..  ",
};

const char* const kMenuKeys[kPages] = {"EGMOQ", "MQ", "MQ", "MQ", "MQ", "MQ", "BEGOQ"};

class IntroPages : public ::testing::Test {
protected:
    SystemState s;
    Console con;
    ScriptedKeys keys;

    /// Runs INTRODUCTION on `script`; the exit status, or kReturned.
    int run(const std::string& script) {
        keys = ScriptedKeys(script);
        con.set_key_source(&keys);
        int status = kReturned;
        try {
            INTRODUCTION(s, con);
        } catch (const ProgramEnd& end) {
            status = end.status;
        }
        con.set_key_source(nullptr);
        return status;
    }

    /// The screen of page `n`, reached on a fresh console, while it waits for a key.
    std::string screen_of_page(int n) {
        con = Console();
        EXPECT_EQ(run(to_page(n)), kStatusInputEnded);
        return golden::render(con);
    }
};

// ---- Keys ------------------------------------------------------------------------------

TEST_F(IntroPages, QOnEveryPageClearsTheScreenAndEndsWithStatusZero) {
    for (int n = 0; n < kPages; ++n)
        for (char q : {'Q', 'q'}) {
            SCOPED_TRACE("page " + std::to_string(n) + " key " + q);
            con = Console();
            EXPECT_EQ(run(to_page(n) + q + "E"), 0);
            EXPECT_EQ(keys.remaining(), 1u);  // nothing read after Q
            for (int r = 1; r <= Console::kRows; ++r)
                for (int c = 1; c <= Console::kCols; ++c)
                    ASSERT_EQ(con.at(c, r), (Cell{' ', 7, 0})) << "column " << c << " row " << r;
            EXPECT_EQ(con.cursor_col(), 1);
            EXPECT_EQ(con.cursor_row(), 1);
        }
}

TEST_F(IntroPages, KeysOutsideTheMenuChangeNothing) {
    for (int n = 0; n < kPages; ++n) {
        SCOPED_TRACE("page " + std::to_string(n));
        const std::string menu_keys = kMenuKeys[n];
        std::string ignored;
        for (int key = 0; key < 256; ++key) {
            const char ch = static_cast<char>(key);
            const char upper = ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
            if (menu_keys.find(upper) == std::string::npos) ignored += ch;
        }
        const std::string before = screen_of_page(n);
        const auto drawn = con.output_count();
        con = Console();
        EXPECT_EQ(run(to_page(n) + ignored), kStatusInputEnded);
        EXPECT_EQ(keys.remaining(), 0u);
        EXPECT_EQ(golden::render(con), before);
        EXPECT_EQ(con.output_count(), drawn) << "an ignored key drew something";
    }
}

TEST_F(IntroPages, MGoesOnToTheNextNotesPageInEitherCase) {
    for (int n = 0; n + 1 < kPages; ++n) {
        SCOPED_TRACE("from page " + std::to_string(n));
        const std::string here = screen_of_page(n);
        const std::string next = screen_of_page(n + 1);
        EXPECT_NE(here, next);
        con = Console();
        EXPECT_EQ(run(to_page(n) + "m"), kStatusInputEnded);
        EXPECT_EQ(golden::render(con), next);
    }
}

TEST_F(IntroPages, ChoicesComeBackInUpperCase) {
    struct Case {
        std::string script;
        char choice;
    };
    const std::string last = to_page(6);
    const Case cases[] = {
        {"E", 'E'},         {"e", 'E'},         {"G", 'G'},         {"g", 'G'},
        {"O", 'O'},         {"o", 'O'},         {"x7I\x1b" "E", 'E'}, {last + "B", 'B'},
        {last + "b", 'B'},  {last + "E", 'E'},  {last + "e", 'E'},  {last + "G", 'G'},
        {last + "g", 'G'},  {last + "O", 'O'},  {last + "o", 'O'},  {"mMmMmMzB", 'B'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script + "Q"), kReturned);
        EXPECT_EQ(s.CHOICE, c.choice);
        EXPECT_EQ(keys.remaining(), 1u);
    }
}

TEST_F(IntroPages, BeginAgainDrawsTheIntroductionAnew) {
    const std::string fresh = screen_of_page(0);
    ASSERT_EQ(run(to_page(6) + "B"), kReturned);
    EXPECT_EQ(run(""), kStatusInputEnded);
    EXPECT_EQ(golden::render(con), fresh);
}

TEST_F(IntroPages, ThePagesLeaveTheInputsAndTheStoredSetAlone) {
    for (std::size_t i = 0; i < kInputOrder.size(); ++i) {
        s.*kInputOrder[i] = 1.5 + double(i);
        s.*kStoredOrder[i] = 100.25 + double(i);
    }
    const SystemState before = s;
    ASSERT_EQ(run(to_page(6) + "G"), kReturned);
    for (std::size_t i = 0; i < kInputOrder.size(); ++i) {
        EXPECT_EQ(s.*kInputOrder[i], before.*kInputOrder[i]);
        EXPECT_EQ(s.*kStoredOrder[i], before.*kStoredOrder[i]);
    }
}

// ---- Layout on the screen --------------------------------------------------------------

/// Where a page's body starts and how many rows each heading or paragraph takes, one
/// empty row between them; every body ends on row 23.
struct BodyLayout {
    int first_row;
    std::vector<int> runs;
};

const BodyLayout kLayouts[kPages] = {
    {6, {8, 5, 2}},          {1, {1, 4, 4, 4, 3, 2}}, {1, {1, 6, 4, 1, 7}}, {1, {1, 7, 4, 1, 6}},
    {2, {1, 3, 4, 4, 6}},    {1, {1, 4, 6, 4, 4}},    {1, {1, 2, 6, 4, 6}},
};

/// Rows `from`..`to` as '#' (something written) and '.' (blank).
std::string row_pattern(const Console& con, int from, int to) {
    std::string out;
    for (int r = from; r <= to; ++r) out += con.row_text(r) == std::string(80, ' ') ? '.' : '#';
    return out;
}

std::string expected_pattern(const BodyLayout& layout, int from, int to) {
    std::string out(layout.first_row - from, '.');
    for (int run : layout.runs) out += std::string(run, '#') + '.';
    out.resize(to - from + 1, '.');
    return out;
}

TEST_F(IntroPages, EveryPageShowsItsParagraphsWithNothingScrolledAway) {
    for (int n = 0; n < kPages; ++n) {
        SCOPED_TRACE("page " + std::to_string(n));
        screen_of_page(n);
        // The introduction's body window starts on row 5, and W24 covers its last row.
        const int from = n == 0 ? 5 : 1, to = n == 0 ? 23 : 24;
        EXPECT_EQ(row_pattern(con, from, to), expected_pattern(kLayouts[n], from, to))
            << "rows " << from << " to " << to;
        for (int r = 1; r <= Console::kRows; ++r) {
            const std::string row = con.row_text(r);
            if (row == std::string(80, ' ')) continue;
            EXPECT_EQ(row[0], ' ') << "row " << r << " does not begin with a space";
            EXPECT_EQ(row[79], ' ') << "row " << r << " runs into column 80";
        }
    }
}

TEST_F(IntroPages, NotesHeadingsAreYellowAndTheirTextLightCyanOnBlack) {
    for (int n = 1; n < kPages; ++n) {
        SCOPED_TRACE("page " + std::to_string(n));
        screen_of_page(n);
        for (int r = 1; r <= 24; ++r) {
            const std::string text = con.row_text(r);
            const bool heading = text[1] == ' ';  // paragraph lines start with one space only
            std::string want_fg = con.fg_row(r);
            for (int c = 0; c < 80; ++c)
                if (text[c] != ' ') want_fg[c] = heading ? 'E' : 'B';
            EXPECT_EQ(con.fg_row(r), want_fg) << "row " << r << ": " << text;
            EXPECT_EQ(con.bg_row(r), std::string(80, '0')) << "row " << r;
        }
    }
}

TEST_F(IntroPages, EachPageShowsItsMenuWithItsTrailingBlanks) {
    for (int n = 0; n < kPages; ++n) {
        SCOPED_TRACE("page " + std::to_string(n));
        screen_of_page(n);
        const std::string menu = kMenus[n];
        EXPECT_EQ(con.row_text(25), menu + std::string(80 - menu.size(), ' '));
        EXPECT_EQ(con.fg_row(25), std::string(80, 'F'));
        EXPECT_EQ(con.bg_row(25), std::string(80, '4'));
        EXPECT_EQ(con.cursor_row(), 25);
        EXPECT_EQ(con.cursor_col(), int(menu.size()) + 1);  // the trailing blanks were written
    }
}

TEST_F(IntroPages, GoldenIntroduction) {
    screen_of_page(0);
    golden::expect_screen(con, "intro");
}

TEST_F(IntroPages, GoldenNotesPageFour) {
    screen_of_page(4);
    golden::expect_screen(con, "notes4");
}

// ---- The text tables -------------------------------------------------------------------

/// The number of lines of each paragraph of a page, in order.
std::vector<int> paragraph_lengths(const TextPage& page) {
    std::vector<int> lengths;
    for (const PageLine& line : page.lines) {
        if (line.kind == LineKind::Para) lengths.push_back(0);
        if (line.kind != LineKind::Head && !lengths.empty()) ++lengths.back();
    }
    return lengths;
}

std::vector<std::string> headings(const TextPage& page) {
    std::vector<std::string> out;
    for (const PageLine& line : page.lines)
        if (line.kind == LineKind::Head) out.emplace_back(line.text);
    return out;
}

void expect_fits(std::string_view text, bool one_space) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], ' ') << '"' << text << '"';
    if (one_space) {
        EXPECT_NE(text[1], ' ') << '"' << text << '"';
    }
    EXPECT_LE(text.size(), 79u) << '"' << text << '"';
    for (char ch : text) EXPECT_TRUE(ch >= 0x20 && ch <= 0x7e) << '"' << text << '"';
}

TEST(IntroTexts, EveryLineBeginsWithOneSpaceAndFitsIn79Columns) {
    const IntroTexts& intro = intro_texts();
    for (std::string_view text : {intro.title, intro.subtitle, intro.guidance})
        expect_fits(text, false);
    std::vector<const TextPage*> pages{&intro.page};
    for (const TextPage& page : notes_pages()) pages.push_back(&page);
    for (const TextPage* page : pages) {
        expect_fits(page->menu, true);
        for (const PageLine& line : page->lines)
            expect_fits(line.text, line.kind != LineKind::Head);
    }
}

TEST(IntroTexts, ParagraphsHaveTheirStatedNumberOfLines) {
    const std::vector<std::vector<int>> want = {
        {8, 5, 2}, {4, 4, 4, 3, 2}, {6, 4, 7}, {7, 4, 6}, {3, 4, 4, 6}, {4, 6, 4, 4}, {2, 6, 4, 6}};
    EXPECT_EQ(paragraph_lengths(intro_texts().page), want[0]);
    ASSERT_EQ(notes_pages().size(), 6u);
    for (std::size_t n = 0; n < 6; ++n)
        EXPECT_EQ(paragraph_lengths(notes_pages()[n]), want[n + 1]) << "notes page " << n + 1;
}

TEST(IntroTexts, FixedTextsAreExact) {
    const IntroTexts& intro = intro_texts();
    EXPECT_EQ(intro.title, " Program Name: VELMORA.exe");
    EXPECT_EQ(intro.subtitle, "               TUNER + COAX LINE + BALUN + BALANCED LINE + DIPOLE");
    EXPECT_EQ(intro.guidance,
              " Enter menu selections and all numerical data on bottom line against cursor.");
    EXPECT_EQ(intro.page.menu, kMenus[0]);
    EXPECT_EQ(intro.page.keys, kMenuKeys[0]);
    EXPECT_TRUE(headings(intro.page).empty());
    const std::vector<std::vector<std::string>> want = {
        {"                             Program input data."},
        {"                             Program output data.",
         "   Multiband antennas - Searching for minimum SWR and resonance frequencies."},
        {"                                     Baluns",
         "                    Storage facility for program input data."},
        {"                        The Tuner - an L-Match Network."},
        {"    Uncertainties in performance predictions due to program and environment."},
        {"                                 Hints and Tips."},
    };
    for (std::size_t n = 0; n < 6; ++n) {
        SCOPED_TRACE("notes page " + std::to_string(n + 1));
        const TextPage& page = notes_pages()[n];
        EXPECT_EQ(headings(page), want[n]);
        EXPECT_EQ(page.lines.front().kind, LineKind::Head);
        EXPECT_EQ(page.menu, kMenus[n + 1]);
        EXPECT_EQ(page.keys, kMenuKeys[n + 1]);
    }
}

}  // namespace
