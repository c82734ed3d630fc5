// The cost of one sweep point, part by part, each next to the plain reference kernel it
// is measured against in the same run: the chain and the plain chain, the radiation
// integral with turned and with library cosines, the search for the lines' largest
// voltage and current and the golden-section search it replaced, and a whole CSV and
// JSON sweep point next to the floor of computing the chain and writing its numbers.
// All on one core; the figures to compare are the ratios of neighbouring lines.

#include <benchmark/benchmark.h>

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/evaluate.h"
#include "analysis/power.h"
#include "bench/reference_kernels.h"
#include "cli/cli.h"
#include "state/presets.h"
#include "models/chain.h"
#include "models/radiation.h"

namespace {

constexpr int kPoints = 1000;  // 1.8 to 54 MHz

double sweep_mhz(int k) { return 1.8 + (54 - 1.8) * k / (kPoints - 1); }

SystemState g5rv() {
    SystemState s;
    G5RV(s);
    return s;
}

reference::ChainInputs plain_inputs(const SystemState& s, double mhz) {
    return {mhz, s.LX, s.H1, s.D1, s.GRND, s.L2, s.ZO2, s.D2, s.V2, s.L3, s.ZO3, s.D3, s.V3, s.ZR};
}

// The plain chain gives the program's figures; a benchmark of a kernel that did not
// would compare nothing.
double largest_plain_difference() {
    const SystemState inputs = g5rv();
    double worst = 0;
    for (int k = 0; k < kPoints; ++k) {
        const SystemState s = evaluate(inputs, sweep_mhz(k));
        const reference::ChainFigures p = reference::chain_plain(plain_inputs(inputs, sweep_mhz(k)));
        for (auto [a, b] : {std::pair{s.E1, p.E1}, {s.E2, p.E2}, {s.E3, p.E3}, {s.E4, p.E4},
                            {s.DBTOT, p.DBTOT}})
            worst = std::max(worst, std::abs(a - b) / std::abs(a));
    }
    return worst;
}

void BM_Chain(benchmark::State& state) {
    const SystemState inputs = g5rv();
    SystemState s = inputs;
    int k = 0;
    for (auto _ : state) {
        s.FREQ = sweep_mhz(k++ % kPoints);
        CALCULATEALL(s);
        benchmark::DoNotOptimize(s.DBTOT);
    }
}

void BM_ChainPlainKernel(benchmark::State& state) {
    const SystemState inputs = g5rv();
    int k = 0;
    for (auto _ : state) {
        const auto f = reference::chain_plain(plain_inputs(inputs, sweep_mhz(k++ % kPoints)));
        benchmark::DoNotOptimize(f.DBTOT);
    }
    state.counters["largest_relative_difference"] = largest_plain_difference();
}

// Half the dipole's electrical length in wavelengths at each sweep frequency.
std::vector<double> sweep_arms() {
    std::vector<double> arms;
    for (int k = 0; k < kPoints; ++k) arms.push_back(evaluate(g5rv(), sweep_mhz(k)).WAV1 / 2);
    return arms;
}

void BM_RadiationTurnedCosines(benchmark::State& state) {
    const std::vector<double> arms = sweep_arms();
    int k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(RADOHMS(arms[k++ % kPoints]));
}

void BM_RadiationLibraryCosines(benchmark::State& state) {
    const std::vector<double> arms = sweep_arms();
    int k = 0;
    for (auto _ : state) {
        const double W = arms[k++ % kPoints];
        benchmark::DoNotOptimize(reference::radohms_simpson_direct(W, radohms_strips(W)));
    }
}

std::vector<SystemState> sweep_states() {
    std::vector<SystemState> states;
    for (int k = 0; k < kPoints; ++k) states.push_back(evaluate(g5rv(), sweep_mhz(k)));
    return states;
}

// Both lines of one point: the twin line with the dipole for its load, the coax with
// the twin line through the balun.
template <class Search>
void both_lines(benchmark::State& state, Search search) {
    const std::vector<SystemState> states = sweep_states();
    int k = 0;
    for (auto _ : state) {
        const SystemState& s = states[k++ % kPoints];
        const auto coax = search({s.RO3, s.XO3}, s.N3, s.A3, s.L3,
                                 std::complex<double>{s.RIN2, s.XIN2} / s.ZR, 100.0);
        const auto twin = search({s.RO2, s.XO2}, s.N2, s.A2, s.L2, {s.RIN1, s.XIN1}, 100.0);
        benchmark::DoNotOptimize(coax.v_max_rms + twin.i_max_rms);
    }
}

void BM_LineSearch(benchmark::State& state) { both_lines(state, line_extremes); }
void BM_LineSearchGoldenSection(benchmark::State& state) {
    both_lines(state, reference::line_extremes_golden);
}

// A whole sweep of 10 000 points on one thread, written to /dev/null as to any device
// (straight through the stream, no temporary file); the time is per point.
void sweep_command(benchmark::State& state, const char* format) {
    const std::vector<std::string> args = {"hfchain", "sweep", "--preset", "g5rv", "--from", "1.8",
                                           "--to", "54", "--points", "10000", "--jobs", "1",
                                           "--quiet", "--antenna", "model", "--format", format, "-o", "/dev/null"};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    for (auto _ : state) {
        std::ostringstream out, err;
        if (run_cli(static_cast<int>(argv.size()), argv.data(), CliIo{out, err}) != 0)
            state.SkipWithError("sweep failed");
        benchmark::DoNotOptimize(out.str().size());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

// The same CSV sweep designing the station's tuner as a T or a pi instead of the screen's
// L (argument 0 any-l, 1 t, 2 pi).
void BM_SweepPointCsvNetwork(benchmark::State& state) {
    const char* networks[] = {"tuner.network=any-l", "tuner.network=t", "tuner.network=pi"};
    const std::vector<std::string> args = {"hfchain", "sweep", "--preset", "g5rv", "--set", networks[state.range(0)],
                                           "--from", "1.8", "--to", "54", "--points", "10000", "--jobs", "1",
                                           "--quiet", "--antenna", "model", "-o", "/dev/null"};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    for (auto _ : state) {
        std::ostringstream out, err;
        if (run_cli(static_cast<int>(argv.size()), argv.data(), CliIo{out, err}) != 0)
            state.SkipWithError("sweep failed");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_SweepPointCsv(benchmark::State& state) { sweep_command(state, "csv"); }
void BM_SweepPointJson(benchmark::State& state) { sweep_command(state, "json"); }

// The fields of the G5RV's CSV row at each sweep frequency, as the program writes them:
// the numbers read back (the shortest form reads back exactly) and the texts as they are.
struct RowField {
    bool number;
    double value;
    std::string text;
};

std::vector<std::vector<RowField>> sweep_rows() {
    const std::string points = std::to_string(kPoints);
    const std::vector<std::string> args = {"hfchain", "sweep", "--preset", "g5rv", "--from", "1.8", "--to", "54",
                                           "--points", points, "--quiet", "--antenna", "model"};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    run_cli(static_cast<int>(argv.size()), argv.data(), CliIo{out, err});
    std::istringstream in(out.str());
    std::vector<std::vector<RowField>> rows;
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line) && rows.size() < kPoints) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<RowField> row;
        std::size_t from = 0;
        while (from <= line.size()) {
            const std::size_t comma = std::min(line.find(',', from), line.size());
            const std::string field = line.substr(from, comma - from);
            double v = 0;
            const auto r = std::from_chars(field.data(), field.data() + field.size(), v);
            const bool number = !field.empty() && r.ec == std::errc() && r.ptr == field.data() + field.size();
            row.push_back({number, v, number ? std::string() : field});
            from = comma + 1;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The floor of a CSV point: the plain chain, and every field of the row the program
// writes at that frequency, its numbers (68 of its 95 fields) by a bare shortest
// std::to_chars, its texts copied, with commas and the line end.
void BM_SweepPointFloor(benchmark::State& state) {
    const SystemState inputs = g5rv();
    const std::vector<std::vector<RowField>> rows = sweep_rows();
    if (rows.size() != kPoints) return state.SkipWithError("no sweep rows");
    std::string line;
    int k = 0;
    std::size_t numbers = 0;
    for (auto _ : state) {
        const int point = k++ % kPoints;
        const auto f = reference::chain_plain(plain_inputs(inputs, sweep_mhz(point)));
        benchmark::DoNotOptimize(f.DBTOT);
        line.clear();
        char buf[32];
        for (const RowField& field : rows[point]) {
            if (field.number) {
                const auto r = std::to_chars(buf, buf + sizeof buf, field.value);
                line.append(buf, r.ptr);
            } else {
                line += field.text;
            }
            line.push_back(',');
        }
        line.back() = '\r';
        line.push_back('\n');
        benchmark::DoNotOptimize(line.data());
    }
    for (const RowField& field : rows[0]) numbers += field.number;
    state.counters["numbers_in_a_row"] = static_cast<double>(numbers);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_Chain);
BENCHMARK(BM_ChainPlainKernel);
BENCHMARK(BM_RadiationTurnedCosines);
BENCHMARK(BM_RadiationLibraryCosines);
BENCHMARK(BM_LineSearch);
BENCHMARK(BM_LineSearchGoldenSection);
BENCHMARK(BM_SweepPointCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepPointJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepPointFloor);
BENCHMARK(BM_SweepPointCsvNetwork)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
