#include "entry/presets.h"

#include <array>
#include <cstddef>

#include "screens/panels.h"

namespace {

using InputSet = std::array<double, kInputOrder.size()>;

// Canonical order: L3 ZO3 D3 V3 ZR | L2 ZO2 D2 V2 | LX H1 D1 GRND FREQ.
constexpr InputSet kG5RV = {10.62, 75, 0.7, 0.665, 1,   10.389, 450, 1.3, 0.98,
                            31.401, 10, 1.63, 120, 14.15};
constexpr InputSet kTopBand = {1,  52, 0.7,  0.665, 1,   15, 450, 1, 0.96,
                               80, 15, 1.65, 200,   1.9};

void load(SystemState& s, const InputSet& set) {
    for (std::size_t i = 0; i < kInputOrder.size(); ++i) s.*kInputOrder[i] = set[i];
}

}  // namespace

void G5RV(SystemState& s) { load(s, kG5RV); }

void TOPBAND(SystemState& s) { load(s, kTopBand); }

void STOREALL(SystemState& s) {
    for (std::size_t i = 0; i < kInputOrder.size(); ++i) s.*kStoredOrder[i] = s.*kInputOrder[i];
}

void RECALLANDWRITEALL(SystemState& s, Console& con) {
    for (std::size_t i = 0; i < kInputOrder.size(); ++i) s.*kInputOrder[i] = s.*kStoredOrder[i];
    WRITEALL(s, con);
}
