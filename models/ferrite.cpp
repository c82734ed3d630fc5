#include "models/ferrite.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Figures after the complex permeability curves (mu' and mu'' against frequency,
// logarithmic axes) of the maker's material data sheets, read by eye: good to about
// 10 %, less where the curves are steep, and worth checking against the current sheet
// before a figure's second digit is trusted. Between the points the curves are smooth
// on log-log axes, which is how permeability() interpolates them.
constexpr PermeabilityPoint kMix31[] = {
    {0.1, 1500, 30},  {0.3, 1480, 180}, {0.5, 1420, 380}, {1, 1150, 700}, {2, 700, 760},
    {3, 480, 680},    {5, 290, 530},    {7, 210, 440},    {10, 150, 360}, {20, 70, 220},
    {30, 45, 160},    {50, 25, 105},    {100, 11, 58},
};
constexpr PermeabilityPoint kMix43[] = {
    {0.1, 800, 8},   {0.5, 800, 30},  {1, 790, 90},   {2, 740, 230},  {3, 650, 340},
    {5, 460, 430},   {7, 340, 430},   {10, 240, 390}, {20, 105, 260}, {30, 62, 195},
    {50, 32, 125},   {100, 13, 66},
};
constexpr PermeabilityPoint kMix52[] = {
    {0.1, 250, 0.5}, {1, 250, 2},     {5, 250, 9},    {10, 245, 28},  {20, 220, 75},
    {30, 185, 115},  {50, 115, 140},  {100, 45, 110},
};
constexpr PermeabilityPoint kMix61[] = {
    {0.1, 125, 0.2}, {1, 125, 0.5},   {5, 125, 1.2},  {10, 125, 2.5}, {20, 124, 7},
    {30, 121, 15},   {50, 110, 35},   {100, 70, 60},
};
constexpr PermeabilityPoint kAir[] = {{0.1, 1, 0}, {100, 1, 0}};

constexpr FerriteMix kMixes[] = {
    {"31", "MnZn, mu 1500: suppression and chokes 1 to 30 MHz", kMix31,
     "Fair-Rite Products Corp., 31 Material data sheet, complex permeability vs. frequency"},
    {"43", "NiZn, mu 800: broadband transformers and chokes 1 to 50 MHz", kMix43,
     "Fair-Rite Products Corp., 43 Material data sheet, complex permeability vs. frequency"},
    {"52", "NiZn, mu 250: broadband transformers 3 to 100 MHz", kMix52,
     "Fair-Rite Products Corp., 52 Material data sheet, complex permeability vs. frequency"},
    {"61", "NiZn, mu 125: low-loss transformers and inductors to 25 MHz", kMix61,
     "Fair-Rite Products Corp., 61 Material data sheet, complex permeability vs. frequency"},
    {"air", "no core: mu 1, lossless", kAir, "free space"},
};

// Outside diameter, inside diameter and height, mm, of the maker's FT toroids.
constexpr ToroidSize kSizes[] = {
    {"FT-82", 21.0, 13.2, 6.35},   {"FT-114", 29.0, 19.0, 7.5},  {"FT-140", 35.55, 23.0, 12.7},
    {"FT-240", 61.0, 35.55, 12.7},
};

// Recommended operating flux density of a toroid in continuous service against
// frequency, gauss: Amidon's published limits (100 gauss = 10 mT).
struct FluxLimit {
    double mhz, gauss;
};
constexpr FluxLimit kFluxLimits[] = {{1, 150}, {7, 57}, {14, 42}, {21, 36}, {28, 30}};

constexpr double kMu0 = 4e-7 * std::numbers::pi;  // henry per metre

// Log-log interpolation of y(x) between two points; a zero figure interpolates linearly.
double log_between(double x, double x0, double x1, double y0, double y1) {
    const double t = std::log(x / x0) / std::log(x1 / x0);
    if (!(y0 > 0) || !(y1 > 0)) return y0 + t * (y1 - y0);
    return std::exp(std::log(y0) + t * std::log(y1 / y0));
}

}  // namespace

const FerriteMix* find_mix(std::string_view name) {
    for (const FerriteMix& m : kMixes)
        if (m.name == name) return &m;
    return nullptr;
}

const ToroidSize* find_size(std::string_view name) {
    for (const ToroidSize& s : kSizes)
        if (s.name == name) return &s;
    return nullptr;
}

std::string known_mixes() {
    std::string names;
    for (const FerriteMix& m : kMixes) names += (names.empty() ? "" : ", ") + std::string(m.name);
    return names;
}

std::string known_sizes() {
    std::string names;
    for (const ToroidSize& s : kSizes) names += (names.empty() ? "" : ", ") + std::string(s.name);
    return names;
}

std::complex<double> permeability(const FerriteMix& mix, double mhz) {
    const auto& c = mix.curve;
    if (!(mhz > c.front().mhz)) return {c.front().mu_real, -c.front().mu_loss};
    if (!(mhz < c.back().mhz)) return {c.back().mu_real, -c.back().mu_loss};
    const auto hi = std::upper_bound(c.begin(), c.end(), mhz,
                                     [](double f, const PermeabilityPoint& p) { return f < p.mhz; });
    const auto lo = hi - 1;
    return {log_between(mhz, lo->mhz, hi->mhz, lo->mu_real, hi->mu_real),
            -log_between(mhz, lo->mhz, hi->mhz, lo->mu_loss, hi->mu_loss)};
}

std::complex<double> winding_impedance(const WoundCore& core, double mhz) {
    const ToroidSize& t = *core.size;
    const double l0 = kMu0 * core.turns * core.turns * t.height_mm * 1e-3 * core.stack *
                      std::log(t.od_mm / t.id_mm) / (2 * std::numbers::pi);
    const double omega = 2 * std::numbers::pi * mhz * 1e6;
    return std::complex<double>(0, omega * l0) * permeability(*core.mix, mhz);
}

double core_area_m2(const WoundCore& core) {
    return (core.size->od_mm - core.size->id_mm) / 2 * core.size->height_mm * core.stack * 1e-6;
}

double turn_length_m(const WoundCore& core) {
    return ((core.size->od_mm - core.size->id_mm) + 2 * core.size->height_mm * core.stack) * 1e-3;
}

double flux_density_mt(const WoundCore& core, double v_rms, double mhz) {
    const double omega = 2 * std::numbers::pi * mhz * 1e6;
    return std::sqrt(2.0) * v_rms / (omega * core.turns * core_area_m2(core)) * 1e3;
}

double flux_limit_mt(const FerriteMix& mix, double mhz) {
    if (mix.name == "air") return std::numeric_limits<double>::quiet_NaN();
    const auto& l = kFluxLimits;
    const std::size_t n = std::size(l);
    double gauss = 0;
    if (!(mhz > l[0].mhz)) gauss = l[0].gauss;
    else if (!(mhz < l[n - 1].mhz)) gauss = l[n - 1].gauss * std::sqrt(l[n - 1].mhz / mhz);
    else
        for (std::size_t k = 1; k < n; ++k)
            if (mhz < l[k].mhz) {
                gauss = log_between(mhz, l[k - 1].mhz, l[k].mhz, l[k - 1].gauss, l[k].gauss);
                break;
            }
    return gauss / 10;
}
