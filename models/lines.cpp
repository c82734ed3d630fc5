#include "models/lines.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "models/loss.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kQuarterPi = std::numbers::pi / 4;
constexpr double kMaxNepers = 8;
constexpr double kDecibelsPerNeper = 8.685889638065036;  // 20 / ln 10

struct Complex {
    double re, im;
};

// Zo = sqrt((RW + j OMEGA UH) / (j OMEGA PF 1e-6)) of the whole line, from its nominal
// loss-free impedance and its velocity.
Complex characteristic_impedance(const LineSpec& line, double OMEGA) {
    const double UH = line.length * line.zo / 300 / line.velocity;
    const double PF = UH * 1000000 / (line.zo * line.zo);
    const double series = std::sqrt(line.rw * line.rw + (OMEGA * UH) * (OMEGA * UH));
    const double magnitude = 1000 * std::sqrt(series / OMEGA / PF);
    const double phi = 0.5 * std::atan(OMEGA * UH / line.rw) - kQuarterPi;
    return {magnitude * std::cos(phi), magnitude * std::sin(phi)};
}

// Zin = Zo (exp(2 gamma l) + G) / (exp(2 gamma l) - G), gamma l = n + ja, G the
// reflection coefficient of the load against Zo.
Complex loaded_input(const LineSpec& line, Complex zo, double n, double a) {
    const double RL = line.load_r, XL = line.load_x;
    const double A = std::exp(2 * n) * std::cos(2 * a);
    const double B = std::exp(2 * n) * std::sin(2 * a);
    const double Q = (RL + zo.re) * (RL + zo.re) + (XL + zo.im) * (XL + zo.im);
    const double C = (RL * RL - zo.re * zo.re + XL * XL - zo.im * zo.im) / Q;
    const double D = 2 * (zo.re * XL - RL * zo.im) / Q;
    const double P = (A - C) * (A - C) + (B - D) * (B - D);
    const double E = (A * A - C * C + B * B - D * D) / P;
    const double F = 2 * (A * D - B * C) / P;
    return {zo.re * E - zo.im * F, zo.im * E + zo.re * F};
}

double reflection_magnitude(const LineSpec& line, Complex zo) {
    const double RL = line.load_r, XL = line.load_x;
    return std::sqrt(((RL - zo.re) * (RL - zo.re) + (XL - zo.im) * (XL - zo.im))
                     / ((RL + zo.re) * (RL + zo.re) + (XL + zo.im) * (XL + zo.im)));
}

}  // namespace

LineZin line_zin(const LineSpec& line, double LAMBDA, double OMEGA) {
    LineZin z{};
    z.wav = line.length / LAMBDA / line.velocity;
    z.a = kTwoPi * z.wav;
    const Complex zo = characteristic_impedance(line, OMEGA);
    z.ro = zo.re;
    z.xo = zo.im;
    z.n = std::isnan(line.matched_db_per_100m) ||
                  below_conductor_floor(line.matched_db_per_100m, line.length, line.rw, z.ro)
              ? conductor_nepers(line.rw, z.ro)
              : line.matched_db_per_100m * line.length / 100 / kDecibelsPerNeper;
    z.db30m = db_per_30m(z.n, line.length);
    // The cap keeps exp(2n) finite; the per-30-m figure keeps the uncapped value.
    if (z.n > kMaxNepers) z.n = kMaxNepers;
    const Complex in = loaded_input(line, zo, z.n, z.a);
    z.rin = in.re;
    z.xin = in.im;
    z.gamma = reflection_magnitude(line, zo);
    z.swr = swr_from_gamma(z.gamma);
    return z;
}

bool below_conductor_floor(double matched_db_per_100m, double length, double rw, double ro) {
    return matched_db_per_100m * length / 100 / kDecibelsPerNeper < conductor_nepers(rw, ro);
}

double conductor_db_per_100m(const LineSpec& line, double OMEGA) {
    return line.rw / characteristic_impedance(line, OMEGA).re / 2 * kDecibelsPerNeper * 100 / line.length;
}

ShackMatch shack_match(std::complex<double> z, double ref_ohm) {
    const double g = std::abs((z - ref_ohm) / (z + ref_ohm));
    if (!std::isfinite(g)) return {g, g};
    if (g >= 1) return {std::numeric_limits<double>::infinity(), 0};
    return {swr_from_gamma(g), -20 * std::log10(g)};
}

// Zin / Zo = (e + G) / (e - G) with e = exp(2 gamma l) gives G = e (Zin/Zo - 1) / (Zin/Zo + 1),
// and the load is Zo (1 + G) / (1 - G).
std::complex<double> line_load_from_input(double ro, double xo, double n, double a, std::complex<double> zin) {
    const std::complex<double> zo(ro, xo);
    const std::complex<double> e = std::polar(std::exp(2 * n), 2 * a);
    const std::complex<double> w = zin / zo;
    const std::complex<double> g = e * (w - 1.0) / (w + 1.0);
    return zo * (1.0 + g) / (1.0 - g);
}

