#pragma once
// Fitting a station to a measurement: the values of the varied inputs whose model
// reflection at the coax input comes closest, in least squares over every measured
// point, to the measured one. A coarse pass over the whole box of ranges comes first,
// its steps a fraction of the misfit's period in each key, so that the periodic misfit
// of a line length cannot hold the search in a wrong valley; least squares within the
// bounds then refines the best few candidates. Each point of the misfit computes the
// chain only up to the coax input, where the measurement was made.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/evaluate.h"
#include "measure/measurement.h"
#include "state/inputs.h"

/// One varied input and the range searched.
struct FitVary {
    const InputSpec* input;
    double lo, hi;
};

/// Reads "KEY" or "KEY=LO:HI" (any station key but the frequency) for a station whose
/// value of the key is `current`. Without a range: the input's own limits, and where
/// it has no upper limit, half to twice `current` within its lower limit. Throws
/// std::invalid_argument naming the key, the text and the range.
FitVary parse_fit_vary(std::string_view text, double current);

struct FittedValue {
    const InputSpec* input;
    double value;
    double sigma;  ///< one standard deviation from the fit's covariance; NaN when unknown
    double start;  ///< the station's value
};

/// Two varied inputs the measurement cannot tell apart.
struct Correlation {
    std::size_t a, b;  ///< indexes into the fitted values
    double rho;
};

struct FitResult {
    std::vector<FittedValue> fitted;
    double rms_before, rms_after;  ///< RMS |dGamma| at the start and at the fit
    std::vector<Correlation> correlated;  ///< |rho| above kCorrelationWarning
    bool covariance_known;  ///< false when the fit's Jacobian was singular
    std::vector<std::size_t> at_range_end;  ///< fitted values that ended on a bound of their range
    /// The measurement's own scatter as an RMS |dGamma| (from its second differences);
    /// NaN with fewer than five points.
    double measured_noise;
};

inline constexpr double kCorrelationWarning = 0.95;

/// How far above the measurement's own scatter a fit's RMS |dGamma| may stay before it is
/// said that the model does not explain the measurement.
inline constexpr double kNoiseWarningRatio = 3;

/// The evaluations of the chain the coarse pass makes: its grid's combinations times the
/// measured points (what --force guards).
double fit_evaluations(const SystemState& inputs, const Measurement& m, const std::vector<FitVary>& vary);

/// `done` of `total` steps of a fit finished; called from one thread at a time.
using FitProgress = std::function<void(std::size_t done, std::size_t total)>;

/// Fits `vary` of `inputs` to `m`, evaluating the chain with `options`, the
/// reflections against `ref_ohm`. Runs on all cores the caller's JobLimit allows.
/// std::domain_error when the model has no value anywhere in the ranges;
/// SolverModuleMissing (measure/solver_module.h) when the solver cannot be loaded.
FitResult fit_station(const SystemState& inputs, const Measurement& m, const EvaluationSettings& options,
                      const std::vector<FitVary>& vary, double ref_ohm, const FitProgress& progress = {});

/// `inputs` with the fitted values set, each rounded to the decimals its sigma supports
/// (fitted_decimals), so a station file holds 11.3, not 11.29999997019.
SystemState with_fitted(SystemState inputs, const FitResult& result);

/// The decimals that show a value of uncertainty `sigma` to a tenth of it; 4 when the
/// uncertainty is not known.
int fitted_decimals(double sigma);

/// The measurement's scatter as an RMS |dGamma| against `ref_ohm`, estimated from the
/// second differences of its reflections; NaN with fewer than five points.
double measurement_noise(const Measurement& m, double ref_ohm);
