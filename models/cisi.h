#pragma once
// The cosine and sine integrals, for the closed form of the dipole's radiation resistance.

/// Ci(x) = gamma + ln x + integral from 0 to x of (cos t - 1)/t dt, and
/// Si(x) = integral from 0 to x of sin t / t dt.
struct CosineSineIntegrals {
    double ci;
    double si;
};

/// Ci and Si for x > 0, to about full double precision; for x = 0, Ci = -inf and Si = 0;
/// NaN for a negative or NaN x; Ci = 0 and Si = pi/2 for x = +inf.
CosineSineIntegrals cosine_sine_integrals(double x);
