// Cost of one whole recomputation, the work behind every accepted key of the main screen.

#include <benchmark/benchmark.h>

#include "state/system_state.h"
#include "models/chain.h"

namespace {

void topband_inputs(SystemState& s) {
    s.L3 = 1, s.ZO3 = 52, s.D3 = 0.7, s.V3 = 0.665, s.ZR = 1;
    s.L2 = 15, s.ZO2 = 450, s.D2 = 1, s.V2 = 0.96;
    s.LX = 80, s.H1 = 15, s.D1 = 1.65, s.GRND = 200, s.FREQ = 1.9;
}

void g5rv_inputs(SystemState& s) {
    s.L3 = 10.62, s.ZO3 = 75, s.D3 = 0.7, s.V3 = 0.665, s.ZR = 1;
    s.L2 = 10.389, s.ZO2 = 450, s.D2 = 1.3, s.V2 = 0.98;
    s.LX = 31.401, s.H1 = 10, s.D1 = 1.63, s.GRND = 120, s.FREQ = 14.15;
}

void run_chain(benchmark::State& state, SystemState s) {
    for (auto _ : state) {
        CALCULATEALL(s);
        benchmark::DoNotOptimize(s.DBTOT);
        benchmark::ClobberMemory();
    }
}

void BM_Topband(benchmark::State& state) {
    SystemState s;
    topband_inputs(s);
    run_chain(state, s);
}

void BM_G5rv(benchmark::State& state) {
    SystemState s;
    g5rv_inputs(s);
    run_chain(state, s);
}

// 100 wavelengths end to end at 14.15 MHz: the longest arms still on the Simpson rule.
void BM_HundredWavelengthDipole(benchmark::State& state) {
    SystemState s;
    g5rv_inputs(s);
    s.LX = 100 * 300 / s.FREQ;
    run_chain(state, s);
}

// 1 000 000 m at 60 MHz: the radiation resistance comes from the closed form.
void BM_MillionMetreDipoleAt60MHz(benchmark::State& state) {
    SystemState s;
    topband_inputs(s);
    s.LX = 1000000, s.FREQ = 60;
    run_chain(state, s);
}

}  // namespace

BENCHMARK(BM_Topband);
BENCHMARK(BM_G5rv);
BENCHMARK(BM_HundredWavelengthDipole);
BENCHMARK(BM_MillionMetreDipoleAt60MHz);
BENCHMARK_MAIN();
