#pragma once
// Fitting a station to a measurement: the values of the varied inputs whose model
// reflection at the coax input comes closest, in least squares over every measured
// point, to the measured one. A coarse pass over the whole box of ranges comes first,
// so that the periodic misfit of a line length cannot hold the search in a wrong
// valley; least squares within the bounds then refines the best few candidates.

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
};

inline constexpr double kCorrelationWarning = 0.95;

/// Fits `vary` of `inputs` to `m`, evaluating the chain with `options`, the
/// reflections against `ref_ohm`. Runs on all cores the caller's JobLimit allows.
/// std::domain_error when the model has no value anywhere in the ranges.
FitResult fit_station(const SystemState& inputs, const Measurement& m, const EvaluationSettings& options,
                      const std::vector<FitVary>& vary, double ref_ohm);

/// `inputs` with the fitted values set.
SystemState with_fitted(SystemState inputs, const FitResult& result);
