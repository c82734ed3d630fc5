#pragma once
// Plain reference kernels the benchmarks and the accuracy tests measure the program
// against: the radiation integral and the line search as they were first written (one
// cosine per Simpson strip; 59 evaluations per line end and quantity), and the whole
// chain written out as one plain function with the Simpson cosines by a recurrence.
// Nothing in the program calls them.

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace reference {

using Complex = std::complex<double>;

/// The Simpson rule of the radiation integral with one library cosine per strip.
inline double radohms_simpson_direct(double W, int strips) {
    const double RADS = 2 * std::numbers::pi * W;
    const double cos_rads = std::cos(RADS);
    double SUM = 0;
    for (int I = 1; I <= strips - 1; ++I) {
        const double T = static_cast<double>(I) / strips;
        double Y = cos_rads - std::cos(T * RADS);
        Y = Y * Y / (1 - T * T);
        SUM = SUM + (I % 2 == 1 ? 4 * Y : 2 * Y);
    }
    SUM = SUM + (cos_rads - 1) * (cos_rads - 1);
    return SUM * 60 / strips / 3;
}

struct Extremes {
    double v_max_rms, v_max_at_m, i_max_rms, i_max_at_m;
};

/// The largest RMS voltage and current along a lossy line by 16 samples and 40
/// golden-section steps for each quantity within half a wavelength of each end.
inline Extremes line_extremes_golden(Complex zo, double nepers, double radians, double length_m,
                                     Complex load, double power_in_w) {
    struct Peak {
        double at, value;
    };
    const Complex a = (load + zo) / 2.0, b = (load - zo) / 2.0;
    const double alpha = nepers / length_m, beta = radians / length_m;
    const double forward = std::norm(a), reflected = std::norm(b);
    const Complex cross = a * std::conj(b);
    const auto squared = [&](double d, double sign) {
        const Complex turn = std::polar(1.0, 2 * beta * d);
        return forward * std::exp(2 * alpha * d) + reflected * std::exp(-2 * alpha * d) +
               sign * 2 * (cross * turn).real();
    };
    const auto peak_on = [&](double sign, double from, double to) {
        constexpr int kSamples = 16;
        const double step = (to - from) / kSamples;
        Peak best{from, squared(from, sign)};
        for (int k = 1; k <= kSamples; ++k) {
            const double d = k == kSamples ? to : from + k * step;
            const double value = squared(d, sign);
            if (value > best.value) best = {d, value};
        }
        double lo = std::max(from, best.at - step), hi = std::min(to, best.at + step);
        const double ratio = (std::sqrt(5.0) - 1) / 2;
        double x = hi - ratio * (hi - lo), y = lo + ratio * (hi - lo);
        double fx = squared(x, sign), fy = squared(y, sign);
        for (int k = 0; k < 40; ++k) {
            if (fx < fy) {
                lo = x, x = y, fx = fy;
                y = lo + ratio * (hi - lo), fy = squared(y, sign);
            } else {
                hi = y, y = x, fy = fx;
                x = hi - ratio * (hi - lo), fx = squared(x, sign);
            }
        }
        const Peak inner = fx > fy ? Peak{x, fx} : Peak{y, fy};
        return inner.value > best.value ? inner : best;
    };
    const auto line_peak = [&](double sign) {
        const double period = beta > 0 ? std::numbers::pi / beta : length_m;
        if (!(period < length_m)) return peak_on(sign, 0, length_m);
        const Peak near_load = peak_on(sign, 0, period);
        const Peak near_input = peak_on(sign, length_m - period, length_m);
        return near_input.value > near_load.value ? near_input : near_load;
    };
    const Complex gl{nepers, radians};
    const Complex v_in = a * std::exp(gl) + b * std::exp(-gl);
    const Complex i_in = (a * std::exp(gl) - b * std::exp(-gl)) / zo;
    const double scale = std::sqrt(power_in_w / (v_in * std::conj(i_in)).real());
    const Peak v = line_peak(+1), i = line_peak(-1);
    return {std::sqrt(v.value) * scale, v.at, std::sqrt(i.value) * scale / std::abs(zo), i.at};
}


/// The fourteen inputs of the chain.
struct ChainInputs {
    double FREQ, LX, H1, D1, GRND, L2, ZO2, D2, V2, L3, ZO3, D3, V3, ZR;
};

/// What the plain chain gives: the four efficiencies (percent) and the total loss (dB).
struct ChainFigures {
    double E1, E2, E3, E4, DBTOT;
};

/// The radiation integral with its cosines by a turning vector and no fresh start.
inline double radohms_plain(double W) {
    const double RADS = 2 * std::numbers::pi * W;
    const double half = std::nearbyint(6 * RADS);
    if (!(half <= 1995)) return std::nan("");  // the closed form's arms: not in this kernel
    const int strips = 2 * static_cast<int>(half) + 10;
    const double cos_rads = std::cos(RADS), step = RADS / strips;
    const double tc = std::cos(step), ts = std::sin(step);
    double sum = 0, c = 1, s = 0;
    for (int I = 1; I < strips; ++I) {
        const double nc = c * tc - s * ts;
        s = s * tc + c * ts, c = nc;
        const double T = static_cast<double>(I) / strips;
        const double y = (cos_rads - c) * (cos_rads - c) / (1 - T * T);
        sum += (I % 2 == 1 ? 4 : 2) * y;
    }
    sum += (cos_rads - 1) * (cos_rads - 1);
    return sum * 60 / strips / 3;
}

/// One line of the chain: impedance at its input, then its efficiency.
struct PlainLine {
    double rin, xin, efficiency;
};

inline PlainLine plain_line(double length, double zo_nominal, double velocity, double rw,
                            double rl, double xl, double lambda, double omega) {
    const double a = 2 * std::numbers::pi * (length / lambda / velocity);
    const double uh = length * zo_nominal / 300 / velocity;
    const double pf = uh * 1000000 / (zo_nominal * zo_nominal);
    const double magnitude =
        1000 * std::sqrt(std::sqrt(rw * rw + (omega * uh) * (omega * uh)) / omega / pf);
    const double phi = 0.5 * std::atan(omega * uh / rw) - std::numbers::pi / 4;
    const double ro = magnitude * std::cos(phi), xo = magnitude * std::sin(phi);
    const double n = std::min(rw / ro / 2, 8.0);
    const double g2 = std::exp(2 * n);
    const double A = g2 * std::cos(2 * a), B = g2 * std::sin(2 * a);
    const double Q = (rl + ro) * (rl + ro) + (xl + xo) * (xl + xo);
    const double C = (rl * rl - ro * ro + xl * xl - xo * xo) / Q;
    const double D = 2 * (ro * xl - rl * xo) / Q;
    const double P = (A - C) * (A - C) + (B - D) * (B - D);
    const double E = (A * A - C * C + B * B - D * D) / P, F = 2 * (A * D - B * C) / P;
    const double rin = ro * E - xo * F, xin = xo * E + ro * F;
    const double g = std::exp(n), ca = std::cos(a), sa = std::sin(a);
    const double zo_abs = std::sqrt(ro * ro + xo * xo);
    const double e = (g * ca * (ro + rl) - g * sa * (xo + xl) + ca / g * (ro - rl) + sa / g * (xo - xl)) / 2 / zo_abs;
    const double f = (g * ca * (xo + xl) + g * sa * (ro + rl) + ca / g * (xo - xl) - sa / g * (ro - rl)) / 2 / zo_abs;
    return {rin, xin, rl * 100 / rin / (e * e + f * f)};
}

/// The whole chain for the screen's models (conductor-only lines, coils of Q 220), as
/// one plain function: dipole, ground loss, twin line, coaxial line, tuner.
inline ChainFigures chain_plain(const ChainInputs& in) {
    constexpr double pi = std::numbers::pi;
    const double omega = 2 * pi * in.FREQ, lambda = 300 / in.FREQ;
    const double den = std::log(1000 * lambda / in.D1) - 1;
    const double J = den > 0 ? 0.31 / den : std::nan("");
    const double L1 = lambda / 2 < in.LX ? in.LX + J * lambda / 2
                                         : in.LX * (2 * J * in.LX / lambda + 1);
    // The dipole as an open-circuited line.
    const double wav1 = L1 / lambda, E = std::min(L1, lambda / 2);
    const double X = 2000 * in.H1 / in.D1, Y = (in.D1 / 2000) / E, Z = 2 * in.H1 / E;
    const double ry = std::sqrt(Y * Y + 1), rz = std::sqrt(Z * Z + 1);
    double U = std::log(X + std::sqrt(X * X - 1)) + std::log(ry + 1) - ry + Y -
               std::log(rz + 1) + rz - Z;
    if (!(U > 0)) U = std::nan("");
    const double zo1 = 120 * U, L = 0.2 * L1 * U;
    const double SD = 0.5 * std::sqrt(in.GRND / in.FREQ);
    const double theta = std::min(2 * pi * (in.H1 + SD / 2) / lambda, pi / 2);
    const double st = std::sin(theta), ct = std::cos(theta);
    const double RR = 2 * radohms_plain(wav1 / 2) * (st * st);
    const double RW1 = L1 * std::sqrt(in.FREQ) / 12 / in.D1;
    // Ground loss through the magnetic and the electric path.
    const double rslab = in.GRND * L1 / (in.H1 + 3 * SD) / SD;
    double x = L1 / (2 * in.H1 + SD);
    x = std::log(x + std::sqrt(x * x + 1)) - std::sqrt((1 / x) / x + 1) + 1 / x;
    const double xm = omega * 0.2 * L1 * x;
    const double RG = xm * xm * rslab / (xm * xm + rslab * rslab);
    const double CG = 55.55 * L1 / std::log((4000 * in.H1 + in.D1) / in.D1);
    const double RC0 = 35.36 * in.GRND / CG / (in.H1 + SD / 2);
    const double XLw = omega * L, Yc = 4000000 / omega / CG;
    const double RP = RC0 + Yc * Yc / RC0;
    const double RC = RP / ((RP / XLw) * (RP / XLw) + 1);
    const double RGRND = 0.4 * ((RG + RC) * (ct * ct));
    const double RTOT = (RGRND + RW1) + 2 * RR;
    const double A = 0.5 * std::atan(omega * L / RTOT) - pi / 4;
    const double RO1 = zo1 * std::cos(A), XO1 = -zo1 * std::sin(A);
    const double N1 = std::min(RTOT / RO1 / 2, 7.0);
    const double ratio = L1 / in.H1 / 1.5;
    double vx = 50 * (in.H1 + SD) / in.D1 / std::sqrt(ratio * ratio + 1);
    vx = std::min(vx, 11.0);
    const double VF = 1 - 0.5 * std::exp(-vx);
    const double A1 = 2 * pi * (wav1 / VF / 2);
    const double grow = std::exp(2 * N1), GA = grow * std::cos(2 * A1), GB = grow * std::sin(2 * A1);
    const double gd = (GA - 1) * (GA - 1) + GB * GB;
    const double GC = (GA * GA + GB * GB - 1) / gd, GD = -2 * GB / gd;
    const double RIN1 = RO1 * GC - XO1 * GD, XIN1 = XO1 * GC + RO1 * GD;
    ChainFigures out{};
    out.E1 = 200 * RR / RTOT;
    // The lines.
    const PlainLine twin = plain_line(in.L2, in.ZO2, in.V2, in.L2 * std::sqrt(in.FREQ) / 6 / in.D2,
                                      RIN1, XIN1, lambda, omega);
    const double rw3 = in.L3 * std::sqrt(in.FREQ) *
                       (1 / in.D3 + std::exp(-in.ZO3 / 60 / in.V3) / in.D3) / 12;
    const PlainLine coax = plain_line(in.L3, in.ZO3, in.V3, rw3, twin.rin / in.ZR,
                                      twin.xin / in.ZR, lambda, omega);
    out.E2 = twin.efficiency, out.E3 = coax.efficiency;
    // The L-network into 50 ohms, coils of Q 220.
    const double R3 = coax.rin, X3 = coax.xin;
    double E4 = std::nan("");
    if (R3 > 0 && std::isfinite(R3) && std::isfinite(X3)) {
        const double R = R3 + X3 * X3 / R3;
        const double Xp = X3 != 0 ? X3 + R3 * R3 / X3 : INFINITY;
        if (R >= 50) {
            const double root = std::sqrt(R / 50 - 1), XS = 50 * root;
            const double XI = root > 0 && std::isfinite(R) ? -R / root : -INFINITY;
            const double XP = std::isinf(XI) ? (std::isinf(Xp) ? INFINITY : -Xp)
                              : std::isinf(Xp) ? XI
                              : Xp == XI       ? INFINITY
                                               : Xp * XI / (Xp - XI);
            E4 = 100 * (1 - XS / 50 / 220);
            if (XP > 0 && E4 > 0) E4 *= 1 - (0.2272727273 / XP) * ((XS / 50) * (XS / 50) + 1);
        } else {
            const double XS = R3 * std::sqrt(50 / R3 - 1) - X3;
            E4 = XS > 0 ? 100 * (1 - XS / R3 / 220) : 100;
        }
        E4 = std::max(E4, 0.01);
    }
    out.E4 = E4;
    const auto db = [](double e) { return 4.342945 * std::log(100 / e); };
    out.DBTOT = ((db(out.E1) + db(out.E2)) + db(out.E3)) + 4.343 * std::log(100 / E4);
    return out;
}

}  // namespace reference
