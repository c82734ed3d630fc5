#pragma once
// A line's published matched attenuation against frequency, and its value at any
// frequency: log-log interpolation between the tabulated points; outside them the
// nearest point scaled as the square root of frequency, the conductor (skin-effect)
// loss that dominates at HF, and the result is marked as extrapolated.

#include <span>

/// One published figure: matched attenuation at a frequency.
struct LossPoint {
    double mhz;
    double db_per_100m;
};

/// A tabulated figure given per 100 feet.
constexpr LossPoint per_100ft(double mhz, double db_per_100ft) {
    return {mhz, db_per_100ft * 100 / 30.48};
}

struct DatasheetLoss {
    double db_per_100m;  ///< NaN for an empty table or a frequency that is not positive
    bool extrapolated;   ///< outside the tabulated frequencies
};

/// The table's attenuation at `mhz`; the points are in increasing frequency.
DatasheetLoss datasheet_loss(std::span<const LossPoint> table, double mhz);
