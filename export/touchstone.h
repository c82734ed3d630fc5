#pragma once
// Touchstone 1.1 one-port files: what an antenna analyser at the shack end of the coax
// would measure, the reflection coefficient of the coax input impedance against a
// reference resistance, one line per frequency in MHz, real and imaginary parts.

#include <complex>
#include <ostream>
#include <string_view>

/// (Z - R) / (Z + R) for Z = r + jx; not finite when Z is not.
std::complex<double> reflection_coefficient(double r, double x, double ref_ohm);

struct TouchstoneHeader {
    std::string_view program;  ///< "hfchain"
    std::string_view version;  ///< "1.0.0"
    std::string_view station;  ///< the station's name, or its file
    double ref_ohm = 50;
    std::string_view place = "the coax input (shack end)";  ///< where the reflection is
};

class TouchstoneWriter {
public:
    /// Writes the comment lines and the option line at once.
    TouchstoneWriter(std::ostream& out, const TouchstoneHeader& header);
    /// One point from the coax input impedance; returns false (and writes nothing)
    /// when the reflection cannot be computed there, so the caller can warn.
    bool add(double mhz, double r_in_ohm, double x_in_ohm);

private:
    std::ostream& out_;
    double ref_ohm_;
};
