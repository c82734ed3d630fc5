// Cost of designing the user's own tuner at one point, beside the screen's L-network:
// the loads are those the G5RV preset puts at the tuner across the bands, so the T and
// pi searches meet matched and unmatched points as a band table does.

#include <benchmark/benchmark.h>

#include <vector>

#include "models/chain.h"
#include "models/tuner_network.h"
#include "state/presets.h"

namespace {

std::vector<SystemState> band_loads() {
    std::vector<SystemState> loads;
    for (double mhz = 1.8; mhz <= 30; mhz *= 1.05) {
        SystemState s;
        G5RV(s);
        s.FREQ = mhz;
        CALCULATEALL(s);
        loads.push_back(s);
    }
    return loads;
}

TunerSpec own(TunerNetwork network) {
    TunerSpec t;
    t.network = network;
    t.coil_q = 150;
    t.capacitor_q = 1000;
    t.inductor_uh_min = 0.1, t.inductor_uh_max = 30;
    t.capacitor_pf_min = 10, t.capacitor_pf_max = 500;
    return t;
}

// One design per iteration, cycling through the loads.
void run_design(benchmark::State& state, TunerNetwork network) {
    const std::vector<SystemState> loads = band_loads();
    const TunerSpec tuner = own(network);
    std::size_t k = 0;
    for (auto _ : state) {
        SystemState s = loads[k++ % loads.size()];
        if (network == TunerNetwork::any_l)
            CALCULATETUNER(s, 150);
        else
            design_network(s, tuner);
        benchmark::DoNotOptimize(s.E4);
    }
}

// The station's default tuner (ranges open, capacitors lossless) on the G5RV's loads
// from 1.8 to 54 MHz, as a sweep of the default T or pi meets them.
void run_open(benchmark::State& state, TunerNetwork network) {
    std::vector<SystemState> loads;
    for (double mhz = 1.8; mhz <= 54; mhz *= 1.01) {
        SystemState s;
        G5RV(s);
        s.FREQ = mhz;
        CALCULATEALL(s);
        loads.push_back(s);
    }
    TunerSpec tuner;
    tuner.network = network;
    std::size_t k = 0;
    for (auto _ : state) {
        SystemState s = loads[k++ % loads.size()];
        design_network(s, tuner);
        benchmark::DoNotOptimize(s.E4);
    }
}
void BM_TeeOpen(benchmark::State& state) { run_open(state, TunerNetwork::t); }
void BM_PiOpen(benchmark::State& state) { run_open(state, TunerNetwork::pi); }
void BM_ScreenL(benchmark::State& state) { run_design(state, TunerNetwork::any_l); }
void BM_Lc(benchmark::State& state) { run_design(state, TunerNetwork::lc); }
void BM_Tee(benchmark::State& state) { run_design(state, TunerNetwork::t); }
void BM_Pi(benchmark::State& state) { run_design(state, TunerNetwork::pi); }

}  // namespace

BENCHMARK(BM_ScreenL);
BENCHMARK(BM_Lc);
BENCHMARK(BM_Tee);
BENCHMARK(BM_Pi);
BENCHMARK(BM_TeeOpen);
BENCHMARK(BM_PiOpen);
BENCHMARK_MAIN();
