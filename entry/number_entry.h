#pragma once
// Line input on the prompt row and the number reader on top of it. The rest of a typed
// line stays pending for the next number that any prompt reads.

#include <string>

#include "screens/console.h"

class NumberEntry {
public:
    /// Reads one number: from the pending text if it holds a token, otherwise from
    /// newly typed lines (echoed at the cursor; Backspace, Esc, Enter). Blank lines are
    /// skipped. Returns false when the token read is not a complete decimal number
    /// (the token is consumed; the rest of its line stays pending).
    bool read_number(Console& con, double& value);

    const std::string& pending() const { return pending_; }

private:
    std::string pending_;
};
