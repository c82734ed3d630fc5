// The command line's long runs in-process: the default band table of one station, a
// 100 000-point sweep written as CSV, and a scan of a million evaluations on every
// core and on one, ranked and with every combination written (--all).

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "cli/cli.h"

namespace {

int run(std::vector<std::string> args) {
    args.insert(args.begin(), "hfchain");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = run_cli(static_cast<int>(argv.size()), argv.data(), CliIo{out, err});
    benchmark::DoNotOptimize(out.str().size());
    return status;
}

void BM_BandTable(benchmark::State& state) {
    for (auto _ : state)
        if (run({"bands", "--preset", "g5rv"}) != 0) state.SkipWithError("bands failed");
}

void BM_Sweep100kCsv(benchmark::State& state) {
    char folder[] = "/tmp/hfchain-bench-XXXXXX";
    if (!::mkdtemp(folder)) return state.SkipWithError("no temporary folder");
    const std::string file = std::string(folder) + "/sweep.csv";
    for (auto _ : state)
        if (run({"sweep", "--preset", "g5rv", "--from", "1.8", "--to", "54", "--points", "100000",
                 "-o", file, "--quiet"}) != 0)
            state.SkipWithError("sweep failed");
    ::unlink(file.c_str());
    ::rmdir(folder);
}

// 500 x 1000 feeder and coax lengths at two frequencies: 1 000 000 evaluations.
void BM_Scan1M(benchmark::State& state) {
    std::vector<std::string> args = {"scan", "--preset", "g5rv", "--vary", "twinline.length_m=1:50.9:0.1",
                                     "--vary", "coax.length_m=1:100.9:0.1", "--mhz", "3.6,7.1",
                                     "--quiet"};
    if (state.range(0) > 0) args.insert(args.end(), {"--jobs", std::to_string(state.range(0))});
    for (auto _ : state)
        if (run(args) != 0) state.SkipWithError("scan failed");
}

// The same million evaluations with every combination written out as CSV (--all).
void BM_Scan1MAll(benchmark::State& state) {
    char folder[] = "/tmp/hfchain-bench-XXXXXX";
    if (!::mkdtemp(folder)) return state.SkipWithError("no temporary folder");
    const std::string file = std::string(folder) + "/scan.csv";
    std::vector<std::string> args = {"scan", "--preset", "g5rv", "--vary", "twinline.length_m=1:50.9:0.1",
                                     "--vary", "coax.length_m=1:100.9:0.1", "--mhz", "3.6,7.1",
                                     "--all", "--format", "csv", "-o", file, "--quiet"};
    if (state.range(0) > 0) args.insert(args.end(), {"--jobs", std::to_string(state.range(0))});
    for (auto _ : state)
        if (run(args) != 0) state.SkipWithError("scan failed");
    ::unlink(file.c_str());
    ::rmdir(folder);
}

}  // namespace

BENCHMARK(BM_BandTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sweep100kCsv)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument: --jobs, 0 for all cores. Real time, since the work is on other threads.
BENCHMARK(BM_Scan1M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scan1MAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
