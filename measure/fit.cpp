#include "measure/fit.h"

#include <ceres/ceres.h>
#include <ceres/covariance.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "analysis/frequency_points.h"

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

/// The model at a set of values of the varied inputs, against the measurement.
class Misfit {
public:
    Misfit(const SystemState& inputs, const Measurement& m, const EvaluationSettings& options,
           const std::vector<FitVary>& vary, double ref_ohm)
        : inputs_(inputs), m_(m), options_(options), vary_(vary), ref_ohm_(ref_ohm),
          measured_(measured_gammas(m, ref_ohm)) {}

    std::size_t parameters() const { return vary_.size(); }
    std::size_t residuals() const { return 2 * m_.points.size(); }

    /// Re and Im of measured minus model reflection at each point; false where the
    /// model has no finite value.
    bool residuals(const double* values, double* out) const {
        SystemState s = inputs_;
        for (std::size_t k = 0; k < vary_.size(); ++k) s.*vary_[k].input->member = values[k];
        for (std::size_t i = 0; i < m_.points.size(); ++i) {
            const SystemState e = evaluate(s, m_.points[i].mhz, options_);
            const std::complex<double> d = measured_[i] - reflection_of({e.RIN3, e.XIN3}, ref_ohm_);
            if (!std::isfinite(d.real()) || !std::isfinite(d.imag())) return false;
            out[2 * i] = d.real();
            out[2 * i + 1] = d.imag();
        }
        return true;
    }

    /// The sum of squares; infinite where the model has no value.
    double cost(const double* values) const {
        std::vector<double> r(residuals());
        if (!residuals(values, r.data())) return kInfinity;
        return std::inner_product(r.begin(), r.end(), r.begin(), 0.0);
    }

    double rms(const double* values) const {
        return std::sqrt(cost(values) / static_cast<double>(m_.points.size()));
    }

private:
    const SystemState& inputs_;
    const Measurement& m_;
    const EvaluationSettings& options_;
    const std::vector<FitVary>& vary_;
    double ref_ohm_;
    std::vector<std::complex<double>> measured_;
};

/// What Ceres differentiates numerically.
struct MisfitFunctor {
    const Misfit* misfit;
    bool operator()(double const* const* values, double* residuals) const {
        return misfit->residuals(values[0], residuals);
    }
};

// ---- The coarse pass --------------------------------------------------------------------

/// Combinations of the coarse grid: ample for one or two inputs, and enough for three
/// to step a line length well inside a quarter of its shortest period.
constexpr double kCoarseCombinations = 8000;
constexpr std::size_t kLocalStarts = 6;

/// The n grid values of one range: evenly spaced, or in equal ratios over a range of more
/// than a decade (a height from 0.1 to 1000 m).
std::vector<double> grid_values(const FitVary& v, std::size_t n) {
    std::vector<double> values(n);
    const bool ratio = v.lo > 0 && v.hi / v.lo > 10;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = n == 1 ? 0.5 : static_cast<double>(i) / static_cast<double>(n - 1);
        values[i] = ratio ? v.lo * std::pow(v.hi / v.lo, t) : v.lo + (v.hi - v.lo) * t;
    }
    values.front() = v.lo;  // exactly the bounds, so a start is never outside them
    if (n > 1) values.back() = v.hi;
    return values;
}

struct Grid {
    std::vector<std::vector<double>> axes;
    std::size_t size() const {
        std::size_t n = 1;
        for (const auto& a : axes) n *= a.size();
        return n;
    }
    std::vector<std::size_t> digits(std::size_t index) const {
        std::vector<std::size_t> d(axes.size());
        for (std::size_t k = axes.size(); k-- > 0;) {
            d[k] = index % axes[k].size();
            index /= axes[k].size();
        }
        return d;
    }
    std::size_t index(const std::vector<std::size_t>& d) const {
        std::size_t i = 0;
        for (std::size_t k = 0; k < axes.size(); ++k) i = i * axes[k].size() + d[k];
        return i;
    }
    std::vector<double> values(std::size_t index) const {
        const auto d = digits(index);
        std::vector<double> v(axes.size());
        for (std::size_t k = 0; k < axes.size(); ++k) v[k] = axes[k][d[k]];
        return v;
    }
};

