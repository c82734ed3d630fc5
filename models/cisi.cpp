#include "models/cisi.h"

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
// Below this the power series converges fast and cancels little; above it the
// continued fraction of E1(ix) converges in a few dozen terms at most.
constexpr double kSeriesLimit = 2.0;
constexpr int kMaxTerms = 200;

CosineSineIntegrals by_series(double x) {
    const double x2 = x * x;
    double si_term = x;  // (-1)^k x^(2k+1) / (2k+1)!
    double ci_term = 1;  // (-1)^k x^(2k) / (2k)!
    double si = x;
    double ci_sum = 0;
    for (int k = 1; k < kMaxTerms; ++k) {
        si_term *= -x2 / ((2.0 * k) * (2.0 * k + 1));
        ci_term *= -x2 / ((2.0 * k - 1) * (2.0 * k));
        si += si_term / (2 * k + 1);
        ci_sum += ci_term / (2 * k);
        if (std::fabs(si_term) <= kEps * std::fabs(si) && std::fabs(ci_term) <= kEps * std::fabs(ci_sum))
            break;
    }
    return {std::numbers::egamma + std::log(x) + ci_sum, si};
}

// E1(ix) = -Ci(x) + i(Si(x) - pi/2), by the modified Lentz method on
// E1(z) = e^-z / (z + 1 - 1/(z + 3 - 4/(z + 5 - ...))).
CosineSineIntegrals by_continued_fraction(double x) {
    const double tiny = std::numeric_limits<double>::min() / kEps;
    std::complex<double> b(1.0, x);
    std::complex<double> c = 1.0 / tiny;
    std::complex<double> d = 1.0 / b;
    std::complex<double> h = d;
    for (int i = 2; i < kMaxTerms; ++i) {
        const double a = -double(i - 1) * double(i - 1);
        b += 2.0;
        d = 1.0 / (a * d + b);
        c = b + a / c;
        const std::complex<double> del = c * d;
        h *= del;
        if (std::fabs(del.real() - 1) + std::fabs(del.imag()) < kEps) break;
    }
    h *= std::complex<double>(std::cos(x), -std::sin(x));
    return {-h.real(), std::numbers::pi / 2 + h.imag()};
}

}  // namespace

CosineSineIntegrals cosine_sine_integrals(double x) {
    if (!(x >= 0)) return {std::nan(""), std::nan("")};
    if (x == 0) return {-std::numeric_limits<double>::infinity(), 0.0};
    if (std::isinf(x)) return {0.0, std::numbers::pi / 2};
    return x <= kSeriesLimit ? by_series(x) : by_continued_fraction(x);
}
