#include "entry/number_entry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "text/utf8.h"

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

    /// False when the line is full and `ch` was not taken.
    bool add(char ch) {
        if (text_.size() >= NumberEntry::kMaxLine) return false;
        text_ += ch;
        redraw();
        return true;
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

/// Stands in the line for a character that no number holds (a control character, a
/// character beyond ASCII): shown, and refused with its token, never left out of it.
constexpr char kForeign = '?';

/// One typed line, ended by Enter, whose echo of a line end leaves a blank prompt row.
/// `cut` tells whether the line's last token lost characters to the length cap.
std::string read_line(Console& con, bool& cut) {
    LineEcho echo(con);
    cut = false;
    bool refused_blank = false;  // since the line filled: a cut after it is a new token
    Utf8Stream utf8;             // which bytes only continue a character already marked
    const auto add = [&](char ch) {
        if (echo.add(ch)) return;
        if (ch == ' ') refused_blank = true;
        else if (!refused_blank && echo.text().back() != ' ') cut = true;
    };
    const auto edited = [&] {
        refused_blank = false;
        if (echo.text().empty() || echo.text().back() == ' ') cut = false;  // token gone
    };
    for (;;) {
        const char key = con.READKEY();
        const auto byte = static_cast<unsigned char>(key);
        if (utf8.continues(byte)) continue;
        if (byte >= 0x80) {
            // One mark for each character, whether it came as UTF-8 or as one byte.
            add(kForeign);
            continue;
        }
        if (control_key::is_enter(key)) {
            con.line_end();
            return echo.text();
        }
        if (control_key::is_backspace(key)) {
            echo.drop_last();
            edited();
        } else if (key == control_key::kEscape) {
            echo.drop_all();
            edited();
        } else if (key == control_key::kTab) {
            add(' ');
        } else if (control_key::is_printable(key)) {
            add(key);
        } else {
            add(kForeign);
        }
    }
}

}  // namespace

Reading read_decimal(const std::string& token, double& value) {
    // Longer than a typed line can be: the out-of-range rule below would not hold.
    if (token.size() > NumberEntry::kMaxLine || !is_decimal_number(token))
        return Reading::NotANumber;
    // from_chars ignores the locale, so the point is always the decimal point; it takes
    // no leading plus.
    const std::size_t first = token[0] == '+' ? 1 : 0;
    const bool negative = token[0] == '-';
    double parsed = 0;
    const auto [end, error] =
        std::from_chars(token.data() + first, token.data() + token.size(), parsed);
    if (error == std::errc::result_out_of_range) {
        // The line length cap keeps the digits themselves in range, so only the exponent
        // can push past it: a negative one towards zero, a positive one past the largest.
        const std::size_t e = exponent_at(token);
        if (e != std::string::npos && token[e + 1] == '-') {
            value = negative ? -0.0 : 0.0;
            return Reading::Number;
        }
        value = negative ? -HUGE_VAL : HUGE_VAL;
        return Reading::TooLarge;
    }
    if (error != std::errc() || end != token.data() + token.size())
        return Reading::NotANumber;
    if (!std::isfinite(parsed)) {
        value = parsed;
        return Reading::TooLarge;
    }
    value = parsed;
    return Reading::Number;
}

bool parse_decimal(const std::string& token, double& value) {
    double parsed = 0;
    if (read_decimal(token, parsed) != Reading::Number) return false;
    value = parsed;
    return true;
}

std::string NumberEntry::next_token(Console& con, const std::function<void()>& ask_again,
                                    bool& cut) {
    bool blank_line = false;
    for (;;) {
        const std::size_t start = pending_.find_first_not_of(' ');
        if (start == std::string::npos) {
            // A line without a token leaves the prompt row blank: show the prompt again.
            if (blank_line && ask_again) ask_again();
            pending_ = read_line(con, cut_);
            blank_line = true;
            continue;
        }
        const std::size_t end = pending_.find(' ', start);
        std::string token = pending_.substr(start, end - start);
        cut = cut_ && end == std::string::npos;
        const std::size_t next = pending_.find_first_not_of(' ', end);
        pending_.erase(0, next);
        if (pending_.empty()) cut_ = false;
        return token;
    }
}

Reading NumberEntry::read(Console& con, double& value, const std::function<void()>& ask_again) {
    bool cut = false;
    const std::string token = next_token(con, ask_again, cut);
    if (cut) return Reading::NotANumber;
    return read_decimal(token, value);
}
