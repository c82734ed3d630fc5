#pragma once
// Line input on the prompt row and the number reader on top of it. The rest of a typed
// line stays pending for the next number that any prompt reads.

#include <cstddef>
#include <string>

#include "screens/console.h"

class NumberEntry {
public:
    /// Longest line kept; further keys are ignored. Ample for all fourteen inputs on one
    /// line, and it keeps the digits of any number few enough for a double.
    static constexpr std::size_t kMaxLine = 255;

    /// Reads one number: from the pending text if it holds a token, otherwise from
    /// newly typed lines (echoed at the cursor; Backspace, Esc, Enter). Blank lines are
    /// skipped. Returns false when the token read is not a complete decimal number
    /// (the token is consumed; the rest of its line stays pending).
    bool read_number(Console& con, double& value);

    /// What is left of the typed line: empty, or beginning with the next token.
    const std::string& pending() const { return pending_; }

private:
    std::string next_token(Console& con);

    std::string pending_;
};

/// True and the value when `token` is a complete decimal number: optional sign, digits
/// with an optional point (digits on at least one side), optional E or e exponent with
/// optional sign and at least one digit. Too large for a double: false. Too small: zero.
/// A token longer than NumberEntry::kMaxLine is refused.
bool parse_decimal(const std::string& token, double& value);
