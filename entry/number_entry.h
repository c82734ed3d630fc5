#pragma once
// Line input on the prompt row and the number reader on top of it. The rest of a typed
// line stays pending for the next number a prompt reads, until the command cycle drops it.

#include <cstddef>
#include <functional>
#include <string>

#include "screens/console.h"

/// What one read gave: a number, a number too large for a double (its sign kept as an
/// infinity, so that a prompt can take its limit), or a token that is not a number.
enum class Reading { Number, TooLarge, NotANumber };

class NumberEntry {
public:
    /// Longest line kept; further keys are ignored. Ample for all fourteen inputs on one
    /// line, and it keeps the digits of any number few enough for a double. A token cut
    /// at this length is refused, never read as the shorter number it was cut to.
    static constexpr std::size_t kMaxLine = 255;

    /// Reads one token: from the pending text if it holds one, otherwise from newly
    /// typed lines (echoed at the cursor; Backspace, Esc, Enter). Blank lines are
    /// skipped; `ask_again`, when given, is called before each line after a blank one.
    /// The token is consumed whatever it held; the rest of its line stays pending.
    Reading read(Console& con, double& value, const std::function<void()>& ask_again = {});

    /// As read, true only for a number (a finite value).
    bool read_number(Console& con, double& value) {
        return read(con, value) == Reading::Number;
    }

    /// What is left of the typed line: empty, or beginning with the next token.
    const std::string& pending() const { return pending_; }

    /// Forgets the rest of the typed line, so that no later prompt takes from it.
    void discard_pending() {
        pending_.clear();
        cut_ = false;
    }

private:
    std::string next_token(Console& con, const std::function<void()>& ask_again, bool& cut);

    std::string pending_;
    bool cut_ = false;  ///< the last token of pending_ was cut at kMaxLine
};

/// How `token` reads as a complete decimal number: optional sign, digits with an
/// optional point (digits on at least one side), optional E or e exponent with optional
/// sign and at least one digit. Too small for a double reads as zero; too large gives
/// TooLarge and an infinity of its sign. A token longer than NumberEntry::kMaxLine and
/// any other text is NotANumber.
Reading read_decimal(const std::string& token, double& value);

/// True and the value when `token` reads as a Number; too large is false.
bool parse_decimal(const std::string& token, double& value);
