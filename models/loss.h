#pragma once
// Loss in decibels from a stage's power efficiency, as every model states it.

#include <cmath>

/// 10 / ln 10 to seven figures: decibels from the natural logarithm of a power ratio.
inline constexpr double kDecibelsPerLn = 4.342945;

/// Loss in dB of a stage with the given efficiency in percent.
inline double loss_db(double efficiency) { return kDecibelsPerLn * std::log(100 / efficiency); }
