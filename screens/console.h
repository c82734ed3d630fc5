#pragma once
// An in-memory model of the 80x25 text screen: cells of character, text colour and
// background colour, the active window, the cursor and the current colours. It knows
// nothing of terminals; the terminal layer copies its cells out, tests read them.

#include <cstdint>
#include <string>
#include <string_view>

class Console;

/// How the program ends: QUITPROGRAM, end of input, or a signal. Thrown through the
/// screens and caught once in main (or by a test), so the terminal guard restores.
struct ProgramEnd {
    int status;
};

/// Exit statuses besides QUITPROGRAM's 0.
inline constexpr int kStatusInputEnded = 1;

/// The control characters READKEY hands to the program. The terminal turns the Enter,
/// Backspace and Esc keys, however the terminal sends them, into kEnter, kBackspace and
/// kEscape. A script or a pipe may still carry a line feed for Enter or DEL for
/// Backspace, so the readers of a line take those alike (is_enter, is_backspace).
namespace control_key {
inline constexpr char kBackspace = 0x08;
inline constexpr char kTab = 0x09;
inline constexpr char kLineFeed = 0x0A;
inline constexpr char kEnter = 0x0D;
inline constexpr char kEscape = 0x1B;
inline constexpr char kDelete = 0x7F;  ///< what most terminals send for the Backspace key

constexpr bool is_enter(int key) { return key == kEnter || key == kLineFeed; }
constexpr bool is_backspace(int key) { return key == kBackspace || key == kDelete; }
/// Printable ASCII, the only other characters a line takes.
constexpr bool is_printable(int key) { return key >= 0x20 && key < 0x7F; }
}  // namespace control_key

/// The program's keyboard. The terminal provides one, tests a scripted one.
class KeySource {
public:
    virtual ~KeySource() = default;
    /// Shows `screen` if this source has a screen, then waits for one key.
    /// Returns its character (0..255), or kEndOfInput when no key will ever come.
    /// May throw ProgramEnd (a signal ended the program while waiting).
    virtual int read_key(const Console& screen) = 0;
    static constexpr int kEndOfInput = -1;
};

/// The sixteen colours of the PC text palette, by their number. Text takes any of them,
/// a background only the first eight.
enum class PcColour : std::uint8_t {
    kBlack, kBlue, kGreen, kCyan, kRed, kMagenta, kBrown, kLightGrey,
    kDarkGrey, kLightBlue, kLightGreen, kLightCyan, kLightRed, kLightMagenta, kYellow, kWhite,
};

/// A colour's palette number, as a Cell holds it.
constexpr std::uint8_t pc_number(PcColour c) { return static_cast<std::uint8_t>(c); }

struct Cell {
    char ch = ' ';
    std::uint8_t fg = pc_number(PcColour::kLightGrey);  ///< text colour 0..15
    std::uint8_t bg = pc_number(PcColour::kBlack);      ///< background colour 0..7
    bool operator==(const Cell&) const = default;
};

class Console {
public:
    static constexpr int kCols = 80;
    static constexpr int kRows = 25;

    Console();

    // Console operations, in screen coordinates counted from 1.
    void WINDOW(int left, int top, int right, int bottom);
    void CLRSCR();
    void GOTOXY(int x, int y);  ///< relative to the window; outside it: ignored
    void TEXTCOLOR(PcColour colour);
    void TEXTBACKGROUND(PcColour colour);  ///< the bright half shows as its dark twin
    void write(std::string_view text);       ///< text at the cursor, wrapping at the right edge
    void writeln(std::string_view text = {});  ///< text, then a line end
    void line_end();
    /// Waits for one key without echo: a character, with Enter, Backspace and Esc as the
    /// control_key codes. Throws ProgramEnd{kStatusInputEnded} at end of input.
    char READKEY();

    void set_key_source(KeySource* keys) { keys_ = keys; }

    // Reading the screen.
    const Cell& at(int col, int row) const { return cells_[row - 1][col - 1]; }
    std::string row_text(int row) const;  ///< the 80 characters of a screen row
    std::string fg_row(int row) const;    ///< text colours of a row, one hex digit a cell
    std::string bg_row(int row) const;    ///< background colours, one hex digit a cell
    int cursor_col() const { return left_ + x_ - 1; }  ///< screen column of the cursor
    int cursor_row() const { return top_ + y_ - 1; }   ///< screen row of the cursor
    int where_x() const { return x_; }  ///< cursor column within the window
    int where_y() const { return y_; }  ///< cursor row within the window
    int text_colour() const { return fg_; }
    int background() const { return bg_; }
    int win_left() const { return left_; }
    int win_top() const { return top_; }
    int win_right() const { return right_; }
    int win_bottom() const { return bottom_; }
    /// Counts every cell written or cleared; a step that draws nothing leaves it alone.
    std::uint64_t output_count() const { return output_count_; }

private:
    void put(char ch);
    void next_line();
    void scroll_up();
    int width() const { return right_ - left_ + 1; }
    int height() const { return bottom_ - top_ + 1; }

    Cell cells_[kRows][kCols];
    int left_ = 1, top_ = 1, right_ = kCols, bottom_ = kRows;
    int x_ = 1, y_ = 1;
    int fg_ = pc_number(PcColour::kLightGrey), bg_ = pc_number(PcColour::kBlack);
    std::uint64_t output_count_ = 0;
    KeySource* keys_ = nullptr;
};
