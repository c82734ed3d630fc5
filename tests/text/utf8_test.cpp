// The one UTF-8 decoder: every well-formed character at its boundaries, and the
// ill-formed sequences the standard rules out.

#include <gtest/gtest.h>

#include <string>

#include "text/utf8.h"

namespace {

TEST(Utf8, DecodesWellFormedCharactersAndRefusesEveryIllFormedSequence) {
    const struct {
        std::string bytes;
        char32_t code;
        std::size_t length;  // 0: not a well-formed character
    } cases[] = {
        {"A", U'A', 1},
        {"\xC2\x80", 0x80, 2},              {"\xDF\xBF", 0x7FF, 2},
        {"\xE0\xA0\x80", 0x800, 3},         {"\xED\x9F\xBF", 0xD7FF, 3},
        {"\xEE\x80\x80", 0xE000, 3},        {"\xEF\xBF\xBD", 0xFFFD, 3},
        {"\xF0\x90\x80\x80", 0x10000, 4},   {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"\xC3\xA9xyz", 0xE9, 2},           // only the first character is read
        {"\x80", 0, 0},                     // a continuation byte alone
        {"\xC0\xAF", 0, 0},                 {"\xC1\xBF", 0, 0},          // overlong, two bytes
        {"\xE0\x9F\xBF", 0, 0},             {"\xF0\x8F\xBF\xBF", 0, 0},  // overlong
        {"\xED\xA0\x80", 0, 0},             {"\xED\xBF\xBF", 0, 0},      // surrogates
        {"\xF4\x90\x80\x80", 0, 0},         {"\xF5\x80\x80\x80", 0, 0},  // beyond U+10FFFF
        {"\xFF", 0, 0},
        {"\xE2\x82", 0, 0},                 // cut short
        {"\xE2\x28\xA1", 0, 0},             // a continuation that is none
    };
    for (const auto& c : cases) {
        const Utf8Char u = decode_utf8(c.bytes, 0);
        EXPECT_EQ(u.length, c.length) << ::testing::PrintToString(c.bytes);
        if (c.length) {
            EXPECT_EQ(u.code, c.code) << ::testing::PrintToString(c.bytes);
        }
    }
}

// Fed byte by byte, the stream follows the same rules: a byte that may not continue the
// open character begins another, so an overlong form or a surrogate is one character
// per byte, as decode_utf8 refuses it byte by byte; a character cut short by a byte
// that begins another is one.
TEST(Utf8, TheStreamBeginsACharacterWhereTheDecoderWould) {
    const struct {
        std::string bytes;
        std::string begins;  // 'b' where a character begins, 'c' where one continues
    } cases[] = {
        {"a\xC3\xA9", "bbc"},
        {"\xF0\x9F\x98\x80" "1", "bcccb"},
        {"\xC0\xAF", "bb"},
        {"\xE0\x80\x80", "bbb"},
        {"\xED\xA0\x80", "bbb"},
        {"\xF4\x90\x80\x80", "bbbb"},
        {"\xE2\x82" "A", "bcb"},
        {"\xE2\x82\xE2\x82\xAC", "bcbcc"},
        {"\xC3\xA9\xA9", "bcb"},
    };
    for (const auto& c : cases) {
        Utf8Stream stream;
        std::string begins;
        for (char ch : c.bytes) begins += stream.continues(static_cast<unsigned char>(ch)) ? 'c' : 'b';
        EXPECT_EQ(begins, c.begins) << ::testing::PrintToString(c.bytes);
    }
}

}  // namespace
