#pragma once
// A Console driven by scripted keys, with a look at the screen each time the program
// waits for a key.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "state/inputs.h"
#include "entry/number_entry.h"
#include "screens/console.h"
#include "screens/scripted_keys.h"

class EntryTest : public testing::Test {
protected:
    void SetUp() override {
        con.set_key_source(&keys);
        keys.on_wait = [this](const Console& screen, std::size_t index) {
            if (auto it = seen.find(index); it != seen.end()) it->second = screen;
        };
    }

    void type(const std::string& text) {
        keys.append(text);
        script_size_ += text.size();
    }

    /// Keeps the screen as it stands once everything typed so far has been taken;
    /// returns the key index under which `seen` will hold it.
    std::size_t look_here() {
        seen.emplace(script_size_, Console{});
        return script_size_;
    }

    /// Runs `step`, which must stop waiting for a key the script no longer has; the
    /// screen is then as the user sees it while typing.
    template <class Step>
    void run_until_waiting(Step step) {
        EXPECT_THROW(step(), ProgramEnd);
    }

    std::string row(int r) const { return con.row_text(r); }

    SystemState s;
    Console con;
    ScriptedKeys keys;
    NumberEntry entry;
    std::map<std::size_t, Console> seen;  ///< screens kept by look_here, by key index

private:
    std::size_t script_size_ = 0;
};

/// `text` padded with blanks to a whole screen row.
inline std::string full_row(const std::string& text) {
    return text + std::string(std::size_t(Console::kCols) - text.size(), ' ');
}
