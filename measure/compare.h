#pragma once
// A measurement beside the model: at each measured frequency both impedances, both
// shack SWRs and how far apart the two reflections are; where each side has its SWR
// minima and its reactance zeros, paired; and the RMS of the reflection difference.

#include <complex>
#include <optional>
#include <vector>

#include "analysis/evaluate.h"
#include "measure/measurement.h"

/// The model's coax-input impedance (the shack end) at each measured frequency: the chain
/// up to there and nothing after it.
std::vector<std::complex<double>> model_impedances(const SystemState& inputs, const Measurement& m,
                                                   const EvaluationSettings& settings);

struct ComparedPoint {
    double mhz;
    std::complex<double> measured, model;  ///< ohms
    ShackMatch measured_match, model_match;
    double delta_gamma;  ///< |measured reflection - model reflection| against the reference
};

/// One feature (an SWR minimum, a reactance zero) as each side has it; nothing on the
/// side that lacks it.
struct PairedFrequency {
    std::optional<double> measured_mhz, model_mhz;
};

struct Comparison {
    std::vector<ComparedPoint> points;
    double rms_delta_gamma;
    std::vector<PairedFrequency> swr_minima, reactance_zeros;
};

/// `model` holds one impedance per measured point, as model_impedances gives them.
Comparison compare(const Measurement& m, const std::vector<std::complex<double>>& model, double ref_ohm);

/// The RMS of |delta gamma| over the points: what a fit makes small.
double rms_delta_gamma(const Measurement& m, const std::vector<std::complex<double>>& model,
                       double ref_ohm);

/// The frequencies where `swr` has a local minimum inside the sweep, each refined by
/// the parabola through it and its neighbours.
std::vector<double> swr_minima(const std::vector<double>& mhz, const std::vector<double>& swr);

/// The frequencies where `x` changes sign, linearly interpolated.
std::vector<double> reactance_zeros(const std::vector<double>& mhz, const std::vector<double>& x);

/// Pairs two lists of frequencies, each in rising order (as swr_minima and
/// reactance_zeros give them): each value with the other side's nearest when that one's
/// nearest is it too; a value left over stands alone. In frequency order, n log n.
std::vector<PairedFrequency> paired(const std::vector<double>& measured, const std::vector<double>& model);
