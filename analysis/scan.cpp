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

void check_value(const VaryTarget& target, double v) {
    if (const std::string range = target.refusal(v); !range.empty())
        throw std::invalid_argument("--vary " + std::string(target.key) + ": " + shortest(v) +
                                    " is outside the range (" + range + ")");
}

}  // namespace

double VaryAxis::at(std::size_t i) const {
    return grid_point(from, to, step, i, count);
}

VaryAxis parse_vary(std::string_view text, const VaryLookup& lookup) {
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        throw std::invalid_argument("--vary \"" + std::string(text) +
                                    "\": expected KEY=FROM:TO:STEP");
    const std::string_view key = text.substr(0, eq);
    const VaryTarget* target = lookup(key);
    if (!target) throw std::invalid_argument("--vary: unknown key \"" + std::string(key) + "\"");
    if (target->input == &SystemState::FREQ)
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
    VaryAxis axis{target, parts[0], parts[1], parts[2], 0};
    if (axis.from > axis.to)
        throw std::invalid_argument("--vary " + std::string(key) + ": FROM is above TO");
    if (!(axis.step > 0))
        throw std::invalid_argument("--vary " + std::string(key) + ": STEP must be above zero");
    check_value(*target, axis.from);
    check_value(*target, axis.to);
    const double steps = grid_steps(axis.from, axis.to, axis.step);
    if (steps >= kMaxEvaluations * 100)
        throw std::invalid_argument("--vary " + std::string(key) + ": STEP is too small");
    axis.count = static_cast<std::size_t>(steps) + 1;
    return axis;
}

ScanGrid::ScanGrid(std::vector<VaryAxis> axes) : axes_(std::move(axes)) {
    for (std::size_t i = 0; i < axes_.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (axes_[i].target == axes_[j].target)
                throw std::invalid_argument("--vary " + std::string(axes_[i].key()) +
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
        if (axes_[k].target->input) s.*axes_[k].target->input = axes_[k].at(index % axes_[k].count);
        index /= axes_[k].count;
    }
    return s;
}

void ScanGrid::apply(std::size_t index, TunerSpec& tuner, DipoleGeometry& geometry) const {
    for (std::size_t k = axes_.size(); k-- > 0;) {
        const VaryTarget& t = *axes_[k].target;
        const double v = axes_[k].at(index % axes_[k].count);
        if (t.tuner) tuner.*t.tuner = v;
        if (t.geometry) geometry.*t.geometry = v;
        index /= axes_[k].count;
    }
}

bool ScanGrid::varies_tuner() const {
    return std::any_of(axes_.begin(), axes_.end(), [](const VaryAxis& a) { return a.target->tuner != nullptr; });
}

bool ScanGrid::varies_geometry() const {
    return std::any_of(axes_.begin(), axes_.end(), [](const VaryAxis& a) { return a.target->geometry != nullptr; });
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
