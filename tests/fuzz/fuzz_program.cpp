// The whole program on arbitrary key streams: after every key the screen and the
// inputs must be sound, and every key must be dealt with in bounded time.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/main_loop.h"
#include "tests/support/invariants.h"

namespace {

class CheckingKeys : public KeySource {
public:
    CheckingKeys(const std::uint8_t* data, std::size_t size, const SystemState& s)
        : data_(data), size_(size), s_(s) {}
    int read_key(const Console& con) override {
        std::string why = invariants::check_all(con, s_);
        if (why.empty() && invariants::main_screen_up(con) && results_drawn(con))
            why = invariants::result_labels_intact(con);
        if (why.empty() && invariants::main_screen_up(con) && results_drawn(con))
            why = invariants::result_fields_apart(con);
        if (!why.empty()) {
            std::fprintf(stderr, "after key %zu: %s\n", pos_, why.c_str());
            std::abort();
        }
        return pos_ < size_ ? data_[pos_++] : kEndOfInput;
    }

private:
    static bool results_drawn(const Console& con) {
        return con.row_text(8).find("CoaxLine") != std::string::npos;
    }
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    const SystemState& s_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 2048) return -1;  // long streams add nothing but time
    SystemState s;
    Console con;
    NumberEntry entry;
    CheckingKeys keys(data, size, s);
    con.set_key_source(&keys);
    try {
        MAIN(s, con, entry);
    } catch (const ProgramEnd&) {
    }
    return 0;
}
