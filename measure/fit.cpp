#include "measure/fit.h"

#include "analysis/part_walk.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "analysis/frequency_points.h"
#include "measure/solver_abi.h"
#include "measure/solver_module.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::string shortest(double v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, ec == std::errc() ? end : buf);
}

std::string limits_text(const InputSpec& in) {
    const std::string low = "above " + shortest(in.lower);
    return in.upper ? low + " and at most " + shortest(*in.upper) : low;
}

/// The smallest value the input takes: its lower limit, or just above it when the limit
/// itself is refused.
double lowest(const InputSpec& in) {
    return in.lower_rule == Lower::AtOrBelow ? std::nextafter(in.lower, kInfinity) : in.lower;
}

/// The measurement as reflections against the reference, once.
std::vector<std::complex<double>> measured_gammas(const Measurement& m, double ref_ohm) {
    std::vector<std::complex<double>> g;
    for (const MeasuredPoint& p : m.points) g.push_back(reflection_of(p.z_ohm, ref_ohm));
    return g;
}

bool varies_dipole(const std::vector<FitVary>& vary) {
    return std::any_of(vary.begin(), vary.end(), [](const FitVary& v) { return is_dipole_input(v.input->member); });
}

/// Points of the residual one task computes: a few microseconds of work each.
constexpr std::size_t kPointsPerTask = 16;

/// The model at a set of values of the varied inputs, against the measurement. The
/// chain is computed up to the coax input only; when no dipole input varies, the dipole
/// of each measured frequency is computed once and the lines on it at every evaluation.
class Misfit {
public:
    Misfit(const SystemState& inputs, const Measurement& m, const EvaluationSettings& options,
           const std::vector<FitVary>& vary, double ref_ohm)
        : inputs_(inputs), m_(m), options_(options), vary_(vary), ref_ohm_(ref_ohm),
          measured_(measured_gammas(m, ref_ohm)),
          dipole_varies_(varies_dipole(vary) || !options.parts.empty()) {
        if (dipole_varies_) return;
        dipoles_.resize(m.points.size());
        tbb::parallel_for(std::size_t{0}, m.points.size(), [&](std::size_t i) {
            dipoles_[i] = evaluate_to_coax_input(inputs, m.points[i].mhz, options);
        });
    }

    std::size_t parameters() const { return vary_.size(); }
    std::size_t residuals() const { return 2 * m_.points.size(); }
    std::size_t points() const { return m_.points.size(); }

    /// Re and Im of measured minus model reflection at each point; false where the
    /// model has no finite value. `parallel` spreads the points over the cores.
    bool residuals(const double* values, double* out, bool parallel) const {
        const std::size_t n = m_.points.size();
        if (!parallel || n < 2 * kPointsPerTask) return residuals_of(values, out, 0, n);
        std::atomic<bool> finite = true;
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, kPointsPerTask), [&](const auto& r) {
            if (finite.load(std::memory_order_relaxed) && !residuals_of(values, out, r.begin(), r.end()))
                finite = false;
        });
        return finite;
    }

    /// The sum of squares; infinite where the model has no value.
    double cost(const double* values, bool parallel) const {
        std::vector<double> r(residuals());
        if (!residuals(values, r.data(), parallel)) return kInfinity;
        return std::inner_product(r.begin(), r.end(), r.begin(), 0.0);
    }

    double rms(const double* values) const {
        return std::sqrt(cost(values, true) / static_cast<double>(m_.points.size()));
    }

    /// The problem the solver module sees, bounded by the ranges.
    FitProblem problem(const std::vector<double>& lower, const std::vector<double>& upper) const {
        return {vary_.size(), residuals(), lower.data(), upper.data(), &solver_residuals, this};
    }

