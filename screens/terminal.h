#pragma once
// The real terminal behind the Console: the one guard that makes the terminal ready and
// restores it on every way out, presents the Console's cells, and turns terminal input
// into characters for READKEY. Curses stays inside terminal.cpp; this header is plain.

#include <memory>
#include <string>
#include <vector>

#include "screens/console.h"

/// Key codes of the terminal library that the key table names, as plain numbers so
/// that tests need not see the library; terminal.cpp checks them against it.
namespace term_key {
inline constexpr int kDown = 0402;
inline constexpr int kUp = 0403;
inline constexpr int kLeft = 0404;
inline constexpr int kRight = 0405;
inline constexpr int kHome = 0406;
inline constexpr int kBackspace = 0407;
inline constexpr int kF1 = 0411;
inline constexpr int kDelete = 0512;
inline constexpr int kEnter = 0527;
inline constexpr int kMouse = 0631;
inline constexpr int kResize = 0632;
inline constexpr int kEnd = 0550;
}  // namespace term_key

/// The character a terminal key code stands for, or -1 when it stands for none: both
/// Backspace keys (curses' code, DEL, Ctrl-H) as 0x08, every Enter (curses' code, CR,
/// LF) as 0x0D, every other byte 0x00..0xFF (Esc included) as itself; the codes of
/// cursor, function, mouse and other keys as none. After an Esc the Terminal itself
/// swallows the rest of any escape sequence curses did not turn into a key code.
int translate_key(int curses_code);

/// The character a Console cell is shown as: printable ASCII itself, anything else '?'.
char display_char(char ch);

/// How one PC text-palette colour is shown on a terminal of `terminal_colours` colours.
struct TermColour {
    int index;  ///< the terminal's colour number
    bool bold;  ///< bright text on an 8-colour terminal is shown bold
};

/// Maps PC colour 0..15 (text) or 0..7 (background) onto the terminal's colours.
TermColour map_pc_colour(int pc_colour, int terminal_colours);

/// The xterm-256 colour nearest to each colour of the standard PC text palette.
int xterm256_for_pc(int pc_colour);

/// Shown in the middle of a terminal smaller than the Console; Q quits there.
inline constexpr const char* kEnlargeMessage = " Please enlarge the window to at least 80 x 25 ";

/// The message as shown on a terminal `window_cols` wide: one line when it fits, else its
/// words wrapped onto as many lines as they need, each at most `window_cols` long (a word
/// longer than that cut), a space kept at each end when there is room for it.
std::vector<std::string> enlarge_message_lines(int window_cols);

class Terminal : public KeySource {
public:
    /// Makes the terminal ready (no echo, no line buffering, no flow control, so Ctrl-S
    /// cannot freeze the output); throws std::runtime_error, the terminal untouched, if
    /// its type is unknown or cannot place the cursor or clear the screen.
    Terminal();
    /// Restores the terminal: its own settings, the cursor, the user's own screen, and
    /// the signal dispositions found at construction.
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    /// Presents `screen`, then waits for one key. Returns kEndOfInput when the terminal
    /// has gone away; throws ProgramEnd{128 + signal} once a signal that ends programs
    /// has come (HUP, INT, QUIT, TERM, ALRM, USR1, USR2, VTALRM, PROF, XCPU, XFSZ, IO,
    /// PWR; they are caught from construction on). SIGPIPE is ignored meanwhile.
    /// Complete CSI, SS3, OSC, DCS, SOS, PM and APC sequences and mouse reports are
    /// swallowed, never returned as keys; a bracketed paste gives only its text.
    int read_key(const Console& screen) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};
