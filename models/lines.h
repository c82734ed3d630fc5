#pragma once
// The lossy feed-line model that the twin line and the coaxial line share: series
// resistance and inductance, loss-free shunt capacitance, no dielectric loss.

#include "state/system_state.h"

/// One line and its load: length (m), nominal Zo (ohms), velocity factor, conductor
/// resistance of the whole line (ohms) and the load impedance at its far end (ohms).
struct LineSpec {
    double length, zo, velocity, rw, load_r, load_x;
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
/// Power into the load over power into the line, percent.
double line_effcy(const LineEffcyInputs& in);
/// Standing-wave ratio for a reflection magnitude; +inf where no finite ratio exists.
double swr_from_gamma(double gamma);

/// The balanced twin line loaded by the dipole (suffix 2).
void CALCULATETWINLINEZIN(SystemState& s);
void CALCULATETWINLINEEFFCY(SystemState& s);
/// The coaxial line loaded by the twin line through the ideal balun (suffix 3).
void CALCULATECOAXZIN(SystemState& s);
void CALCULATECOAXEFFCY(SystemState& s);