private:
    bool residuals_of(const double* values, double* out, std::size_t from, std::size_t to) const {
        for (std::size_t i = from; i < to; ++i) {
            SystemState s = dipole_varies_ ? inputs_ : dipoles_[i];
            for (std::size_t k = 0; k < vary_.size(); ++k) s.*vary_[k].input->member = values[k];
            const std::complex<double> d = measured_[i] - reflection_of(model_at(std::move(s), i), ref_ohm_);
            if (!std::isfinite(d.real()) || !std::isfinite(d.imag())) return false;
            out[2 * i] = d.real();
            out[2 * i + 1] = d.imag();
        }
        return true;
    }

    // What the analyser sees at point i: the classic chain's coax input, or a listed
    // chain's input in a first tuner's place.
    std::complex<double> model_at(SystemState s, std::size_t i) const {
        if (!options_.parts.empty())
            return analyser_impedance(settings_walk(evaluate(s, m_.points[i].mhz, options_), options_));
        const SystemState e = dipole_varies_ ? evaluate_to_coax_input(s, m_.points[i].mhz, options_)
                                             : coax_input_from_twin_line(std::move(s), options_);
        return {e.RIN3, e.XIN3};
    }

    /// The solver's callback: nothing may be thrown through the module.
    static bool solver_residuals(const void* context, const double* values, double* out) {
        try {
            return static_cast<const Misfit*>(context)->residuals(values, out, true);
        } catch (...) {
            return false;
        }
    }

    const SystemState& inputs_;
    const Measurement& m_;
    const EvaluationSettings& options_;
    const std::vector<FitVary>& vary_;
    double ref_ohm_;
    std::vector<std::complex<double>> measured_;
    bool dipole_varies_;
    std::vector<SystemState> dipoles_;  ///< each point's dipole, when no dipole input varies
};

// ---- The coarse pass --------------------------------------------------------------------

/// Grid values per period of the misfit in a key: a valley is then never more than an
/// eighth of a period from a grid point, well inside its basin.
constexpr double kStepsPerPeriod = 4;
/// Grid values of a key whose misfit has no period (an impedance, a diameter, the soil):
/// smooth in it, so a few starts along it are enough for the refinement; fewer, down to
/// the station's own value alone, where the keys with a period already fill kGridBudget.
constexpr std::size_t kValuesWithoutPeriod = 5;
constexpr double kGridBudget = 20000;
constexpr std::size_t kLocalStarts = 8;

/// The station's own value of a key, within its range when it varies: where the
/// period of another key's misfit is measured.
double own_value(const SystemState& s, const std::vector<FitVary>& vary, double SystemState::*member) {
    for (const FitVary& v : vary)
        if (v.input->member == member) return std::clamp(s.*member, v.lo, v.hi);
    return s.*member;
}

/// How many periods of the misfit the range of `v` spans at the highest measured
/// frequency: a line's length repeats every half wavelength in the line, its velocity
/// factor where the electrical length changes by a half wave, the dipole's length and
/// height every half wavelength in air (its resonances, the ground's reflection). The
/// period of a length is taken at the station's own velocity factor and the other way
/// round: where both vary, the grid's other values of one cover the other's. Zero for a
/// key without a period.
double periods_in_range(const FitVary& v, const SystemState& s, const std::vector<FitVary>& vary, double top_mhz) {
    const double half_wave = 150 / top_mhz;  // m in air
    const auto length = [&](double SystemState::*velocity) {
        return (v.hi - v.lo) / (half_wave * own_value(s, vary, velocity));
    };
    const auto velocity = [&](double SystemState::*line_length) {
        return own_value(s, vary, line_length) / half_wave * (1 / v.lo - 1 / v.hi);
    };
    const auto m = v.input->member;
    if (m == &SystemState::L2) return length(&SystemState::V2);
    if (m == &SystemState::L3) return length(&SystemState::V3);
    if (m == &SystemState::V2) return velocity(&SystemState::L2);
    if (m == &SystemState::V3) return velocity(&SystemState::L3);
    if (m == &SystemState::LX || m == &SystemState::H1) return (v.hi - v.lo) / half_wave;
    return 0;
}

/// The grid values of a key with a period: four to a period, three at least.
std::size_t values_with_period(double periods) {
    // Far beyond any grid that could run; the evaluation guard refuses it before.
    const double n = std::min(std::ceil(kStepsPerPeriod * periods) + 1, 1e9);
    return std::max<std::size_t>(3, static_cast<std::size_t>(n));
}

/// The n grid values of one range: evenly spaced, or in equal ratios over a range of more
/// than a decade of a key without a period (a diameter from 0.1 to 10 mm); one value is
/// the station's own.
std::vector<double> grid_values(const FitVary& v, std::size_t n, bool periodic, double own) {
    if (n == 1) return {std::clamp(own, v.lo, v.hi)};
    std::vector<double> values(n);
    const bool ratio = !periodic && v.lo > 0 && v.hi / v.lo > 10;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n - 1);
        values[i] = ratio ? v.lo * std::pow(v.hi / v.lo, t) : v.lo + (v.hi - v.lo) * t;
    }
    values.front() = v.lo;  // exactly the bounds, so a start is never outside them
    values.back() = v.hi;
    return values;
}

