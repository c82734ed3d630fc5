// One whole command cycle into the in-memory Console, next to the chain alone: what a
// key press costs before the terminal sends anything.

#include <benchmark/benchmark.h>

#include "app/main_loop.h"
#include "models/chain.h"
#include "screens/main_screen.h"
#include "state/presets.h"

namespace {

// A sweep of a hundred fine steps up from the preset, over and over, as key 2 makes it.
double sweep_step(double base, int step) {
    double f = base;
    for (int i = 0; i < step % 100; ++i) f *= 1.0001;
    return f;
}

void main_screen(SystemState& s, Console& con) {
    draw_main_screen(con);
    run_cycle_steps(s, con);
}

template <void (*Preset)(SystemState&)>
void BM_WholeCommandCycle(benchmark::State& state) {
    SystemState s;
    Console con;
    Preset(s);
    main_screen(s, con);
    const double base = s.FREQ;
    int step = 0;
    for (auto _ : state) {
        s.FREQ = sweep_step(base, step++);
        run_cycle_steps(s, con);
        benchmark::DoNotOptimize(con.output_count());
    }
}

template <void (*Preset)(SystemState&)>
void BM_ChainAlone(benchmark::State& state) {
    SystemState s;
    Preset(s);
    const double base = s.FREQ;
    int step = 0;
    for (auto _ : state) {
        s.FREQ = sweep_step(base, step++);
        CALCULATEALL(s);
        benchmark::DoNotOptimize(s.DBTOT);
    }
}

BENCHMARK(BM_WholeCommandCycle<G5RV>)->Name("WholeCommandCycle/G5RV");
BENCHMARK(BM_ChainAlone<G5RV>)->Name("ChainAlone/G5RV");
BENCHMARK(BM_WholeCommandCycle<TOPBAND>)->Name("WholeCommandCycle/TOPBAND");
BENCHMARK(BM_ChainAlone<TOPBAND>)->Name("ChainAlone/TOPBAND");

}  // namespace

BENCHMARK_MAIN();
