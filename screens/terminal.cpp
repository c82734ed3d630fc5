// The only code that talks to curses. It copies the Console's cells into curses once
// per batch (curses then sends only what changed), maps the PC palette onto whatever
// colours the terminal has, and reads keys with a short timeout so that signals and
// a vanished terminal are noticed without spinning.

#include "screens/terminal.h"

#include "files/signals.h"

#include <curses.h>
#include <poll.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

static_assert(term_key::kDown == KEY_DOWN && term_key::kUp == KEY_UP);
static_assert(term_key::kLeft == KEY_LEFT && term_key::kRight == KEY_RIGHT);
static_assert(term_key::kHome == KEY_HOME && term_key::kEnd == KEY_END);
static_assert(term_key::kBackspace == KEY_BACKSPACE && term_key::kEnter == KEY_ENTER);
static_assert(term_key::kF1 == KEY_F(1) && term_key::kDelete == KEY_DC);
static_assert(term_key::kMouse == KEY_MOUSE && term_key::kResize == KEY_RESIZE);

namespace {

/// Long enough to see signals and a lost terminal promptly, short of a busy wait.
constexpr int kPollMs = 200;
/// Esc alone must feel immediate; a cursor key's bytes arrive together well within this.
constexpr int kEscDelayMs = 25;
/// The bytes of one escape sequence come in one write; a longer gap inside one means
/// it was cut short, and waiting on would swallow what the user types next.
constexpr int kSequenceGapMs = 100;
/// No sequence the program swallows is longer; past this the rest is read as keys.
constexpr int kLongestSequence = 4096;

/// PC colour number to the terminal's basic colour of the same hue.
constexpr short kAnsiForPc[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

/// Nearest xterm-256 colours to the PC palette (00/55/AA/FF channels): the cube for
/// the hues, the grey ramp for the greys, so light grey stays darker than white.
constexpr int kXterm256ForPc[16] = {16, 19, 34, 37, 124, 127, 130, 248,
                                    240, 63, 83, 87, 203, 207, 227, 231};

// Every signal that a user or the system sends to end a program (kEndingSignals): each ends this one
// through ProgramEnd, so the terminal is restored first. SIGPIPE is ignored instead: the
// program writes only to its terminal, and a write to a closed one fails on its own.
constexpr int kIgnoredSignals[] = {SIGPIPE};
constexpr std::size_t kHandledSignals =
    std::size(kEndingSignals) + std::size(kIgnoredSignals);

volatile std::sig_atomic_t g_caught_signal = 0;

extern "C" void note_signal(int sig) { g_caught_signal = sig; }

}  // namespace

int translate_key(int code) {
    using namespace control_key;
    if (code == term_key::kBackspace || is_backspace(code)) return kBackspace;
    if (code == term_key::kEnter || is_enter(code)) return kEnter;
    // Every other byte is a character: the command cycle ignores what it does not
    // accept, and the number reader refuses a number holding one.
    if (code >= 0 && code <= 0xFF) return code;
    return -1;
}

char display_char(char ch) {
    auto byte = static_cast<unsigned char>(ch);
    return (byte >= 0x20 && byte < 0x7F) ? ch : '?';
}

int xterm256_for_pc(int pc_colour) { return kXterm256ForPc[pc_colour & 15]; }

TermColour map_pc_colour(int pc_colour, int terminal_colours) {
    pc_colour &= 15;
    if (terminal_colours >= 256) return {xterm256_for_pc(pc_colour), false};
    int base = kAnsiForPc[pc_colour & 7];
    bool bright = pc_colour >= 8;
    if (terminal_colours >= 16) return {base + (bright ? 8 : 0), false};
    return {base, bright};
}

struct Terminal::State {
    SCREEN* screen = nullptr;
    int colours = 0;  ///< 0 when the terminal shows no colour at all
    short next_pair = 1;
    std::vector<std::pair<int, int>> pairs;  ///< terminal (fg, bg) of pair n at n - 1
    std::optional<chtype> attr_cache[16][8];
    bool too_small = false;
    int eof_strikes = 0;
    bool input_vanished = false;  ///< the terminal hung up or its input ended for good
    int mouse_form = 0;  ///< how the terminal's mouse reports go on: 'M', '<' or none
    struct sigaction saved[kHandledSignals] = {};