struct Grid {
    std::vector<std::vector<double>> axes;
    std::size_t size() const {
        std::size_t n = 1;
        for (const auto& a : axes) n *= a.size();
        return n;
    }
    std::vector<double> values(std::size_t index) const {
        std::vector<double> v(axes.size());
        for (std::size_t k = axes.size(); k-- > 0;) {
            v[k] = axes[k][index % axes[k].size()];
            index /= axes[k].size();
        }
        return v;
    }
    /// The index one step along axis `k` (`step` -1 or +1), or nullopt outside the grid.
    std::optional<std::size_t> neighbour(std::size_t index, std::size_t k, int step) const {
        std::size_t stride = 1;
        for (std::size_t a = axes.size(); --a > k;) stride *= axes[a].size();
        const std::size_t digit = index / stride % axes[k].size();
        if (step < 0 ? digit == 0 : digit + 1 == axes[k].size()) return std::nullopt;
        return step < 0 ? index - stride : index + stride;
    }
};

double top_frequency(const Measurement& m) { return m.points.back().mhz; }

/// The misfit's periods in each key's range; zero for a key without a period.
std::vector<double> key_periods(const SystemState& s, const Measurement& m, const std::vector<FitVary>& vary) {
    std::vector<double> p;
    for (const FitVary& v : vary) {
        const double periods = periods_in_range(v, s, vary, top_frequency(m));
        p.push_back(periods > 0 && std::isfinite(periods) ? periods : 0);
    }
    return p;
}

std::vector<std::size_t> axis_sizes(const std::vector<double>& periods) {
    double with_period = 1;
    std::size_t without = 0;
    for (double p : periods) {
        if (p > 0) with_period *= static_cast<double>(values_with_period(p));
        else ++without;
    }
    // What the budget leaves, shared evenly among the keys without a period.
    const double share = std::floor(std::pow(kGridBudget / with_period, 1.0 / static_cast<double>(std::max<std::size_t>(without, 1))) + 1e-9);
    const auto flat = static_cast<std::size_t>(std::clamp(share, 1.0, static_cast<double>(kValuesWithoutPeriod)));
    std::vector<std::size_t> n;
    for (double p : periods) n.push_back(p > 0 ? values_with_period(p) : flat);
    return n;
}

Grid coarse_grid(const SystemState& s, const Measurement& m, const std::vector<FitVary>& vary) {
    Grid g;
    const auto periods = key_periods(s, m, vary);
    const auto n = axis_sizes(periods);
    for (std::size_t k = 0; k < vary.size(); ++k)
        g.axes.push_back(grid_values(vary[k], n[k], periods[k] > 0, s.*vary[k].input->member));
    return g;
}

/// The grid points no neighbour along an axis beats, best first: one pass over the grid
/// and a sort of what it keeps, whatever the number of keys.
std::vector<std::size_t> valley_floors(const Grid& g, const std::vector<double>& cost) {
    std::vector<std::size_t> floors;
    for (std::size_t i = 0; i < cost.size(); ++i) {
        if (!std::isfinite(cost[i])) continue;
        bool floor = true;
        for (std::size_t k = 0; k < g.axes.size() && floor; ++k)
            for (const int step : {-1, 1}) {
                const auto e = g.neighbour(i, k, step);
                if (e && cost[*e] < cost[i]) floor = false;
            }
        if (floor) floors.push_back(i);
    }
    std::sort(floors.begin(), floors.end(), [&](std::size_t a, std::size_t b) {
        return cost[a] < cost[b] || (cost[a] == cost[b] && a < b);
    });
    return floors;
}

/// Grid points evaluated between two reports of progress.
constexpr std::size_t kGridChunk = 4096;

/// The progress a refinement counts for, against one grid point: about the evaluations
/// it makes (its iterations, each a central-difference Jacobian).
std::size_t refinement_weight(std::size_t parameters) { return 40 * (2 * parameters + 1); }

std::vector<double> grid_costs(const Misfit& misfit, const Grid& grid, const std::function<void(std::size_t)>& done) {
    std::vector<double> cost(grid.size());
    for (std::size_t from = 0; from < grid.size(); from += kGridChunk) {
        const std::size_t to = std::min(grid.size(), from + kGridChunk);
        tbb::parallel_for(from, to, [&](std::size_t i) { cost[i] = misfit.cost(grid.values(i).data(), false); });
        done(to);
    }
    return cost;
}

// ---- The local refinement ----------------------------------------------------------------

