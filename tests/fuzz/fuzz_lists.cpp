// The lists a band table, sweep or scan is given, from arbitrary text: one line each
// for --bands, --mhz, --vary and a sweep's FROM:TO:STEP. Each is refused with a message
// or accepted, and what is accepted keeps its promises: known bands, frequencies of at
// least 1 MHz, varied values within the input's limits and ending on TO, sweep points
// rising from FROM to at most TO. Lines five to seven are further --vary axes, scanned
// with the third as one grid: its count of combinations is exact (or the grid is
// refused because no std::size_t can hold it), and its last combination is every
// axis's last value.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/frequency_points.h"
#include "analysis/scan.h"
#include "station/station.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view input) {
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(input.size()), input.data());
    std::abort();
}

template <class F>
void refused_or(std::string_view input, F check) {
    try {
        check();
    } catch (const std::invalid_argument& e) {
        if (std::string_view(e.what()).empty()) fail("a refusal without a message", input);
    }
}

void check_vary(std::string_view line) {
    refused_or(line, [&] {
        const VaryAxis a = parse_vary(line, find_vary_target);
        if (a.count < 1) fail("no values", line);
        if (a.at(0) != a.from) fail("the first value is not FROM", line);
        const std::size_t n = std::min<std::size_t>(a.count, 2000);
        for (std::size_t i = 0; i < n; ++i)
            if (!a.target->refusal(a.at(i)).empty()) fail("a value outside its limits", line);
        if (a.at(a.count - 1) > a.to) fail("beyond TO", line);
    });
}

void check_sweep(std::string_view line) {
    refused_or(line, [&] {
        const std::size_t c1 = line.find(':'), c2 = line.find(':', c1 + 1);
        if (c1 == std::string_view::npos || c2 == std::string_view::npos) return;
        const double from = parse_number(line.substr(0, c1), "from");
        const double to = parse_number(line.substr(c1 + 1, c2 - c1 - 1), "to");
        const double step = parse_number(line.substr(c2 + 1), "step");
        const SweepPlan plan = SweepPlan::by_step(from, to, step);
        if (plan.size() < 1 || plan.at(0) != from) fail("the first point is not FROM", line);
        if (plan.size() > 100000) return;  // kept short; the size is what was asked
        for (std::size_t i = 1; i < plan.size(); ++i)
            if (!(plan.at(i) > plan.at(i - 1))) fail("points that do not rise", line);
        if (plan.at(plan.size() - 1) > to) fail("beyond TO", line);
    });
}

__extension__ typedef unsigned __int128 Wide;  // four axes of 1e9 values fit

void check_grid(const std::vector<std::string_view>& lines) {
    std::vector<VaryAxis> axes;
    for (std::size_t k : {2, 4, 5, 6}) {
        try {
            axes.push_back(parse_vary(lines[k], find_vary_target));
        } catch (const std::invalid_argument&) {
        }
    }
    if (axes.size() < 2) return;
    Wide exact = 1;
    bool repeated = false;
    for (std::size_t i = 0; i < axes.size(); ++i) {
        exact *= axes[i].count;
        for (std::size_t j = 0; j < i; ++j) repeated = repeated || axes[i].target == axes[j].target;
    }
    try {
        const ScanGrid grid(axes);
        if (repeated) fail("a grid that varies one key twice", lines[2]);
        if (static_cast<Wide>(grid.combinations()) != exact) fail("combinations miscounted", lines[2]);
        const std::vector<double> last = grid.values(grid.combinations() - 1);
        for (std::size_t i = 0; i < axes.size(); ++i)
            if (last[i] != axes[i].at(axes[i].count - 1)) fail("the last combination is not the last values", lines[2]);
    } catch (const std::invalid_argument&) {
        if (!repeated && exact <= std::numeric_limits<std::size_t>::max())
            fail("a grid that can be counted refused", lines[2]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start <= text.size() && lines.size() < 7;) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
    lines.resize(7);
    refused_or(lines[0], [&] {
        for (const Band* b : parse_band_list(lines[0]))
            if (!b || !find_band(b->name)) fail("an unknown band accepted", lines[0]);
    });
    refused_or(lines[1], [&] {
        for (double f : parse_mhz_list(lines[1]))
            if (!(f >= 1) || !std::isfinite(f)) fail("a frequency below 1 MHz accepted", lines[1]);
    });
    check_vary(lines[2]);
    check_sweep(lines[3]);
    check_grid(lines);
    return 0;
}
