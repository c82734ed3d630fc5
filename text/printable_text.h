#pragma once
// Text from outside the program (a station's name, a file name, a key read from a
// file, a value typed on the command line) as it may be printed for people: on one
// line, well-formed UTF-8, and without a byte a terminal would take as a command. A
// name holding ESC [ 2 J or a bell must not clear the user's screen or ring it.

#include <string>
#include <string_view>

/// `text` with tab, newline and carriage return as spaces; every other control
/// character (C0, DEL, the C1 range U+0080-U+009F), the bidirectional overrides and
/// isolates, the line and paragraph separators and each byte of broken UTF-8 as '?'.
/// Everything else, accented letters and other scripts included, stays as it is.
std::string printable_text(std::string_view text);

/// A text field of a file others open in a spreadsheet (CSV): printable_text, after a '
/// when it begins with = + - or @, which a spreadsheet would otherwise run as a
/// formula (the usual guard against formula injection). For texts only, never numbers.
std::string spreadsheet_text(std::string_view text);

/// True when spreadsheet_text(text) is `text` itself: printable ASCII not beginning a
/// formula, as nearly every field is.
bool spreadsheet_text_unchanged(std::string_view text);