struct LocalFit {
    std::vector<double> values;
    double cost = kInfinity;
};

struct Bounds {
    std::vector<double> lower, upper;
    explicit Bounds(const std::vector<FitVary>& vary) {
        for (const FitVary& v : vary) {
            lower.push_back(v.lo);
            upper.push_back(v.hi);
        }
    }
};

LocalFit refine(const FitSolverModule& solver, const Misfit& misfit, const Bounds& bounds, std::vector<double> start) {
    const FitProblem problem = misfit.problem(bounds.lower, bounds.upper);
    solver.refine(&problem, start.data());
    return {start, misfit.cost(start.data(), true)};
}

/// The covariance of the values at the fit, scaled by the residuals' own variance; empty
/// when the Jacobian is singular there.
std::vector<double> covariance(const FitSolverModule& solver, const Misfit& misfit, const Bounds& bounds,
                               const std::vector<double>& at, double cost) {
    // The solver differentiates at a step of 1e-6 of each value; where the model has no
    // value there the Jacobian is not a number and its decomposition is not safe to try.
    if (!std::isfinite(cost)) return {};
    for (std::size_t i = 0; i < at.size(); ++i)
        for (const double side : {-1.0, 1.0}) {
            std::vector<double> near = at;
            near[i] += side * 1e-6 * (at[i] == 0 ? 1 : std::abs(at[i]));
            if (!std::isfinite(misfit.cost(near.data(), true))) return {};
        }
    const std::size_t k = at.size();
    std::vector<double> c(k * k);
    const FitProblem problem = misfit.problem(bounds.lower, bounds.upper);
    if (!solver.covariance(&problem, at.data(), c.data())) return {};
    const double dof = static_cast<double>(misfit.residuals()) - static_cast<double>(k);
    const double variance = dof > 0 ? cost / dof : kInfinity;
    for (double& v : c) v *= variance;
    return c;
}

/// True when `value` lies on a bound of the range of `v`.
bool at_range_end(const FitVary& v, double value) {
    const double near = 1e-9 * (v.hi - v.lo);
    return std::abs(value - v.lo) <= near || std::abs(v.hi - value) <= near;
}

}  // namespace

FitVary parse_fit_vary(std::string_view text, double current) {
    const std::size_t eq = text.find('=');
    const std::string_view key = text.substr(0, eq);
    const InputSpec* in = find_input(key);
    if (!in) throw std::invalid_argument("--vary: unknown key \"" + std::string(key) + "\"");
    if (in->member == &SystemState::FREQ)
        throw std::invalid_argument("--vary: the frequency is the measurement's, not fitted");
    FitVary v{in, lowest(*in), in->upper ? *in->upper : 0};
    if (eq == std::string_view::npos) {
        if (!in->upper) {
            v.lo = std::max(v.lo, current / 2);
            v.hi = std::max(v.lo, current * 2);
        }
        return v;
    }
    const std::string_view range = text.substr(eq + 1);
    const std::size_t colon = range.find(':');
    if (colon == std::string_view::npos || range.find(':', colon + 1) != std::string_view::npos)
        throw std::invalid_argument("--vary \"" + std::string(text) + "\": expected KEY or KEY=LO:HI");
    const std::string what = "--vary " + std::string(key);
    v.lo = parse_number(range.substr(0, colon), what);
    v.hi = parse_number(range.substr(colon + 1), what);
    if (!(v.lo < v.hi)) throw std::invalid_argument(what + ": LO must be below HI");
    for (double x : {v.lo, v.hi})
        if (!within_entry_limits(*in, x) || (in->lower_rule == Lower::AtOrBelow && x == in->lower))
            throw std::invalid_argument(what + ": " + shortest(x) + " is outside the range (" +
                                        limits_text(*in) + ")");
    return v;
}

double fit_evaluations(const SystemState& inputs, const Measurement& m, const std::vector<FitVary>& vary) {
    double combinations = 1;
    for (std::size_t n : axis_sizes(key_periods(inputs, m, vary))) combinations *= static_cast<double>(n);
    return combinations * static_cast<double>(m.points.size());
}

