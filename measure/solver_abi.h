#pragma once
// What the fit and its solver module share. The least-squares solver (Ceres, with its
// logging and linear algebra: some twenty shared objects) lives in a module of its own,
// opened only when a fit runs, so that every other command starts without it. Only
// plain C types cross between the two, so the program and the module need agree on
// nothing but this file.

#include <cstddef>

extern "C" {

/// A bounded least-squares problem: `residual_count` residuals of `parameter_count`
/// values, each value within [lower, upper].
struct FitProblem {
    std::size_t parameter_count;
    std::size_t residual_count;
    const double* lower;
    const double* upper;
    /// Writes the residuals at `values` to `out`; false where the model has no value.
    bool (*residuals)(const void* context, const double* values, double* out);
    const void* context;
};

struct FitSolverModule {
    /// kFitSolverAbi of the module's build: a module of another build is refused.
    unsigned abi;
    /// Refines `values` (in: the start, within the bounds; out: the least-squares values).
    void (*refine)(const FitProblem* problem, double* values);
    /// The unscaled covariance (J'J)^-1 of the values at `at` into `out` (row-major,
    /// parameter_count squared); false when the Jacobian is singular there.
    bool (*covariance)(const FitProblem* problem, const double* at, double* out);
};

/// The module's one entry point.
const FitSolverModule* hfchain_fit_solver(void);
}

/// Raised with every change to the structures above.
inline constexpr unsigned kFitSolverAbi = 1;

/// The entry point's name, as dlsym looks it up.
inline constexpr const char* kFitSolverSymbol = "hfchain_fit_solver";

/// The module's file name.
inline constexpr const char* kFitSolverFile = "hfchain-solver.so";
