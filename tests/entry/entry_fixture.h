#pragma once
// A Console driven by scripted keys, with a look at the screen each time the program
// waits for a key.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "app/system_state.h"
#include "entry/number_entry.h"
#include "screens/console.h"

/// Types a script; before each key it lets the test look at the screen.
class WatchingKeys : public KeySource {
public:
    std::function<void(const Console&, std::size_t)> on_wait;  ///< with the key's index
    void append(const std::string& more) { script_ += more; }
    std::size_t reads() const { return pos_; }
    int read_key(const Console& con) override {
        if (on_wait) on_wait(con, pos_);
        if (pos_ >= script_.size()) return kEndOfInput;
        return static_cast<unsigned char>(script_[pos_++]);
    }

private:
    std::string script_;
    std::size_t pos_ = 0;
};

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
    WatchingKeys keys;
    NumberEntry entry;
    std::map<std::size_t, Console> seen;  ///< screens kept by look_here, by key index

private:
    std::size_t script_size_ = 0;
};

/// `text` padded with blanks to a whole screen row.
inline std::string full_row(const std::string& text) {
    return text + std::string(std::size_t(Console::kCols) - text.size(), ' ');
}
