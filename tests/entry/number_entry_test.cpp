#include "entry/number_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "entry_fixture.h"
#include "screens/windows.h"

namespace {

const std::string kPrompt = " Enter it ....  ";
constexpr int kAfterPrompt = 17;  // column where typing begins

class NumberEntryTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        W25(con);
        con.write(kPrompt);
    }
    /// Reads one number, asserting it was taken without waiting for more keys.
    bool read(double& value) {
        bool ok = false;
        EXPECT_NO_THROW(ok = entry.read_number(con, value));
        return ok;
    }
};

struct TokenCase {
    const char* line;
    bool ok;
    double value;
};

// Every line is typed and ended with Enter; a failing token must leave nothing pending.
const TokenCase kTokens[] = {
    {".665", true, 0.665},      {"1e1", true, 10},        {"5.", true, 5},
    {"-2.5E-3", true, -2.5e-3}, {"+7", true, 7},          {"  42", true, 42},
    {"\t3", true, 3},           {"1e+2", true, 100},      {"007", true, 7},
    {"1e-999", true, 0},        {"nan", false, 0},        {"inf", false, 0},
    {"infinity", false, 0},     {"NAN", false, 0},        {"0x10", false, 0},
    {"1e", false, 0},           {".", false, 0},          {"+", false, 0},
    {"-", false, 0},            {"1,5", false, 0},        {"5a", false, 0},
    {"abc", false, 0},          {"1e+", false, 0},        {"--1", false, 0},
    {"1.2.3", false, 0},        {"e5", false, 0},         {".e1", false, 0},
    {"+-1", false, 0},          {"-+1", false, 0},        {"1e--2", false, 0},
    {"1e999", false, 0},        {"-1e999", false, 0},     {"1e5.5", false, 0},
};

TEST_F(NumberEntryTest, TokenGrammar) {
    for (const TokenCase& c : kTokens) {
        SCOPED_TRACE(c.line);
        NumberEntry fresh;
        type(std::string(c.line) + "\r");
        double value = -123;
        bool ok = false;
        EXPECT_NO_THROW(ok = fresh.read_number(con, value));
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
        EXPECT_EQ(fresh.pending(), "");
    }
}

TEST_F(NumberEntryTest, RestOfLineAnswersLaterReadsWithoutKeys) {
    type("10 75   abc 5  \n");
    double value = 0;
    ASSERT_TRUE(read(value));
    EXPECT_EQ(value, 10);
    const std::size_t keys_used = keys.reads();
    ASSERT_TRUE(read(value));
    EXPECT_EQ(value, 75);
    EXPECT_FALSE(read(value));  // "abc" is consumed, "5" stays
    EXPECT_EQ(entry.pending(), "5  ");
    ASSERT_TRUE(read(value));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(keys.reads(), keys_used);
    EXPECT_EQ(entry.pending(), "");
    // The blanks left over hold no number: the next read waits for a new line.
    run_until_waiting([&] { entry.read_number(con, value); });
}

TEST_F(NumberEntryTest, NumberThenRestKeptPending) {
    type("14 2\n");
    double value = 0;
    ASSERT_TRUE(read(value));
    EXPECT_EQ(value, 14);
    EXPECT_EQ(entry.pending(), "2");
}

TEST_F(NumberEntryTest, EnterBlanksThePromptRowWithCursorInColumnOne) {
    type("12\n");
    double value = 0;
    ASSERT_TRUE(read(value));
    EXPECT_EQ(row(25), full_row(""));
    EXPECT_EQ(con.bg_row(25), std::string(80, '4'));
    EXPECT_EQ(con.cursor_row(), 25);
    EXPECT_EQ(con.cursor_col(), 1);
}

TEST_F(NumberEntryTest, EmptyAndBlankLinesWaitOnABlankRowWritingNothingMore) {
    type("\n");
    const std::size_t after_empty = look_here();
    type("   \r");
    const std::size_t after_blanks = look_here();
    type("8\n");
    double value = 0;
    ASSERT_TRUE(read(value));
    EXPECT_EQ(value, 8);
    for (std::size_t at : {after_empty, after_blanks}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(seen.at(at).row_text(25), full_row(""));
        EXPECT_EQ(seen.at(at).cursor_col(), 1);
    }
}

