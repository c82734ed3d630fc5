#include "state/presets.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/main_loop.h"
#include "screens/main_screen.h"
#include "screens/panels.h"

namespace {

using Bits = std::array<std::uint64_t, kInputs.size()>;

Bits input_bits(const SystemState& s) {
    Bits b{};
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::bit_cast<std::uint64_t>(s.*kInputOrder[i]);
    return b;
}
Bits stored_bits(const SystemState& s) {
    Bits b{};
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::bit_cast<std::uint64_t>(s.*kStoredOrder[i]);
    return b;
}

/// Inputs as the sweep keys leave them: values no decimal literal names exactly.
void sweep_everything(SystemState& s, int steps) {
    TOPBAND(s);
    for (int k = 0; k < steps; ++k) {
        s.FREQ *= 1.0001;
        s.LX += 0.005;
        s.L2 -= 0.01;
        s.L3 += 0.01;
        s.H1 = s.H1 * 1.005 + 0.02;
        s.ZO2 /= 1.005;
        s.ZO3 *= 1.005;
    }
    s.D3 = std::nextafter(s.D3, 1.0);
    s.V2 = std::nextafter(s.V2, 0.0);
}

// The two built-in installations: the G5RV (a dipole of 1.5 wavelengths at 14.15 MHz on
// half a wavelength of 450-ohm line, as the first notes page describes it) and the low
// dipole for the 160-metre band at 1.9 MHz.
TEST(Presets, EveryFieldOfBothPresets) {
    const struct {
        double SystemState::*field;
        double g5rv, top_band;
    } rows[] = {
        {&SystemState::L3, 10.62, 1},      {&SystemState::ZO3, 75, 52},
        {&SystemState::D3, 0.7, 0.7},      {&SystemState::V3, 0.665, 0.665},
        {&SystemState::ZR, 1, 1},          {&SystemState::L2, 10.389, 15},
        {&SystemState::ZO2, 450, 450},     {&SystemState::D2, 1.3, 1},
        {&SystemState::V2, 0.98, 0.96},    {&SystemState::LX, 31.401, 80},
        {&SystemState::H1, 10, 15},        {&SystemState::D1, 1.63, 1.65},
        {&SystemState::GRND, 120, 200},    {&SystemState::FREQ, 14.15, 1.9},
    };
    SystemState g, t;
    G5RV(g);
    TOPBAND(t);
    for (const auto& r : rows) {
        const std::string_view name = kInputs[std::size_t(input_index(r.field))].file_key;
        EXPECT_EQ(g.*r.field, r.g5rv) << name;
        EXPECT_EQ(t.*r.field, r.top_band) << name;
    }
}

TEST(Presets, PresetsLeaveTheStoredSetAndOtherFieldsAlone) {
    SystemState s;
    sweep_everything(s, 3);
    STOREALL(s);
    const Bits stored = stored_bits(s);
    s.RIN1 = 123;
    s.CHOICE = 'G';
    G5RV(s);
    TOPBAND(s);
    EXPECT_EQ(stored_bits(s), stored);
    EXPECT_EQ(s.RIN1, 123);
    EXPECT_EQ(s.CHOICE, 'G');
}

TEST(StoredSet, StoreChangeRecallIsExactToTheLastBit) {
    SystemState s;
    Console con;
    sweep_everything(s, 37);
    s.FREQ = 75.123456789;  // above the typed limit: recall applies no limits
    const Bits before = input_bits(s);
    STOREALL(s);
    EXPECT_EQ(stored_bits(s), before);
    G5RV(s);
    s.FREQ = 3.5;
    RECALLANDWRITEALL(s, con);
    EXPECT_EQ(input_bits(s), before);
    RECALLANDWRITEALL(s, con);  // a recall does not empty the store
    EXPECT_EQ(input_bits(s), before);
    EXPECT_EQ(stored_bits(s), before);
}

TEST(StoredSet, SecondStoreReplacesTheFirst) {
    SystemState s;
    Console con;
    sweep_everything(s, 5);
    STOREALL(s);
    sweep_everything(s, 11);
    const Bits second = input_bits(s);
    STOREALL(s);
    TOPBAND(s);
    RECALLANDWRITEALL(s, con);
    EXPECT_EQ(input_bits(s), second);
}

TEST(StoredSet, RecallWritesTheRecalledValuesIntoThePanels) {
    SystemState s;
    Console con;
    draw_main_screen(con);
    G5RV(s);
    STOREALL(s);
    TOPBAND(s);
    RECALLANDWRITEALL(s, con);
    EXPECT_EQ(con.row_text(2).substr(17, 8), "  10.620");
    EXPECT_EQ(con.row_text(4).substr(44, 8), "    1.30");
    EXPECT_EQ(con.row_text(6).substr(71, 8), "  14.150");
    EXPECT_EQ(con.row_text(3).substr(71, 8), "    10.0");
}

}  // namespace