FitResult fit_station(const SystemState& inputs, const Measurement& m, const EvaluationSettings& options,
                      const std::vector<FitVary>& vary, double ref_ohm, const FitProgress& progress) {
    // The module first: a fit that cannot finish does not start.
    const FitSolverModule& solver = fit_solver_module();
    const Misfit misfit(inputs, m, options, vary, ref_ohm);
    const Bounds bounds(vary);
    std::vector<double> start;
    for (const FitVary& v : vary) start.push_back(inputs.*v.input->member);
    FitResult result{};
    result.rms_before = misfit.rms(start.data());
    result.measured_noise = measurement_noise(m, ref_ohm);

    // The coarse pass over the whole box, then the floors of its valleys as starts, with
    // the station's own values (within the box) among them.
    const Grid grid = coarse_grid(inputs, m, vary);
    const std::size_t weight = refinement_weight(vary.size());
    const std::size_t total = grid.size() + (kLocalStarts + 1) * weight;
    std::mutex reporting;
    const auto report = [&](std::size_t done) {
        const std::lock_guard lock(reporting);
        if (progress) progress(done, total);
    };
    const std::vector<double> cost = grid_costs(misfit, grid, report);
    std::vector<std::vector<double>> starts;
    for (std::size_t i : valley_floors(grid, cost)) {
        if (starts.size() == kLocalStarts) break;
        starts.push_back(grid.values(i));
    }
    std::vector<double> own = start;
    for (std::size_t k = 0; k < vary.size(); ++k) own[k] = std::clamp(own[k], vary[k].lo, vary[k].hi);
    // A start where the model has no value gives the solver nothing to work from.
    if (std::isfinite(misfit.cost(own.data(), true))) starts.push_back(own);
    if (starts.empty())
        throw std::domain_error("the model cannot be computed at the measured frequencies anywhere in the ranges "
                                "searched");

    // The starts side by side and each solve's residuals spread over the cores too: a fit
    // ends when its slowest start does, which alone would leave most cores idle.
    std::vector<LocalFit> fits(starts.size());
    std::size_t refined = 0;  // under `reporting`
    tbb::parallel_for(std::size_t{0}, starts.size(), [&](std::size_t i) {
        fits[i] = refine(solver, misfit, bounds, starts[i]);
        const std::lock_guard lock(reporting);
        if (progress) progress(grid.size() + ++refined * weight, total);
    });
    report(total);
    // The lowest misfit wins; a tie goes to the earlier start, so the answer does not
    // depend on the order the threads finished in.
    std::size_t best = 0;
    for (std::size_t i = 1; i < fits.size(); ++i)
        if (fits[i].cost < fits[best].cost) best = i;
    const LocalFit& f = fits[best];
    result.rms_after = std::sqrt(f.cost / static_cast<double>(m.points.size()));

    const std::vector<double> c = covariance(solver, misfit, bounds, f.values, f.cost);
    result.covariance_known = !c.empty();
    const std::size_t k = vary.size();
    for (std::size_t i = 0; i < k; ++i) {
        result.fitted.push_back({vary[i].input, f.values[i], c.empty() ? std::nan("") : std::sqrt(c[i * k + i]), start[i]});
        if (at_range_end(vary[i], f.values[i])) result.at_range_end.push_back(i);
    }
    for (std::size_t i = 0; i < k && !c.empty(); ++i)
        for (std::size_t j = i + 1; j < k; ++j) {
            const double rho = c[i * k + j] / std::sqrt(c[i * k + i] * c[j * k + j]);
            if (std::abs(rho) > kCorrelationWarning) result.correlated.push_back({i, j, rho});
        }
    return result;
}

double measurement_noise(const Measurement& m, double ref_ohm) {
    const std::size_t n = m.points.size();
    if (n < 5) return std::nan("");
    // White noise of variance s^2 in the reflection gives second differences of variance
    // 6 s^2; the curve's own bending only adds to it, so the estimate errs high.
    const auto g = measured_gammas(m, ref_ohm);
    double sum = 0;
    for (std::size_t i = 1; i + 1 < n; ++i) sum += std::norm(g[i - 1] - 2.0 * g[i] + g[i + 1]);
    return std::sqrt(sum / static_cast<double>(n - 2) / 6);
}

int fitted_decimals(double sigma) {
    if (!(sigma > 0) || !std::isfinite(sigma)) return 4;
    return std::clamp(static_cast<int>(std::ceil(-std::log10(sigma))) + 1, 0, 9);
}

SystemState with_fitted(SystemState inputs, const FitResult& result) {
    for (const FittedValue& v : result.fitted) {
        // The nearest value of those decimals, read back as the file will be read.
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", fitted_decimals(v.sigma), v.value);
        double rounded = v.value;
        std::from_chars(text, text + std::strlen(text), rounded);
        inputs.*v.input->member = std::isfinite(rounded) ? rounded : v.value;
    }
    return inputs;
}