    chtype attr_for(int fg, int bg);
    short pair_for(int fg, int bg);
    void present(const Console& con);
    void show_enlarge_message();
    void on_resize(const Console& con);
    bool input_gone();
    int after_escape();
    int sequence_byte();
    void swallow_sequence(int introducer);
    void swallow_string();
    void swallow_mouse_report(int form);
    void check_signal();
    void catch_signals();
    void restore_signals();
};

short Terminal::State::pair_for(int fg, int bg) {
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i] == std::pair{fg, bg}) return short(i + 1);
    // Out of pairs (some terminals have 64): the default pair beats failing to draw.
    if (next_pair >= COLOR_PAIRS) return 0;
    init_pair(next_pair, short(fg), short(bg));
    pairs.emplace_back(fg, bg);
    return next_pair++;
}

chtype Terminal::State::attr_for(int fg, int bg) {
    auto& cached = attr_cache[fg & 15][bg & 7];
    if (cached) return *cached;
    if (colours == 0) {
        cached = chtype((bg & 7) ? A_REVERSE : 0) | chtype(fg >= 8 ? A_BOLD : 0);
        return *cached;
    }
    TermColour text = map_pc_colour(fg, colours);
    TermColour back = map_pc_colour(bg & 7, colours);
    cached = chtype(COLOR_PAIR(pair_for(text.index, back.index))) | (text.bold ? A_BOLD : 0);
    return *cached;
}

void Terminal::State::present(const Console& con) {
    if (too_small) return show_enlarge_message();
    chtype row[Console::kCols];
    for (int r = 1; r <= Console::kRows; ++r) {
        for (int c = 1; c <= Console::kCols; ++c) {
            const Cell& cell = con.at(c, r);
            row[c - 1] = chtype(static_cast<unsigned char>(display_char(cell.ch))) |
                         attr_for(cell.fg, cell.bg);
        }
        mvwaddchnstr(stdscr, r - 1, 0, row, Console::kCols);
    }
    wmove(stdscr, con.cursor_row() - 1, con.cursor_col() - 1);
    wrefresh(stdscr);
}

void Terminal::State::show_enlarge_message() {
    werase(stdscr);
    const std::vector<std::string> message = enlarge_message_lines(COLS);
    const int top = std::max(0, LINES / 2 - int(message.size()) / 2);
    wattrset(stdscr, int(attr_for(pc_number(PcColour::kWhite), pc_number(PcColour::kRed))));
    for (std::size_t i = 0; i < message.size() && top + int(i) < LINES; ++i) {
        const int len = int(message[i].size());
        mvwaddnstr(stdscr, top + int(i), COLS > len ? (COLS - len) / 2 : 0, message[i].c_str(), COLS);
    }
    wattrset(stdscr, A_NORMAL);
    wrefresh(stdscr);
}

void Terminal::State::on_resize(const Console& con) {
    too_small = LINES < Console::kRows || COLS < Console::kCols;
    // The terminal may have lost or reflowed what it showed: repaint every cell.
    werase(stdscr);
    clearok(curscr, TRUE);
    present(con);
}

bool Terminal::State::input_gone() {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&in, 1, 0);
    if (ready < 0) return input_vanished = errno != EINTR;
    if (in.revents & (POLLHUP | POLLERR | POLLNVAL)) return input_vanished = true;
    // Readable, yet the read gave nothing: end of file. Several in a row, to be sure.
    if (in.revents & POLLIN) return input_vanished = ++eof_strikes >= 3;
    eof_strikes = 0;
    return false;
}

int Terminal::State::after_escape() {
    // Curses already waited kEscDelayMs; whatever follows now came with the Esc.
    wtimeout(stdscr, 0);
    const int next = wgetch(stdscr);
    wtimeout(stdscr, kPollMs);
    if (next == ERR) return control_key::kEscape;
    switch (next) {
    case '[':  // CSI, cursor and function keys, mouse reports, bracketed-paste marks
    case 'O':  // SS3
    case ']':  // OSC
    case 'P':  // DCS
    case '_':  // APC
    case '^':  // PM
    case 'X':  // SOS
        swallow_sequence(next);
        return -1;
    default:
        ungetch(next);  // Esc, then a key of its own (Alt with a key)
        return control_key::kEscape;
    }
}

