#include "analysis/scan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

#include "analysis/frequency_points.h"

namespace {

std::string shortest(double v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, ec == std::errc() ? end : buf);
}

std::string range_text(const InputSpec& in) {
    const std::string low = "at least " + shortest(in.lower);
    return in.upper ? low + " and at most " + shortest(*in.upper) : low;
}

void check_value(const InputSpec& in, double v) {
    if (!within_entry_limits(in, v))
        throw std::invalid_argument("--vary " + std::string(in.file_key) + ": " + shortest(v) +
                                    " is outside the range (" + range_text(in) + ")");
}

}  // namespace

double VaryAxis::at(std::size_t i) const {
    return grid_point(from, to, step, i, count);
}

VaryAxis parse_vary(std::string_view text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        throw std::invalid_argument("--vary \"" + std::string(text) +
                                    "\": expected KEY=FROM:TO:STEP");
    const std::string_view key = text.substr(0, eq);
    const InputSpec* in = find_input(key);
    if (!in) throw std::invalid_argument("--vary: unknown key \"" + std::string(key) + "\"");
    if (in->member == &SystemState::FREQ)
        throw std::invalid_argument(
            "--vary: the frequency is chosen by --bands or --mhz, not varied");
    std::string_view rest = text.substr(eq + 1);
    std::vector<double> parts;
    for (int i = 0; i < 3; ++i) {
        const std::size_t colon = rest.find(':');
        if ((colon == std::string_view::npos) != (i == 2))
            throw std::invalid_argument("--vary \"" + std::string(text) +
                                        "\": expected KEY=FROM:TO:STEP");
        parts.push_back(parse_number(rest.substr(0, colon), "--vary " + std::string(key)));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    VaryAxis axis{in, parts[0], parts[1], parts[2], 0};
    if (axis.from > axis.to)
        throw std::invalid_argument("--vary " + std::string(key) + ": FROM is above TO");
    if (!(axis.step > 0))
        throw std::invalid_argument("--vary " + std::string(key) + ": STEP must be above zero");
    check_value(*in, axis.from);
    check_value(*in, axis.to);
    const double steps = grid_steps(axis.from, axis.to, axis.step);
    if (steps >= kMaxEvaluations * 100)
        throw std::invalid_argument("--vary " + std::string(key) + ": STEP is too small");
    axis.count = static_cast<std::size_t>(steps) + 1;
    return axis;
}

ScanGrid::ScanGrid(std::vector<VaryAxis> axes) : axes_(std::move(axes)) {
    for (std::size_t i = 0; i < axes_.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (axes_[i].input == axes_[j].input)
                throw std::invalid_argument("--vary " + std::string(axes_[i].input->file_key) +
                                            " is given twice");
    double estimate = 1;  // only for the message: the exact count is what overflowed
    bool overflowed = false;
    for (const VaryAxis& a : axes_) {
        estimate *= static_cast<double>(a.count);
        overflowed = overflowed || __builtin_mul_overflow(combinations_, a.count, &combinations_);
    }
    if (overflowed)
        throw std::invalid_argument("--vary: these ranges give " + shortest(estimate) +
                                    " combinations, more than can be counted (at most " +
                                    std::to_string(std::numeric_limits<std::size_t>::max()) +
                                    "); take larger steps or narrower ranges");
}

std::vector<double> ScanGrid::values(std::size_t index) const {
    std::vector<double> v(axes_.size());
    for (std::size_t k = axes_.size(); k-- > 0;) {
        v[k] = axes_[k].at(index % axes_[k].count);
        index /= axes_[k].count;
    }
    return v;
}

SystemState ScanGrid::apply(const SystemState& inputs, std::size_t index) const {
    SystemState s = inputs;
    for (std::size_t k = axes_.size(); k-- > 0;) {
        s.*axes_[k].input->member = axes_[k].at(index % axes_[k].count);
        index /= axes_[k].count;
    }
    return s;
}

double objective_score(const std::vector<double>& efficiencies, Objective objective) {
    if (efficiencies.empty()) return 0;
    if (objective == Objective::Worst)
        return *std::min_element(efficiencies.begin(), efficiencies.end());
    return std::accumulate(efficiencies.begin(), efficiencies.end(), 0.0) /
           static_cast<double>(efficiencies.size());
}

bool ranks_before(const ScanResult& a, const ScanResult& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.index < b.index;
}

void TopResults::offer(ScanResult result) {
    if (limit_ == 0) return;
    if (heap_.size() < limit_) {
        heap_.push(std::move(result));
    } else if (ranks_before(result, heap_.top())) {
        heap_.pop();
        heap_.push(std::move(result));
    }
}

std::vector<ScanResult> TopResults::take_ranked() {
    std::vector<ScanResult> ranked;
    ranked.reserve(heap_.size());
    while (!heap_.empty()) {
        ranked.push_back(heap_.top());
        heap_.pop();
    }
    std::reverse(ranked.begin(), ranked.end());
    return ranked;
}
