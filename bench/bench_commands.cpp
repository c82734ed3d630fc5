// The command line's long runs in-process: the default band table of one station, a
// 100 000-point sweep written as CSV, a scan of a million evaluations on every core and
// on one, ranked and with every combination written (--all), and the measurement
// commands for each kind of tuner.

#include <benchmark/benchmark.h>

#include <cstdio>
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

// A measurement of the G5RV with longer lines (201 points from 3 to 30 MHz) and the
// preset's own station with the tuner given, written in a scratch folder.
class MeasuredFolder {
public:
    explicit MeasuredFolder(const std::string& network) {
        if (!::mkdtemp(folder_)) return;
        measurement = std::string(folder_) + "/m.s1p";
        station = std::string(folder_) + "/st.toml";
        run({"sweep", "--preset", "g5rv", "--antenna", "model", "--set", "coax.length_m=12.9", "--set",
             "twinline.length_m=11.4", "--from", "3", "--to", "30", "--points", "201", "-o", "/dev/null",
             "--s1p", measurement});
        std::ostringstream toml, err;
        // show writes the antenna model it used, ours here.
        const char* argv[] = {"hfchain", "show", "--preset", "g5rv", "--antenna", "model", "--format", "toml"};
        run_cli(8, argv, CliIo{toml, err});
        const std::string text = toml.str() + "\n[tuner]\nnetwork = \"" + network + "\"\n";
        if (FILE* f = std::fopen(station.c_str(), "w")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    ~MeasuredFolder() {
        ::unlink(measurement.c_str());
        ::unlink(station.c_str());
        ::rmdir(folder_);
    }
    std::string measurement, station;

private:
    char folder_[32] = "/tmp/hfchain-bench-XXXXXX";
};

const char* const kNetworks[] = {"any-l", "t", "pi"};

// fit of three keys (both line lengths and the coax's velocity), compare and deembed,
// each for the station with the screen's L-network (0), a T (1) and a pi (2): what a
// measurement command costs must not depend on the tuner behind the coax input.
void BM_Fit(benchmark::State& state) {
    const MeasuredFolder m(kNetworks[state.range(0)]);
    for (auto _ : state)
        if (run({"fit", m.station, m.measurement, "--vary", "coax.length_m", "--vary", "twinline.length_m", "--vary",
                 "coax.velocity", "--quiet"}) != 0)
            state.SkipWithError("fit failed");
    state.SetLabel(kNetworks[state.range(0)]);
}

void BM_Compare(benchmark::State& state) {
    const MeasuredFolder m(kNetworks[state.range(0)]);
    for (auto _ : state)
        if (run({"compare", m.station, m.measurement}) != 0) state.SkipWithError("compare failed");
    state.SetLabel(kNetworks[state.range(0)]);
}

void BM_Deembed(benchmark::State& state) {
    const MeasuredFolder m(kNetworks[state.range(0)]);
    for (auto _ : state)
        if (run({"deembed", m.station, m.measurement, "--to", "antenna"}) != 0) state.SkipWithError("deembed failed");
    state.SetLabel(kNetworks[state.range(0)]);
}

}  // namespace

BENCHMARK(BM_Fit)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Compare)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Deembed)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BandTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sweep100kCsv)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument: --jobs, 0 for all cores. Real time, since the work is on other threads.
BENCHMARK(BM_Scan1M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scan1MAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