/// The next byte of a sequence, or ERR when none comes within kSequenceGapMs.
int Terminal::State::sequence_byte() {
    wtimeout(stdscr, kSequenceGapMs);
    int b = wgetch(stdscr);
    wtimeout(stdscr, kPollMs);
    if (b == KEY_RESIZE) {
        ungetch(b);  // not part of the sequence: the key loop repaints
        return ERR;
    }
    return b;
}

void Terminal::State::swallow_sequence(int introducer) {
    if (introducer == ']' || introducer == 'P' || introducer == '_' || introducer == '^' ||
        introducer == 'X')
        return swallow_string();
    // Parameter and intermediate bytes up to the final byte. A classic mouse report is
    // CSI M with three raw bytes after it; SS3 takes its parameters the same way.
    bool bare = true;
    for (int n = 0; n < kLongestSequence; ++n) {
        const int b = sequence_byte();
        if (b == ERR || b < 0x20 || b > 0x7E) return;
        if (b >= 0x40) {
            if (introducer == '[' && bare && b == 'M') swallow_mouse_report('M');
            return;
        }
        bare = false;
    }
}

/// OSC, DCS, SOS, PM and APC run to the string terminator ESC \ (OSC also to BEL).
void Terminal::State::swallow_string() {
    for (int n = 0; n < kLongestSequence; ++n) {
        const int b = sequence_byte();
        if (b == ERR || b == 0x07) return;
        if (b == control_key::kEscape) {
            const int t = sequence_byte();
            if (t != '\\' && t != ERR) ungetch(t);  // an Esc of its own ends it too
            return;
        }
    }
}

/// The rest of a mouse report whose start the terminal library took as its mouse key.
void Terminal::State::swallow_mouse_report(int form) {
    if (form == 0) return;
    if (form == 'M') {
        for (int n = 0; n < 3 && sequence_byte() != ERR; ++n) {
        }
        return;
    }
    for (int n = 0; n < kLongestSequence; ++n) {
        const int b = sequence_byte();
        if (b == ERR || b == 'M' || b == 'm') return;
    }
}

void Terminal::State::check_signal() {
    if (int sig = g_caught_signal; sig != 0) throw ProgramEnd{128 + sig};
}

