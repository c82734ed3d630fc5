#pragma once
// The soil beyond the screen's resistivity: its relative permittivity, which NEC-2's
// Sommerfeld ground needs and the quick model does not use.

/// Average soil, when the station file does not say.
inline constexpr double kDefaultSoilPermittivity = 13;
/// From vacuum to sea water and beyond.
inline constexpr double kMinSoilPermittivity = 1;
inline constexpr double kMaxSoilPermittivity = 100;
