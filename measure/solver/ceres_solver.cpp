// The fit's solver module: bounded least squares and the covariance at the answer, by
// Ceres, behind the plain interface of measure/solver_abi.h.

#include <ceres/ceres.h>
#include <ceres/covariance.h>
#include <glog/logging.h>

#include <mutex>
#include <vector>

#include "measure/solver_abi.h"

namespace {

/// What Ceres differentiates numerically.
struct Residuals {
    const FitProblem* problem;
    bool operator()(double const* const* values, double* out) const {
        return problem->residuals(problem->context, values[0], out);
    }
};

/// One residual block over all the values, differentiated by central differences.
void add_block(ceres::Problem& p, const FitProblem& fit, double* values) {
    auto* cost = new ceres::DynamicNumericDiffCostFunction<Residuals, ceres::CENTRAL>(new Residuals{&fit});
    cost->AddParameterBlock(static_cast<int>(fit.parameter_count));
    cost->SetNumResiduals(static_cast<int>(fit.residual_count));
    p.AddResidualBlock(cost, nullptr, values);
}

void refine(const FitProblem* fit, double* values) {
    ceres::Problem problem;
    add_block(problem, *fit, values);
    for (std::size_t k = 0; k < fit->parameter_count; ++k) {
        problem.SetParameterLowerBound(values, static_cast<int>(k), fit->lower[k]);
        problem.SetParameterUpperBound(values, static_cast<int>(k), fit->upper[k]);
    }
    ceres::Solver::Options options;
    options.linear_solver_type = ceres::DENSE_QR;
    options.max_num_iterations = 200;
    options.function_tolerance = 1e-14;
    options.gradient_tolerance = 1e-14;
    options.parameter_tolerance = 1e-12;
    options.num_threads = 1;  // the residuals spread over the cores themselves
    options.logging_type = ceres::SILENT;
    options.minimizer_progress_to_stdout = false;
    ceres::Solver::Summary summary;
    ceres::Solve(options, &problem, &summary);
}

bool covariance(const FitProblem* fit, const double* at, double* out) {
    std::vector<double> values(at, at + fit->parameter_count);
    ceres::Problem problem;
    add_block(problem, *fit, values.data());
    ceres::Covariance::Options options;
    options.algorithm_type = ceres::DENSE_SVD;
    options.num_threads = 1;
    ceres::Covariance cov(options);
    const std::vector<std::pair<const double*, const double*>> blocks{{values.data(), values.data()}};
    return cov.Compute(blocks, &problem) && cov.GetCovarianceBlock(values.data(), values.data(), out);
}

constexpr FitSolverModule kModule{kFitSolverAbi, &refine, &covariance};

}  // namespace

extern "C" __attribute__((visibility("default"))) const FitSolverModule* hfchain_fit_solver(void) {
    // Ceres reports through glog, which writes to stderr before it is set up: a rank
    // deficient Jacobian must not print its diagnosis among the program's own lines.
    static std::once_flag quiet;
    std::call_once(quiet, [] { FLAGS_minloglevel = google::GLOG_FATAL; });
    return &kModule;
}
