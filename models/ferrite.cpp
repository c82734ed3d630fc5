#include "models/ferrite.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Each figure carries its source. Mix 43's HF figures were checked against the maker's
// published data as quoted in the pages named below; where a figure is a winding's
// impedance (1 turn on an FT-240, whose L0 = mu0 h ln(OD/ID) / 2 pi is 1.371 nH), mu' and
// mu'' are that impedance divided by omega L0. Figures marked "unchecked" were read by eye
// from the maker's curves, to about 10 %, and no copy of the sheet could be found to check
// them: trust their second digit no further than that. Between the points the curves are
// smooth on log-log axes, which is how permeability() interpolates them.
constexpr std::string_view kUnchecked =
    "unchecked: read by eye from the maker's material curve, to about 10 %";
constexpr std::string_view kUncheckedAbove14 =
    "unchecked above 14 MHz: read by eye from the maker's material curve, to about 10 %";
constexpr PermeabilityPoint kMix31[] = {
    {0.1, 1500, 30, kUnchecked},  {0.3, 1480, 180, kUnchecked}, {0.5, 1420, 380, kUnchecked},
    {1, 1150, 700, kUnchecked},   {2, 700, 760, kUnchecked},    {3, 480, 680, kUnchecked},
    {5, 290, 530, kUnchecked},    {7, 210, 440, kUnchecked},    {10, 150, 360, kUnchecked},
    {20, 70, 220, kUnchecked},    {30, 45, 160, kUnchecked},    {50, 25, 105, kUnchecked},
    {100, 11, 58, kUnchecked},
};
// The maker's 43 curves, as quoted: mu_i 800 (+j0) at 10 kHz and 332 - j228 at 7.1 MHz
// (owenduffy.net/blog/?p=9100, reading the Fair-Rite data book's #43 plot); a turn on a Fair-Rite 5943003801 (FT240-43) expected
// from the data sheet at about 0.5 + j6 ohm at 1 MHz (mu' 700, mu'' 58) and crossing R = X
// = 24 ohm at 14 MHz (mu' = mu'' = 199) (owenduffy.net/blog/?p=19138, measurement of two
// FT240-43 cores; the same 14 MHz cross-over is read off the data book's plot, measured on
// a 17/10/6 mm toroid, at owenduffy.net/blog/?p=6842). A third quote, 1 turn on an FT240 at 13.6 + j19.1 ohm at 7.31 MHz, mu
// 313 - j223 (owenduffy.net/blog/?p=11856, after Fair-Rite's #43 curves), is not a point
// of the table but checks it: the table gives 325 - j227 there (4 % and 2 %). Between 1 and
// 7.1 MHz no published figure was found, so the curve there is the log-log interpolation.
constexpr std::string_view kDuffy9100 =
    "owenduffy.net/blog/?p=9100: Fair-Rite #43, 800 + j0 at 10 kHz, 332 - j228 at 7.1 MHz";
constexpr std::string_view kDuffy19138 =
    "owenduffy.net/blog/?p=19138: 1 turn on Fair-Rite 5943003801 (FT240-43) from the data sheet";
constexpr PermeabilityPoint kMix43[] = {
    {0.01, 800, 0, kDuffy9100},  {0.5, 800, 30, kUnchecked},  {1, 700, 58, kDuffy19138},
    {7.1, 332, 228, kDuffy9100}, {14, 199, 199, kDuffy19138}, {30, 62, 195, kUncheckedAbove14},
    {50, 32, 125, kUncheckedAbove14}, {100, 13, 66, kUncheckedAbove14},
};
constexpr PermeabilityPoint kMix52[] = {
    {0.1, 250, 0.5, kUnchecked}, {1, 250, 2, kUnchecked},    {5, 250, 9, kUnchecked},
    {10, 245, 28, kUnchecked},   {20, 220, 75, kUnchecked},  {30, 185, 115, kUnchecked},
    {50, 115, 140, kUnchecked},  {100, 45, 110, kUnchecked},
};
constexpr PermeabilityPoint kMix61[] = {
    {0.1, 125, 0.2, kUnchecked}, {1, 125, 0.5, kUnchecked},  {5, 125, 1.2, kUnchecked},
    {10, 125, 2.5, kUnchecked},  {20, 124, 7, kUnchecked},   {30, 121, 15, kUnchecked},
    {50, 110, 35, kUnchecked},   {100, 70, 60, kUnchecked},
};
constexpr PermeabilityPoint kAir[] = {{0.1, 1, 0, "free space"}, {100, 1, 0, "free space"}};

constexpr FerriteMix kMixes[] = {
    {"31", "MnZn, mu 1500: suppression and chokes 1 to 30 MHz", kMix31,
     "Fair-Rite Products Corp., 31 Material data sheet, complex permeability vs. frequency "
     "(read by eye, unchecked: no copy of the sheet found)"},
    {"43", "NiZn, mu 800: broadband transformers and chokes 1 to 50 MHz", kMix43,
     "Fair-Rite Products Corp., 43 Material data sheet, complex permeability vs. frequency, as "
     "quoted at owenduffy.net/blog/?p=9100 and ?p=19138 (figures above 14 MHz unchecked)"},
    {"52", "NiZn, mu 250: broadband transformers 3 to 100 MHz", kMix52,
     "Fair-Rite Products Corp., 52 Material data sheet, complex permeability vs. frequency "
     "(read by eye, unchecked: no copy of the sheet found)"},
    {"61", "NiZn, mu 125: low-loss transformers and inductors to 25 MHz", kMix61,
     "Fair-Rite Products Corp., 61 Material data sheet, complex permeability vs. frequency "
     "(read by eye, unchecked: no copy of the sheet found)"},
    {"air", "no core: mu 1, lossless", kAir, "free space"},
};

// Outside diameter, inside diameter and height, mm, of the maker's FT toroids. Checked against the distributors' FT tables (stanslegacy.com "Appendix C: Core
// Specifications", FT-82 21.0/13.0/6.4, FT-114 29.0/19.0/7.5, FT-140 35.5/23.0/12.7,
// FT-240 61.0/35.5/12.7 mm) and through the inductance index: with mu_i 800 the
// formula of winding_impedance() gives an FT-140-43 885 nH and an FT-240-43 1097 nH per
// turn squared, against 885 and 1075 nH in that table (the FT-240's rounded edges take
// the 2 %). The small sizes' indices there (FT-82-43 557, FT-114-43 603 nH, also in
// extremeelectronics.co.uk "Ferrite and Iron Toroid Information") are the older mu 850
// mix's and sit 10 to 18 % above the formula's 472 and 507 nH; no maker's sheet for those
// two cores was found to settle it.
constexpr ToroidSize kSizes[] = {
    {"FT-82", 21.0, 13.2, 6.35},   {"FT-114", 29.0, 19.0, 7.5},  {"FT-140", 35.55, 23.0, 12.7},
    {"FT-240", 61.0, 35.55, 12.7},
};

// Recommended operating flux density of a toroid in continuous service against
// frequency, gauss: Amidon's published limits (100 gauss = 10 mT). Unchecked: entered
// from memory of that table, and no copy of it was found to check the figures against.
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
