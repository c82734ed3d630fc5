#pragma once
// Far-field patterns as a standalone SVG document: for each frequency a polar
// elevation pattern (broadside to the wire and along it, horizon to horizon) and,
// when given, the azimuth pattern at one elevation, in dBi on one scale for the
// whole document. Pure: patterns in, document text out.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One direction: the angle on the plot in degrees and the gain there in dBi. A gain
/// that is not finite, or -999 and below (no field), sits at the centre.
struct PolarPoint {
    double angle_deg;
    double gain_dbi;
};

struct FrequencyPattern {
    std::string heading;  ///< "14.15 MHz: 7.9 dBi at 31 degrees"
    /// Elevation from one horizon (0) over the zenith (90) to the other (180).
    std::vector<PolarPoint> broadside, along_wire;
    /// Azimuth from broadside (0) toward the wire's +y end (90); empty for none.
    std::vector<PolarPoint> azimuth;
    std::optional<double> azimuth_elevation_deg;
};

/// `title` is escaped for XML.
std::string pattern_svg(const std::vector<FrequencyPattern>& patterns, std::string_view title);
