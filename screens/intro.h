#pragma once
// The introduction page and the six notes pages.

#include <span>
#include <string_view>

#include "state/system_state.h"
#include "screens/console.h"

/// Shows the introduction, waits for E, G, M, O or Q (M runs NOTES, Q quits) and
/// returns with the key, upper-cased, in CHOICE ("E", "G", "O", or "B" from the notes).
void INTRODUCTION(SystemState& s, Console& con);

/// Shows the notes pages one after the other; returns from the last with CHOICE
/// set to B, E, G or O; Q quits from any page.
void NOTES(SystemState& s, Console& con);

// ---- The pages' texts, as data (the tests read them too) -----------------------------

/// What a text line is: a heading (written by PRINTLN), the first line of a
/// paragraph, or a further line of the same paragraph.
enum class LineKind { Head, Para, More };

struct PageLine {
    LineKind kind;
    std::string_view text;
};

/// The body of a page with its bottom-line menu and the keys that menu offers.
struct TextPage {
    std::span<const PageLine> lines;
    std::string_view menu;
    std::string_view keys;           ///< upper case; any other key is ignored
    bool leading_empty_line = false;  ///< one empty line before the first text line
    bool ends_last_line = false;      ///< a line end after the last text line too
};

struct IntroTexts {
    std::string_view title;     ///< row 1, white on red
    std::string_view subtitle;  ///< row 3, yellow on green
    std::string_view guidance;  ///< row 24, in W24
    TextPage page;              ///< rows 5 to 22, light cyan on black, and the menu
};

const IntroTexts& intro_texts();
std::span<const TextPage> notes_pages();
