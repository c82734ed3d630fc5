#include "screens/console.h"

Console::Console() = default;

void Console::WINDOW(int left, int top, int right, int bottom) {
    // A rectangle that does not fit the screen is refused, as a PC console does.
    if (left < 1 || top < 1 || right > kCols || bottom > kRows || left > right || top > bottom)
        return;
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    x_ = 1;
    y_ = 1;
}

void Console::CLRSCR() {
    for (int r = top_; r <= bottom_; ++r)
        for (int c = left_; c <= right_; ++c)
            cells_[r - 1][c - 1] = Cell{' ', std::uint8_t(fg_), std::uint8_t(bg_)};
    output_count_ += std::uint64_t(width()) * std::uint64_t(height());
    x_ = 1;
    y_ = 1;
}

void Console::GOTOXY(int x, int y) {
    if (x < 1 || y < 1 || x > width() || y > height()) return;
    x_ = x;
    y_ = y;
}

void Console::TEXTCOLOR(PcColour colour) { fg_ = pc_number(colour) & 15; }

void Console::TEXTBACKGROUND(PcColour colour) { bg_ = pc_number(colour) & 7; }

void Console::write(std::string_view text) {
    for (char ch : text) put(ch);
}

void Console::writeln(std::string_view text) {
    write(text);
    line_end();
}

void Console::line_end() {
    x_ = 1;
    next_line();
}

char Console::READKEY() {
    int key = keys_ ? keys_->read_key(*this) : KeySource::kEndOfInput;
    if (key == KeySource::kEndOfInput) throw ProgramEnd{kStatusInputEnded};
    return static_cast<char>(key);
}

void Console::put(char ch) {
    cells_[top_ + y_ - 2][left_ + x_ - 2] = Cell{ch, std::uint8_t(fg_), std::uint8_t(bg_)};
    ++output_count_;
    // Writing the window's last column wraps at once, so on its bottom row it scrolls.
    if (++x_ > width()) {
        x_ = 1;
        next_line();
    }
}

void Console::next_line() {
    if (++y_ > height()) {
        y_ = height();
        scroll_up();
    }
}

void Console::scroll_up() {
    for (int r = top_; r < bottom_; ++r)
        for (int c = left_; c <= right_; ++c) cells_[r - 1][c - 1] = cells_[r][c - 1];
    for (int c = left_; c <= right_; ++c)
        cells_[bottom_ - 1][c - 1] = Cell{' ', std::uint8_t(fg_), std::uint8_t(bg_)};
    output_count_ += std::uint64_t(width()) * std::uint64_t(height());
}

std::string Console::row_text(int row) const {
    std::string s(kCols, ' ');
    for (int c = 0; c < kCols; ++c) s[c] = cells_[row - 1][c].ch;
    return s;
}

static char hex_digit(int v) { return "0123456789ABCDEF"[v & 15]; }

std::string Console::fg_row(int row) const {
    std::string s(kCols, '0');
    for (int c = 0; c < kCols; ++c) s[c] = hex_digit(cells_[row - 1][c].fg);
    return s;
}

std::string Console::bg_row(int row) const {
    std::string s(kCols, '0');
    for (int c = 0; c < kCols; ++c) s[c] = hex_digit(cells_[row - 1][c].bg);
    return s;
}
