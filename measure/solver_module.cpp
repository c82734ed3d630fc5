#include "measure/solver_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#ifndef HFCHAIN_SOLVER_DIR
#define HFCHAIN_SOLVER_DIR "../lib/hfchain"
#endif

namespace {

/// Where to look, first found wins: beside the program (its build folder), then the
/// installed place relative to the program's own folder (/usr/bin -> /usr/lib/hfchain).
std::vector<std::filesystem::path> candidates() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const std::filesystem::path dir = self.parent_path();
    return {dir / kFitSolverFile, (dir / HFCHAIN_SOLVER_DIR / kFitSolverFile).lexically_normal()};
}

const FitSolverModule* open_module(std::string& why) {
    const auto paths = candidates();
    if (paths.empty()) {
        why = "the program's own folder is not known";
        return nullptr;
    }
    for (const std::filesystem::path& p : paths) {
        std::error_code ec;
        if (!std::filesystem::exists(p, ec)) continue;
        // Kept open for the life of the process: its code is in use until the end.
        void* handle = dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* e = dlerror();
            why = e ? e : p.string() + ": cannot be opened";
            return nullptr;
        }
        using Entry = const FitSolverModule* (*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(handle, kFitSolverSymbol));
        const FitSolverModule* module = entry ? entry() : nullptr;
        if (!module || module->abi != kFitSolverAbi) {
            why = p.string() + " is not this program's solver module";
            return nullptr;
        }
        return module;
    }
    why = "not found at " + paths.back().string();
    return nullptr;
}

}  // namespace

const FitSolverModule& fit_solver_module() {
    static std::once_flag once;
    static const FitSolverModule* module = nullptr;
    static std::string why;
    std::call_once(once, [] { module = open_module(why); });
    if (!module) throw SolverModuleMissing("the fit's solver module " + std::string(kFitSolverFile) +
                                           " cannot be loaded (" + why + "); reinstall hfchain");
    return *module;
}
