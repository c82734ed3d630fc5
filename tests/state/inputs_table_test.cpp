// The compile-time checks of the input table: the table passes them, and each check
// refuses a table with the slip it exists to catch.

#include <gtest/gtest.h>

#include <array>
#include <type_traits>
#include <utility>

#include "state/inputs.h"

namespace {

using Table = std::remove_const_t<decltype(kInputs)>;

constexpr Table with_rows_swapped(std::size_t a, std::size_t b) {
    Table t = kInputs;
    std::swap(t[a], t[b]);
    return t;
}

constexpr Table with_member(std::size_t row, double SystemState::*member) {
    Table t = kInputs;
    t[row].member = member;
    return t;
}

constexpr Table with_stored(std::size_t row, double SystemState::*stored) {
    Table t = kInputs;
    t[row].stored = stored;
    return t;
}

constexpr Table with_panel_row(std::size_t row, int panel_row) {
    Table t = kInputs;
    t[row].panel_row = panel_row;
    return t;
}

constexpr std::size_t kFreq = std::size_t(input_index(&SystemState::FREQ));
constexpr std::size_t kHeight = std::size_t(input_index(&SystemState::H1));

// Order and coverage: rows out of order, an input named twice, a computed value named as
// an input, stored copies crossed or pointing at an input, two rows in one panel cell.
static_assert(in_canonical_order(kInputs));
static_assert(!in_canonical_order(with_rows_swapped(0, 1)));
static_assert(!in_canonical_order(with_member(1, &SystemState::L3)));
static_assert(!in_canonical_order(with_member(kFreq, &SystemState::OMEGA)));
static_assert(!in_canonical_order(with_stored(0, &SystemState::AA1)));
static_assert(!in_canonical_order(with_stored(kFreq, &SystemState::FREQ)));
static_assert(!in_canonical_order(with_panel_row(1, 2)));

Table with_key(std::size_t row, char key) {
    Table t = kInputs;
    t[row].key = key;
    return t;
}

Table with_sweep(std::size_t row, SweepKeys pair) {
    Table t = kInputs;
    t[row].sweeps[1] = pair;
    return t;
}

TEST(InputTableChecks, RefuseSharedOrUnreadableKeys) {
    EXPECT_TRUE(keys_distinct(kInputs));
    const struct {
        const char* slip;
        Table table;
    } cases[] = {
        {"two inputs on one prompt key", with_key(kHeight, 'F')},
        {"a prompt key that is a sweep key", with_key(kHeight, '1')},
        {"a lower-case prompt key", with_key(kHeight, 'h')},
        {"a sweep pair on a prompt key", with_sweep(kHeight, {'Q', 'A', 2, 0})},
        {"a sweep pair on another input's pair", with_sweep(kHeight, {'3', '4', 2, 0})},
        {"both directions on one key", with_sweep(kHeight, {'J', 'J', 2, 0})},
        {"a sweep pair outside the letters and digits", with_sweep(kHeight, {'[', ']', 2, 0})},
    };
    for (const auto& c : cases) EXPECT_FALSE(keys_distinct(c.table)) << c.slip;
}

TEST(InputTableChecks, CommandKeysMustNotBeInputKeys) {
    EXPECT_TRUE(keys_free_of_inputs(kInputs, "GOIQ[]"));
    for (const char* keys : {"F", "9", "0", "GOZ"})
        EXPECT_FALSE(keys_free_of_inputs(kInputs, keys)) << keys;
}

}  // namespace