TEST_F(NumberEntryTest, EchoInPromptColours) {
    type("-1.5e2");
    const std::size_t typing = look_here();
    type("\n");
    double value = 0;
    ASSERT_TRUE(read(value));
    EXPECT_EQ(value, -150);
    const Console& screen = seen.at(typing);
    EXPECT_EQ(screen.row_text(25), full_row(kPrompt + "-1.5e2"));
    EXPECT_EQ(screen.fg_row(25), std::string(80, 'F'));
    EXPECT_EQ(screen.bg_row(25), std::string(80, '4'));
    EXPECT_EQ(screen.cursor_col(), kAfterPrompt + 6);
}

struct EditCase {
    const char* keys;
    const char* echo;  ///< shown before Enter
    bool ok;
    double value;  ///< read after Enter
};

const EditCase kEdits[] = {
    {"12\b3", "13", true, 13},
    {"12\x7f" "3", "13", true, 13},
    {"1\b\b\b2", "2", true, 2},  // Backspace on nothing does nothing
    {"99\x1b" "7", "7", true, 7},
    {"5a\b", "5", true, 5},
    {"5\x1b\x1b" "x", "x", false, 0},
    {"4\t5", "4 5", true, 4},  // Tab is a blank
};

TEST_F(NumberEntryTest, BackspaceAndEscEditTextAndEcho) {
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE(c.keys);
        NumberEntry fresh;
        W25(con);
        con.write(kPrompt);
        type(c.keys);
        const std::size_t typing = look_here();
        type("\n");
        double value = 0;
        bool ok = false;
        ASSERT_NO_THROW(ok = fresh.read_number(con, value));
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
        const std::string echo = c.echo;
        EXPECT_EQ(seen.at(typing).row_text(25), full_row(kPrompt + echo));
        EXPECT_EQ(seen.at(typing).cursor_col(), kAfterPrompt + int(echo.size()));
    }
}

// A character no number holds is shown as one '?' (never as its raw bytes) and spoils
// its token: "7·5" must not read as 75. Each UTF-8 character is one mark, however many
// bytes it takes; a lone byte above 0x7F (a Latin-1 terminal) is one too.
TEST_F(NumberEntryTest, ForeignCharactersShowAsOneMarkAndSpoilTheirToken) {
    struct Case {
        std::string keys;
        const char* echo;
    } cases[] = {
        {"7\xc2\xb7" "5", "7?5"},            // middle dot
        {"7\xd9\xab" "5", "7?5"},            // Arabic decimal separator
        {"1\xc2\xbd", "1?"},                 // one half
        {"2\xe2\x80\x89" "5", "2?5"},        // thin space, three bytes
        {"3\xf0\x9f\x98\x80", "3?"},        // four bytes
        {"7\xb7" "5", "7?5"},                 // the middle dot in Latin-1
        {"4\xc3" "2", "4?2"},                 // a lead byte cut short
        {"4\xe2\x82" "2", "4?2"},             // three bytes cut short after two
        {"4\xc0\xb7" "2", "4??2"},            // C0 begins no character: each byte is one
        {"4\xe0\x80\xb7" "2", "4???2"},        // an overlong form, byte by byte
        {std::string("9\x01\x00" "1", 4), "9??1"},  // control bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.echo);
        NumberEntry fresh;
        W25(con);
        con.write(kPrompt);
        type(c.keys);
        const std::size_t typing = look_here();
        type("\n");
        double value = -1;
        bool ok = true;
        ASSERT_NO_THROW(ok = fresh.read_number(con, value));
        EXPECT_FALSE(ok) << value;
        EXPECT_EQ(seen.at(typing).row_text(25), full_row(kPrompt + c.echo));
    }
    // Backspace takes the whole character away, and the number reads again.
    NumberEntry fresh;
    type("7\xc2\xb7\b5\n");
    double value = 0;
    ASSERT_TRUE(fresh.read_number(con, value));
    EXPECT_EQ(value, 75);
}

