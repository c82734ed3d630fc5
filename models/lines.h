#pragma once
// The lossy feed-line model that the twin line and the coaxial line share: series
// resistance and inductance, loss-free shunt capacitance, no dielectric loss.

#include <complex>
#include <limits>

#include "state/system_state.h"

/// Matched attenuation meaning "the conductor-only model's own".
inline constexpr double kModelLineLoss = std::numeric_limits<double>::quiet_NaN();

/// One line and its load: length (m), nominal Zo (ohms), velocity factor, conductor
/// resistance of the whole line (ohms) and the load impedance at its far end (ohms).
/// `matched_db_per_100m`, when a number, replaces the conductor-only matched attenuation
/// (a datasheet's figure at this frequency) unless it is below it: no line loses less
/// than its own conductors, so a lower figure gives way to that floor. Zo stays the
/// model's.
struct LineSpec {
    double length, zo, velocity, rw, load_r, load_x;
    double matched_db_per_100m = kModelLineLoss;
};

/// What the impedance step of a line gives: electrical length (wavelengths, radians),
/// complex Zo, matched attenuation (nepers, capped at 8) and per 30 m (dB, uncapped),
/// input impedance, reflection magnitude at the load and standing-wave ratio.
struct LineZin {
    double wav, a, ro, xo, n, db30m, rin, xin, gamma, swr;
};

/// What the efficiency step of a line reads: its capped attenuation, phase, complex Zo,
/// input resistance and its load.
struct LineEffcyInputs {
    double n, a, ro, xo, rin, load_r, load_x;
};

LineZin line_zin(const LineSpec& line, double LAMBDA, double OMEGA);
/// The conductor-only (skin-effect) matched attenuation of `line`, dB per 100 m: the
/// floor below which a published figure for its conductors cannot be true.
double conductor_db_per_100m(const LineSpec& line, double OMEGA);
/// True when `matched_db_per_100m` is below the floor of a line of that length whose
/// conductors lose `rw` ohms against a Zo of real part `ro` (line_zin's own test).
bool below_conductor_floor(double matched_db_per_100m, double length, double rw, double ro);
/// The matched attenuation of a whole line whose conductors lose `rw` ohms against a Zo
/// of real part `ro`, nepers: the conductor-only model's.
inline double conductor_nepers(double rw, double ro) { return rw / ro / 2; }
/// A line's matched attenuation per 30 m (dB) from that of its whole `length` (nepers).
inline double db_per_30m(double nepers, double length) { return nepers * 260.58 / length; }
/// The conductor-only model's matched attenuation per 30 m of a line of `length` whose
/// conductors lose `rw` ohms against a Zo of real part `ro`: line_zin's DB30M on the model,
/// bit for bit. Neither figure depends on the loss the chain followed.
inline double model_db_per_30m(double length, double rw, double ro) {
    return db_per_30m(conductor_nepers(rw, ro), length);
}
/// The load that gives input impedance `zin` at the near end of a line of complex Zo
/// ro + j xo, attenuation n (nepers) and phase a (radians): line_zin's step run
/// backwards, for a measurement moved through the line to its far end.
std::complex<double> line_load_from_input(double ro, double xo, double n, double a, std::complex<double> zin);
/// Power into the load over power into the line, percent.
double line_effcy(const LineEffcyInputs& in);
/// Standing-wave ratio for a reflection magnitude; +inf where no finite ratio exists.
double swr_from_gamma(double gamma);

/// What the rig and an analyser show at the coax input: the SWR and return loss of an
/// impedance against a real reference. SWR is infinite and return loss 0 dB at total
/// reflection (or beyond it), both NaN where the impedance is not a number.
struct ShackMatch {
    double swr;
    double return_loss_db;
};
ShackMatch shack_match(std::complex<double> z, double ref_ohm);

/// Conductor resistance of a whole line (ohms) at FREQ MHz: a twin line of two wires of
/// `wire_mm`, and a coax of inner conductor `inner_mm` whose outer follows from its Zo
/// and velocity factor.
double twin_line_rw(double length, double FREQ, double wire_mm);
double coax_line_rw(double length, double FREQ, double inner_mm, double zo, double velocity);

/// The balanced twin line loaded by the dipole (suffix 2); a matched attenuation in dB
/// per 100 m replaces the conductor-only model's (the screen never passes one).
void CALCULATETWINLINEZIN(SystemState& s, double matched_db_per_100m = kModelLineLoss);
void CALCULATETWINLINEEFFCY(SystemState& s);
/// The coaxial line loaded by the twin line through the ideal balun (suffix 3).
void CALCULATECOAXZIN(SystemState& s, double matched_db_per_100m = kModelLineLoss);
void CALCULATECOAXEFFCY(SystemState& s);
