#pragma once
// Finding and opening the fit's solver module: beside the program in its build folder,
// or where `make install` and the package put it, relative to the program.

#include <stdexcept>

#include "measure/solver_abi.h"

/// The solver module cannot be opened, or is of another build. The message is one line
/// naming the file looked for.
class SolverModuleMissing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The module, opened on the first call and kept open; throws SolverModuleMissing.
const FitSolverModule& fit_solver_module();