Grid coarse_grid(const std::vector<FitVary>& vary) {
    const auto per_axis = static_cast<std::size_t>(
        std::max(3.0, std::floor(std::pow(kCoarseCombinations, 1.0 / static_cast<double>(vary.size())) + 1e-9)));
    Grid g;
    for (const FitVary& v : vary) g.axes.push_back(grid_values(v, per_axis));
    return g;
}

/// The grid points no neighbour (one step along any set of axes) beats, best first.
std::vector<std::size_t> valley_floors(const Grid& g, const std::vector<double>& cost) {
    std::vector<std::size_t> floors;
    const std::size_t k = g.axes.size();
    std::size_t neighbours = 1;
    for (std::size_t i = 0; i < k; ++i) neighbours *= 3;
    for (std::size_t i = 0; i < cost.size(); ++i) {
        if (!std::isfinite(cost[i])) continue;
        const auto d = g.digits(i);
        bool lowest = true;
        for (std::size_t n = 0; n < neighbours && lowest; ++n) {
            auto e = d;
            bool inside = true;
            for (std::size_t a = 0, code = n; a < k; ++a, code /= 3) {
                const long step = static_cast<long>(code % 3) - 1;
                const long at = static_cast<long>(d[a]) + step;
                inside = inside && at >= 0 && at < static_cast<long>(g.axes[a].size());
                e[a] = static_cast<std::size_t>(std::max(at, 0L));
            }
            if (inside && e != d && cost[g.index(e)] < cost[i]) lowest = false;
        }
        if (lowest) floors.push_back(i);
    }
    std::sort(floors.begin(), floors.end(), [&](std::size_t a, std::size_t b) {
        return cost[a] < cost[b] || (cost[a] == cost[b] && a < b);
    });
    return floors;
}

// ---- The local refinement ----------------------------------------------------------------

struct LocalFit {
    std::vector<double> values;
    double cost = kInfinity;
};

LocalFit refine(const Misfit& misfit, const std::vector<FitVary>& vary, std::vector<double> start) {
    ceres::Problem problem;
    auto* cost = new ceres::DynamicNumericDiffCostFunction<MisfitFunctor, ceres::CENTRAL>(
        new MisfitFunctor{&misfit});
    cost->AddParameterBlock(static_cast<int>(vary.size()));
    cost->SetNumResiduals(static_cast<int>(misfit.residuals()));
    problem.AddResidualBlock(cost, nullptr, start.data());
    for (std::size_t k = 0; k < vary.size(); ++k) {
        problem.SetParameterLowerBound(start.data(), static_cast<int>(k), vary[k].lo);
        problem.SetParameterUpperBound(start.data(), static_cast<int>(k), vary[k].hi);
    }
    ceres::Solver::Options options;
    options.linear_solver_type = ceres::DENSE_QR;
    options.max_num_iterations = 200;
    options.function_tolerance = 1e-14;
    options.gradient_tolerance = 1e-14;
    options.parameter_tolerance = 1e-12;
    options.num_threads = 1;  // the starts run side by side instead
    options.logging_type = ceres::SILENT;
    ceres::Solver::Summary summary;
    ceres::Solve(options, &problem, &summary);
    return {start, misfit.cost(start.data())};
}

