#include "models/radiation.h"

#include <cmath>
#include <numbers>

#include "models/cisi.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Half the strip count less the fixed 10, as a real: no integer conversion of a
// value that might not fit. NaN for an argument outside the domain.
double half_strips(double W) {
    if (!(W >= 0) || std::isinf(W)) return std::nan("");
    return std::nearbyint(6 * (kTwoPi * W));
}

}  // namespace

int radohms_strips(double W) {
    const double half = half_strips(W);
    if (!(half <= (kRadohmsMaxStrips - 10) / 2)) return 0;
    return 2 * static_cast<int>(half) + 10;
}

// The cosines cos(I RADS / strips) come from turning a unit vector by RADS / strips, one
// complex multiplication a strip. Each turn adds a rounding of a few parts in 1e16, so
// the vector is set afresh from a cosine and a sine every kFreshEvery strips, which
// keeps every cosine within about 1e-13 of its direct value however many strips.
constexpr int kFreshEvery = 128;

double radohms_simpson(double W, int strips) {
    if (strips < 2 || strips % 2 != 0) return std::nan("");  // Simpson pairs the strips
    const double RADS = kTwoPi * W;
    const double cos_rads = std::cos(RADS);
    const double step = RADS / strips;
    const double turn_c = std::cos(step), turn_s = std::sin(step);
    const double per_strip = 1.0 / strips;
    double SUM = 0, c = 1, s = 0;
    for (int I = 1; I <= strips - 1; ++I) {
        if (I % kFreshEvery == 0) {
            const double angle = static_cast<double>(I) / strips * RADS;
            c = std::cos(angle), s = std::sin(angle);
        } else {
            const double next_c = c * turn_c - s * turn_s;
            s = s * turn_c + c * turn_s;
            c = next_c;
        }
        const double T = I * per_strip;
        double Y = cos_rads - c;
        Y = Y * Y / (1 - T * T);
        SUM = SUM + (I % 2 == 1 ? 4 * Y : 2 * Y);
    }
    SUM = SUM + (cos_rads - 1) * (cos_rads - 1);
    return SUM * 60 / strips / 3;
}

// The classical result for a centre-fed dipole of total length x radians, halved.
double radohms_closed_form(double W) {
    const double x = 2 * (kTwoPi * W);
    const CosineSineIntegrals one = cosine_sine_integrals(x);
    const CosineSineIntegrals two = cosine_sine_integrals(2 * x);
    const double gamma = std::numbers::egamma;
    const double sum = gamma + std::log(x) - one.ci
                       + 0.5 * std::sin(x) * (two.si - 2 * one.si)
                       + 0.5 * std::cos(x) * (gamma + std::log(x / 2) + two.ci - 2 * one.ci);
    return 30 * sum;
}

double RADOHMS(double W) {
    if (!(W >= 0) || std::isinf(W)) return std::nan("");
    const int strips = radohms_strips(W);
    return strips > 0 ? radohms_simpson(W, strips) : radohms_closed_form(W);
}