void Terminal::State::catch_signals() {
    g_caught_signal = 0;
    struct sigaction action = {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    std::size_t i = 0;
    for (int sig : kEndingSignals) sigaction(sig, &action, &saved[i++]);
    action.sa_handler = SIG_IGN;
    for (int sig : kIgnoredSignals) sigaction(sig, &action, &saved[i++]);
}

void Terminal::State::restore_signals() {
    std::size_t i = 0;
    for (int sig : kEndingSignals) sigaction(sig, &saved[i++], nullptr);
    for (int sig : kIgnoredSignals) sigaction(sig, &saved[i++], nullptr);
}

std::vector<std::string> enlarge_message_lines(int window_cols) {
    const std::string whole = kEnlargeMessage;
    const std::size_t width = std::size_t(std::max(1, window_cols));
    if (whole.size() <= width) return {whole};
    // The words without the padding spaces, wrapped; padded again where they fit.
    std::vector<std::string> wrapped;
    const std::size_t room = width >= 3 ? width - 2 : width;
    std::string line;
    std::size_t at = 0;
    while (at < whole.size()) {
        const std::size_t start = whole.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        const std::size_t end = std::min(whole.find(' ', start), whole.size());
        std::string word = whole.substr(start, end - start);
        at = end;
        for (; word.size() > room; word.erase(0, room)) {  // a word wider than the window
            if (!line.empty()) wrapped.push_back(line), line.clear();
            wrapped.push_back(word.substr(0, room));
        }
        if (!line.empty() && line.size() + 1 + word.size() > room) wrapped.push_back(line), line.clear();
        if (!word.empty()) line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) wrapped.push_back(line);
    if (room < width)
        for (std::string& l : wrapped) l = " " + l + " ";
    return wrapped;
}

namespace {

/// Why a terminal type cannot show the screen, or nothing when it can. A terminal that
/// cannot place the cursor or clear would only ever show the last line written.
std::optional<std::string> unusable_terminal() {
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return "";
    const auto has = [](const char* cap) {
        const char* value = tigetstr(cap);
        return value != nullptr && value != reinterpret_cast<char*>(-1);
    };
    std::optional<std::string> why;
    if (!has("cup")) why = "it cannot move the cursor";
    else if (!has("clear")) why = "it cannot clear the screen";
    del_curterm(cur_term);
    return why;
}

/// Ctrl-S and Ctrl-Q are keys while the program runs, not flow control: a stopped
/// output would freeze the screen with no sign why. Curses keeps this as its
/// program mode, and endwin brings back the user's own settings.
void flow_control_off() {
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
    mode.c_iflag &= ~tcflag_t(IXON | IXOFF);
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    def_prog_mode();
}

/// The byte after the terminal's mouse-key prefix tells how the report goes on.
int mouse_report_form() {
    const char* kmous = tigetstr("kmous");
    if (kmous == nullptr || kmous == reinterpret_cast<char*>(-1) || *kmous == '\0') return 0;
    const char last = kmous[std::strlen(kmous) - 1];
    return last == 'M' || last == '<' ? last : 0;
}

}  // namespace

Terminal::Terminal() : state_(std::make_unique<State>()) {
    // Caught from the start, so no signal can end the program with the terminal raw;
    // curses then leaves these signals to us.
    state_->catch_signals();
    // The window's real size, never LINES and COLUMNS left in the environment by a
    // shell or a script: those would keep a full-size window on "Please enlarge".
    use_tioctl(TRUE);
    const std::optional<std::string> unusable = unusable_terminal();
    if (!unusable) state_->screen = newterm(nullptr, stdout, stdin);
    if (!state_->screen) {
        state_->restore_signals();
        const char* type = std::getenv("TERM");
        // An unknown type needs no reason; a known one says what it lacks.
        const std::string why = unusable.value_or("");
        throw std::runtime_error(std::string("cannot use the terminal type '") +
                                 (type ? type : "") + "'" + (why.empty() ? "" : ": " + why));
    }
    set_term(state_->screen);
    set_escdelay(kEscDelayMs);
    cbreak();
    noecho();
    nonl();
    flow_control_off();
    state_->mouse_form = mouse_report_form();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    wtimeout(stdscr, kPollMs);
    if (has_colors() && start_color() == OK) state_->colours = COLORS >= 8 ? COLORS : 0;
    // Whatever lies beyond the 80 x 25 cells is black too, not the terminal's default.
    const chtype blank =
        state_->attr_for(pc_number(PcColour::kLightGrey), pc_number(PcColour::kBlack));
    wbkgdset(stdscr, chtype(' ') | blank);
    werase(stdscr);
    state_->too_small = LINES < Console::kRows || COLS < Console::kCols;
}

Terminal::~Terminal() {
    // Leave a blank light grey on black screen behind, as quitting promises, for
    // terminals that have no separate screen to return from.
    werase(stdscr);
    wrefresh(stdscr);
    endwin();
    delscreen(state_->screen);
    // Ended by a signal, the program still says so and exits with that signal's status: a
    // second one meanwhile (a vanished terminal sends SIGHUP to the whole group, and its
    // hangup another) is only noted, as the first was, and cannot cut that short. A
    // terminal that vanished may have its read fail before its SIGHUP arrives: that
    // signal, still on its way, is only noted too.
    if (g_caught_signal == 0 && !state_->input_vanished) state_->restore_signals();
}

int Terminal::read_key(const Console& screen) {
    State& st = *state_;
    st.present(screen);
    for (;;) {
        st.check_signal();
        int code = wgetch(stdscr);
        st.check_signal();
        if (code == ERR) {
            if (st.input_gone()) return kEndOfInput;
            continue;
        }
        st.eof_strikes = 0;
        if (code == KEY_RESIZE) {
            st.on_resize(screen);
            continue;
        }
        if (code == KEY_MOUSE) {
            st.swallow_mouse_report(st.mouse_form);
            continue;
        }
        // Keys typed blind, while the screen cannot be seen, are not acted on; but Q
        // quits, as it does from the screen, so a window that cannot grow is no trap.
        if (st.too_small) {
            if (code == 'q' || code == 'Q') throw ProgramEnd{0};
            continue;
        }
        int ch = translate_key(code);
        if (ch == control_key::kEscape) ch = st.after_escape();
        if (ch >= 0) return ch;
    }
}