/// The covariance of the values at the fit, scaled by the residuals' own variance; empty
/// when the Jacobian is singular there.
std::vector<double> covariance(const Misfit& misfit, std::vector<double> at, double cost) {
    ceres::Problem problem;
    auto* fn = new ceres::DynamicNumericDiffCostFunction<MisfitFunctor, ceres::CENTRAL>(
        new MisfitFunctor{&misfit});
    const int k = static_cast<int>(at.size());
    fn->AddParameterBlock(k);
    fn->SetNumResiduals(static_cast<int>(misfit.residuals()));
    problem.AddResidualBlock(fn, nullptr, at.data());
    // Ceres differentiates at a step of 1e-6 of each value; where the model has no value
    // there the Jacobian is not a number and its decomposition is not safe to try.
    if (!std::isfinite(cost)) return {};
    for (std::size_t i = 0; i < at.size(); ++i)
        for (const double side : {-1.0, 1.0}) {
            std::vector<double> near = at;
            near[i] += side * 1e-6 * (at[i] == 0 ? 1 : std::abs(at[i]));
            if (!std::isfinite(misfit.cost(near.data()))) return {};
        }
    ceres::Covariance::Options options;
    options.algorithm_type = ceres::DENSE_SVD;
    options.num_threads = 1;
    ceres::Covariance cov(options);
    std::vector<std::pair<const double*, const double*>> blocks{{at.data(), at.data()}};
    if (!cov.Compute(blocks, &problem)) return {};
    std::vector<double> c(static_cast<std::size_t>(k * k));
    if (!cov.GetCovarianceBlock(at.data(), at.data(), c.data())) return {};
    const double dof = static_cast<double>(misfit.residuals()) - k;
    const double variance = dof > 0 ? cost / dof : kInfinity;
    for (double& v : c) v *= variance;
    return c;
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

FitResult fit_station(const SystemState& inputs, const Measurement& m, const EvaluationSettings& options,
                      const std::vector<FitVary>& vary, double ref_ohm) {
    const Misfit misfit(inputs, m, options, vary, ref_ohm);
    std::vector<double> start;
    for (const FitVary& v : vary) start.push_back(inputs.*v.input->member);
    FitResult result{};
    result.rms_before = misfit.rms(start.data());

    // The coarse pass over the whole box, then the floors of its valleys as starts, with
    // the station's own values (within the box) among them.
    const Grid grid = coarse_grid(vary);
    std::vector<double> cost(grid.size());
    tbb::parallel_for(std::size_t{0}, grid.size(), [&](std::size_t i) { cost[i] = misfit.cost(grid.values(i).data()); });
    std::vector<std::vector<double>> starts;
    for (std::size_t i : valley_floors(grid, cost)) {
        if (starts.size() == kLocalStarts) break;
        starts.push_back(grid.values(i));
    }
    std::vector<double> own = start;
    for (std::size_t k = 0; k < vary.size(); ++k) own[k] = std::clamp(own[k], vary[k].lo, vary[k].hi);
    // A start where the model has no value gives the solver nothing to work from.
    if (std::isfinite(misfit.cost(own.data()))) starts.push_back(own);
    if (starts.empty())
        throw std::domain_error("the model cannot be computed at the measured frequencies anywhere in the ranges "
                                "searched");

    std::vector<LocalFit> fits(starts.size());
    tbb::parallel_for(std::size_t{0}, starts.size(), [&](std::size_t i) { fits[i] = refine(misfit, vary, starts[i]); });
    // The lowest misfit wins; a tie goes to the earlier start, so the answer does not
    // depend on the order the threads finished in.
    std::size_t best = 0;
    for (std::size_t i = 1; i < fits.size(); ++i)
        if (fits[i].cost < fits[best].cost) best = i;
    const LocalFit& f = fits[best];
    result.rms_after = std::sqrt(f.cost / static_cast<double>(m.points.size()));

    const std::vector<double> c = covariance(misfit, f.values, f.cost);
    result.covariance_known = !c.empty();
    const std::size_t k = vary.size();
    for (std::size_t i = 0; i < k; ++i)
        result.fitted.push_back({vary[i].input, f.values[i], c.empty() ? std::nan("") : std::sqrt(c[i * k + i]), start[i]});
    for (std::size_t i = 0; i < k && !c.empty(); ++i)
        for (std::size_t j = i + 1; j < k; ++j) {
            const double rho = c[i * k + j] / std::sqrt(c[i * k + i] * c[j * k + j]);
            if (std::abs(rho) > kCorrelationWarning) result.correlated.push_back({i, j, rho});
        }
    return result;
}

SystemState with_fitted(SystemState inputs, const FitResult& result) {
    for (const FittedValue& v : result.fitted) inputs.*v.input->member = v.value;
    return inputs;
}
