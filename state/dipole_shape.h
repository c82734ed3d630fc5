#pragma once
// How the dipole's wire hangs, beyond the screen's inputs: straight and level, or an
// inverted V from one apex; and where along it the feed sits. The quick model knows
// only the level, centre-fed wire; NEC-2 takes every shape.

#include <string_view>

enum class DipoleShape { Flat, InvertedV };

struct DipoleGeometry {
    DipoleShape shape = DipoleShape::Flat;
    double apex_angle_deg = 180;  ///< the included angle between the legs (inverted V)
    double feed_offset = 0;       ///< the feed's distance from the centre over the half-length
    bool operator==(const DipoleGeometry&) const = default;
};

inline constexpr double kMinApexAngleDeg = 30;
inline constexpr double kMaxApexAngleDeg = 180;
/// Beyond this the feed sits on the last few segments, where NEC-2's answer means little.
inline constexpr double kMaxFeedOffset = 0.9;

/// True for the level, centre-fed wire the quick model computes.
inline bool quick_model_takes(const DipoleGeometry& g) {
    return g.shape == DipoleShape::Flat && g.feed_offset == 0;
}

/// "flat" or "inverted-v", as the station file writes it.
inline std::string_view shape_name(DipoleShape shape) {
    return shape == DipoleShape::InvertedV ? "inverted-v" : "flat";
}