// E + jF = (Zo cosh(gamma l) + ZL sinh(gamma l)) / |Zo|: input over load current.
double line_effcy(const LineEffcyInputs& in) {
    const double g = std::exp(in.n);
    const double A = g * std::cos(in.a), B = g * std::sin(in.a);
    const double C = std::cos(in.a) / g, D = -std::sin(in.a) / g;
    const double zo_abs = std::sqrt(in.ro * in.ro + in.xo * in.xo);
    const double RL = in.load_r, XL = in.load_x;
    const double E = (A * (in.ro + RL) - B * (in.xo + XL) + C * (in.ro - RL) - D * (in.xo - XL))
                     / 2 / zo_abs;
    const double F = (A * (in.xo + XL) + B * (in.ro + RL) + C * (in.xo - XL) + D * (in.ro - RL))
                     / 2 / zo_abs;
    return RL * 100 / in.rin / (E * E + F * F);
}

// Against a complex Zo the reflection magnitude can reach or pass 1; the ratio then
// has no finite value, and a negative one would read as a real ratio.
double swr_from_gamma(double gamma) {
    if (gamma >= 1) return std::numeric_limits<double>::infinity();
    return (gamma + 1) / (1 - gamma);
}

namespace {

/// Where a line's impedance results live in the state: suffix 2 or suffix 3.
struct LineFields {
    double SystemState::*wav, SystemState::*a, SystemState::*ro, SystemState::*xo,
        SystemState::*n, SystemState::*db30m, SystemState::*rin, SystemState::*xin,
        SystemState::*gamma, SystemState::*swr;
};

constexpr LineFields kTwinLine{&SystemState::WAV2, &SystemState::A2,     &SystemState::RO2,
                               &SystemState::XO2,  &SystemState::N2,     &SystemState::DB30M2,
                               &SystemState::RIN2, &SystemState::XIN2,   &SystemState::GAMMA2,
                               &SystemState::SWR2};
constexpr LineFields kCoaxLine{&SystemState::WAV3, &SystemState::A3,     &SystemState::RO3,
                               &SystemState::XO3,  &SystemState::N3,     &SystemState::DB30M3,
                               &SystemState::RIN3, &SystemState::XIN3,   &SystemState::GAMMA3,
                               &SystemState::SWR3};

void store(SystemState& s, const LineFields& f, const LineZin& z) {
    s.*f.wav = z.wav;
    s.*f.a = z.a;
    s.*f.ro = z.ro;
    s.*f.xo = z.xo;
    s.*f.n = z.n;
    s.*f.db30m = z.db30m;
    s.*f.rin = z.rin;
    s.*f.xin = z.xin;
    s.*f.gamma = z.gamma;
    s.*f.swr = z.swr;
}

}  // namespace

double twin_line_rw(double length, double FREQ, double wire_mm) {
    return length * std::sqrt(FREQ) / 6 / wire_mm;  // two equal wires in the loop
}

double coax_line_rw(double length, double FREQ, double inner_mm, double zo, double velocity) {
    // 1/Dout straight from the exponent: Dout itself overflows for a huge Zo.
    const double inverse_dout = std::exp(-zo / 60 / velocity) / inner_mm;
    return length * std::sqrt(FREQ) * (1 / inner_mm + inverse_dout) / 12;
}

void CALCULATETWINLINEZIN(SystemState& s, double matched_db_per_100m) {
    s.RW2 = twin_line_rw(s.L2, s.FREQ, s.D2);
    const LineZin z = line_zin({.length = s.L2, .zo = s.ZO2, .velocity = s.V2, .rw = s.RW2,
                                .load_r = s.RIN1, .load_x = s.XIN1,
                                .matched_db_per_100m = matched_db_per_100m},
                               s.LAMBDA, s.OMEGA);
    store(s, kTwinLine, z);
}

void CALCULATETWINLINEEFFCY(SystemState& s) {
    s.E2 = line_effcy({.n = s.N2, .a = s.A2, .ro = s.RO2, .xo = s.XO2, .rin = s.RIN2,
                       .load_r = s.RIN1, .load_x = s.XIN1});
    s.DB2 = loss_db(s.E2);
}

void CALCULATECOAXZIN(SystemState& s, double matched_db_per_100m) {
    s.RW3 = coax_line_rw(s.L3, s.FREQ, s.D3, s.ZO3, s.V3);
    const LineZin z = line_zin({.length = s.L3, .zo = s.ZO3, .velocity = s.V3, .rw = s.RW3,
                                .load_r = s.RIN2 / s.ZR, .load_x = s.XIN2 / s.ZR,
                                .matched_db_per_100m = matched_db_per_100m},
                               s.LAMBDA, s.OMEGA);
    store(s, kCoaxLine, z);
}

void CALCULATECOAXEFFCY(SystemState& s) {
    s.E3 = line_effcy({.n = s.N3, .a = s.A3, .ro = s.RO3, .xo = s.XO3, .rin = s.RIN3,
                       .load_r = s.RIN2 / s.ZR, .load_x = s.XIN2 / s.ZR});
    s.DB3 = loss_db(s.E3);
}
