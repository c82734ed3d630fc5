#pragma once
// Free-space radiation resistance of a thin centre-fed dipole with a sinusoidal current.

/// The most Simpson strips one evaluation uses; longer arms take the closed form.
inline constexpr int kRadohmsMaxStrips = 4000;

/// Half the radiation resistance at the current maximum of a dipole whose arms are W
/// wavelengths long, ohms: 60 * integral over [0,1] of (cos 2piW - cos 2piWt)^2/(1-t^2).
/// NaN for a negative or non-finite W.
double RADOHMS(double W);

/// Strips the Simpson rule of RADOHMS uses for W (even, at least 10); 0 where RADOHMS
/// takes the closed form instead or W has no value.
int radohms_strips(double W);

/// The Simpson rule of RADOHMS with a given even strip count (NaN for any other count).
double radohms_simpson(double W, int strips);

/// The same integral in closed form through the cosine and sine integrals.
double radohms_closed_form(double W);
