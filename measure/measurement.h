#pragma once
// What an antenna analyser measured at the shack end of the coax: the impedance at each
// frequency, read from a Touchstone 1.x or 2.0 one-port file or from a CSV whose header
// names its columns (mhz,r_ohm,x_ohm as the program writes it, or an analyser's own
// "Frequency (MHz)", "Freq(Hz)", "R", "Rs", "X", "Xs", in any order, with other columns
// beside them). Which of the three a file is, its content decides: "[Version]" opens a
// 2.0 file, a first line of names a CSV, anything else is read as Touchstone 1.x.

#include <complex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "models/lines.h"  // shack_match

/// One measured point: the frequency and the impedance seen there.
struct MeasuredPoint {
    double mhz;
    std::complex<double> z_ohm;
};

/// The points of one file, frequencies strictly increasing (from 0 Hz on), at least one.
struct Measurement {
    std::vector<MeasuredPoint> points;
    /// What the reader noticed and did not apply, one line each, naming the file.
    std::vector<std::string> warnings = {};
};

/// A file that is not a measurement. The message is one line: "FILE:LINE: what is wrong".
class MeasurementError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads a measurement from the text of a file; `source` names it in messages.
Measurement parse_measurement(std::string_view text, std::string_view source);

/// The reflection of `z` against the real reference `ref_ohm`: (Z - R) / (Z + R).
std::complex<double> reflection_of(std::complex<double> z, double ref_ohm);

/// The impedance whose reflection against `ref_ohm` is `gamma`; not finite at gamma 1.
std::complex<double> impedance_of(std::complex<double> gamma, double ref_ohm);