TEST_F(NumberEntryTest, LongLineScrollsEchoWithinPromptRowOnly) {
    std::string typed;
    for (int i = 0; i < 20; ++i) typed += std::to_string(i) + ".5 ";
    typed += "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    ASSERT_GE(typed.size(), 127u);
    type(typed);
    const std::size_t full = look_here();
    type(std::string(typed.size() - 10, '\b'));
    const std::size_t backed = look_here();
    type(typed.substr(10) + "\n");
    double value = 0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(read(value));
        EXPECT_EQ(value, i + 0.5);
    }
    EXPECT_FALSE(read(value));
    EXPECT_EQ(entry.pending(), "");

    // The tail of the line fills columns 17 to 79; column 80 is never written.
    const Console& at_full = seen.at(full);
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(at_full.row_text(r), full_row("")) << "row " << r;
    const std::size_t room = 80 - kAfterPrompt;
    EXPECT_EQ(at_full.row_text(25), full_row(kPrompt + typed.substr(typed.size() - room)));
    EXPECT_EQ(at_full.cursor_col(), 80);
    // Backspacing brings the start of the line back into view.
    EXPECT_EQ(seen.at(backed).row_text(25), full_row(kPrompt + typed.substr(0, 10)));
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(row(r), full_row("")) << "row " << r;
}

// A token that the line cap cut is refused, never read as the shorter number it was
// cut to; one that fits the cap exactly still reads.
TEST_F(NumberEntryTest, LineIsCappedAndACutTokenIsRefused) {
    const std::size_t cap = NumberEntry::kMaxLine;
    struct Case {
        std::string keys;
        bool ok;
    } cases[] = {
        {std::string(cap + 40, '9'), false},
        {std::string(cap + 1, '9'), false},
        {std::string(cap, '9'), true},
        {"1 " + std::string(cap, '9'), true},             // the cut token is the second
        {std::string(cap - 1, '5') + " 7", true},         // a blank was the first lost
        {std::string(cap + 5, '9') + "\b\b", false},     // still cut after editing
        {std::string(cap + 5, '9') + "\x1b" "6", true},   // Esc starts the line afresh
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        NumberEntry fresh;
        type(c.keys + "\n");
        double value = 0;
        bool ok = !c.ok;
        ASSERT_NO_THROW(ok = fresh.read_number(con, value));
        if (c.keys.starts_with("1 ")) {
            EXPECT_EQ(value, 1);
            ASSERT_NO_THROW(ok = fresh.read_number(con, value));
            EXPECT_FALSE(ok) << "the second token was cut";
            continue;
        }
        EXPECT_EQ(ok, c.ok);
    }
    double value = 0;
    // Only the exponent can take a line-sized token out of range: towards zero it reads
    // as zero, past the largest double it is too large, with its sign.
    ASSERT_TRUE(parse_decimal("-0." + std::string(200, '0') + "1e-200", value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(std::signbit(value));
    EXPECT_FALSE(parse_decimal("1" + std::string(200, '0') + "e200", value));
    EXPECT_EQ(read_decimal("1" + std::string(200, '0') + "e200", value), Reading::TooLarge);
    EXPECT_EQ(value, HUGE_VAL);
    EXPECT_EQ(read_decimal("-1e309", value), Reading::TooLarge);
    EXPECT_EQ(value, -HUGE_VAL);
    EXPECT_EQ(read_decimal("1e308", value), Reading::Number);
    EXPECT_FALSE(parse_decimal(std::string(cap + 1, '1'), value));
}

TEST_F(NumberEntryTest, NoRoomLeftOnTheRowStartsTheEchoOnAFreshRow) {
    W25(con);
    con.write(std::string(79, 'x'));  // cursor at column 80
    type("5");
    double value = 0;
    run_until_waiting([&] { entry.read_number(con, value); });
    EXPECT_EQ(row(25), full_row("5"));
    EXPECT_EQ(con.cursor_col(), 2);
}

}  // namespace
