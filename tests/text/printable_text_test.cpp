// Outside text made printable: what a terminal would act on is replaced, what it would
// only show stays, byte for byte.

#include <gtest/gtest.h>

#include "text/printable_text.h"

namespace {

TEST(PrintableText, ControlsAndBrokenUtf8AreReplacedAndEveryOtherCharacterKept) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"G5RV at 10 m", "G5RV at 10 m"},
        {"\xC3\x85ngstr\xC3\xB6m \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\xA1",
         "\xC3\x85ngstr\xC3\xB6m \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\xA1"},  // letters, script, emoji
        {"a\tb\nc\rd", "a b c d"},
        {"\x1b[2J\x07\x7f" + std::string(1, '\0') + "x", "?[2J???x"},
        {"\xC2\x9B" "31m \xC2\x85", "?31m ?"},            // C1 controls: CSI, NEL
        {"\xC2\xA0\xC2\xA9", "\xC2\xA0\xC2\xA9"},            // just past C1: kept
        {"\xE2\x80\xAE" "abc\xE2\x81\xA6", "?abc?"},        // bidi override and isolate
        {"\xE2\x80\xA8", "?"},                              // line separator
        {"\xFF\xFE", "??"},                                 // stray bytes
        {"\xC0\xAF", "??"},                                 // overlong '/'
        {"\xE0\x80\xAF", "???"},                            // overlong, three bytes
        {"\xED\xA0\x80", "???"},                            // a surrogate
        {"\xF4\x90\x80\x80", "????"},                       // beyond U+10FFFF
        {"ab\xE2\x82", "ab??"},                             // cut short at the end
        {"\xE2\x82" "A", "??A"},                            // cut short mid-text
    };
    for (const auto& c : cases) EXPECT_EQ(printable_text(c.in), c.out) << ::testing::PrintToString(c.in);
}

}  // namespace
