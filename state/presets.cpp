#include "state/presets.h"

#include <array>
#include <cstddef>

namespace {

struct PresetValue {
    double SystemState::*member;
    double value;
};

using Preset = std::array<PresetValue, kInputs.size()>;

constexpr Preset kG5RV = {{
    {&SystemState::L3, 10.62},  {&SystemState::ZO3, 75},   {&SystemState::D3, 0.7},
    {&SystemState::V3, 0.665},  {&SystemState::ZR, 1},     {&SystemState::L2, 10.389},
    {&SystemState::ZO2, 450},   {&SystemState::D2, 1.3},   {&SystemState::V2, 0.98},
    {&SystemState::LX, 31.401}, {&SystemState::H1, 10},    {&SystemState::D1, 1.63},
    {&SystemState::GRND, 120},  {&SystemState::FREQ, 14.15},
}};

constexpr Preset kTopBand = {{
    {&SystemState::L3, 1},      {&SystemState::ZO3, 52},   {&SystemState::D3, 0.7},
    {&SystemState::V3, 0.665},  {&SystemState::ZR, 1},     {&SystemState::L2, 15},
    {&SystemState::ZO2, 450},   {&SystemState::D2, 1},     {&SystemState::V2, 0.96},
    {&SystemState::LX, 80},     {&SystemState::H1, 15},    {&SystemState::D1, 1.65},
    {&SystemState::GRND, 200},  {&SystemState::FREQ, 1.9},
}};

/// True when the preset sets every input exactly once: a row left out would leave its
/// input at whatever it was.
consteval bool sets_every_input(const Preset& preset) {
    for (const InputSpec& in : kInputs) {
        int times = 0;
        for (const PresetValue& v : preset) times += v.member == in.member ? 1 : 0;
        if (times != 1) return false;
    }
    return true;
}
static_assert(sets_every_input(kG5RV) && sets_every_input(kTopBand));

void load(SystemState& s, const Preset& preset) {
    for (const PresetValue& v : preset) s.*v.member = v.value;
}

}  // namespace

void G5RV(SystemState& s) { load(s, kG5RV); }

void TOPBAND(SystemState& s) { load(s, kTopBand); }

void STOREALL(SystemState& s) {
    for (const InputSpec& in : kInputs) s.*in.stored = s.*in.member;
}
