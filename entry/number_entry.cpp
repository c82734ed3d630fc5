#include "entry/number_entry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_digits(std::string_view t, std::size_t i) {
    while (i < t.size() && is_digit(t[i])) ++i;
    return i;
}

std::size_t skip_sign(std::string_view t, std::size_t i) {
    return i < t.size() && (t[i] == '+' || t[i] == '-') ? i + 1 : i;
}

/// Where the exponent letter stands, or npos; the token must already be well formed.
std::size_t exponent_at(std::string_view t) { return t.find_first_of("eE"); }

bool is_decimal_number(std::string_view t) {
    std::size_t i = skip_sign(t, 0);
    const std::size_t whole_end = skip_digits(t, i);
    bool digits = whole_end > i;
    i = whole_end;
    if (i < t.size() && t[i] == '.') {
        const std::size_t fraction_end = skip_digits(t, i + 1);
        digits = digits || fraction_end > i + 1;
        i = fraction_end;
    }
    if (!digits) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        i = skip_sign(t, i + 1);
        const std::size_t exponent_end = skip_digits(t, i);
        if (exponent_end == i) return false;
        i = exponent_end;
    }
    return i == t.size();
}

/// Echo of the line being typed, kept on the cursor's row between the column where
/// typing began and the column before the window's right edge: writing the last column
/// would wrap, and in the one-row prompt window that scrolls the prompt away. A longer
/// line shows its tail.
class LineEcho {
public:
    explicit LineEcho(Console& con) : con_(con) {
        if (room_from(con_.where_x()) <= 0) con_.line_end();  // no cell left on this row
        start_ = con_.where_x();
    }

    const std::string& text() const { return text_; }

    void add(char ch) {
        if (text_.size() >= NumberEntry::kMaxLine) return;
        text_ += ch;
        redraw();
    }
    void drop_last() {
        if (text_.empty()) return;
        text_.pop_back();
        redraw();
    }
    void drop_all() {
        if (text_.empty()) return;
        text_.clear();
        redraw();
    }

private:
    int room_from(int x) const { return con_.win_right() - con_.win_left() - x + 1; }

    void redraw() {
        const int room = room_from(start_);
        const int shown = std::min(room, static_cast<int>(text_.size()));
        const int y = con_.where_y();
        con_.GOTOXY(start_, y);
        con_.write(std::string_view(text_).substr(text_.size() - std::size_t(shown)));
        con_.write(std::string(std::size_t(room - shown), ' '));
        con_.GOTOXY(start_ + shown, y);
    }

    Console& con_;
    int start_ = 1;
    std::string text_;
};

/// One typed line, ended by Enter, whose echo of a line end leaves a blank prompt row.
std::string read_line(Console& con) {
    LineEcho echo(con);
    for (;;) {
        const char key = con.READKEY();
        if (control_key::is_enter(key)) {
            con.line_end();
            return echo.text();
        }
        if (control_key::is_backspace(key)) echo.drop_last();
        else if (key == control_key::kEscape) echo.drop_all();
        else if (key == control_key::kTab) echo.add(' ');
        else if (control_key::is_printable(key)) echo.add(key);
        // Every other control character and every byte from 0x80 up is ignored.
    }
}

}  // namespace

bool parse_decimal(const std::string& token, double& value) {
    // Longer than a typed line can be: the out-of-range rule below would not hold.
    if (token.size() > NumberEntry::kMaxLine || !is_decimal_number(token)) return false;
    // from_chars ignores the locale, so the point is always the decimal point; it takes
    // no leading plus.
    const std::size_t first = token[0] == '+' ? 1 : 0;
    double parsed = 0;
    const auto [end, error] =
        std::from_chars(token.data() + first, token.data() + token.size(), parsed);
    if (error == std::errc::result_out_of_range) {
        // The line length cap keeps the digits themselves in range, so only the exponent
        // can push past it: a negative one towards zero, a positive one past the largest.
        const std::size_t e = exponent_at(token);
        if (e == std::string::npos || token[e + 1] != '-') return false;
        value = token[0] == '-' ? -0.0 : 0.0;
        return true;
    }
    if (error != std::errc() || end != token.data() + token.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

std::string NumberEntry::next_token(Console& con) {
    for (;;) {
        const std::size_t start = pending_.find_first_not_of(' ');
        if (start == std::string::npos) {
            pending_ = read_line(con);
            continue;
        }
        const std::size_t end = pending_.find(' ', start);
        std::string token = pending_.substr(start, end - start);
        const std::size_t next = pending_.find_first_not_of(' ', end);
        pending_.erase(0, next);
        return token;
    }
}

bool NumberEntry::read_number(Console& con, double& value) {
    return parse_decimal(next_token(con), value);
}
