#pragma once
// Reading nec2c's output file. Nothing in it is trusted: every figure is looked for
// under its own heading, read as a number, checked to be finite and sensible, and a
// file that lacks one says which.

#include <optional>
#include <string>
#include <string_view>

/// The dipole as NEC-2 sees it at one frequency. Losses are percent of input power.
struct NecResult {
    double r_in_ohm = 0;
    double x_in_ohm = 0;
    double eff_pct = 0;                ///< radiated over input power, from the average gain
    double conductor_loss_pct = 0;     ///< the structure loss (the wire's copper)
    double ground_loss_pct = 0;        ///< the rest: power the soil takes
    double average_gain = 0;           ///< as printed, over the solid angle below
    double solid_angle_pi = 0;         ///< steradians over pi: 2 for the upper half-space
};

struct ParsedOutput {
    std::optional<NecResult> result;
    std::string error;  ///< why there is no result; empty when there is
};

/// Reads one run's output. `expected_solid_angle_pi` is the space the deck's pattern
/// was asked to cover (2 over ground, 4 in free space); a file that averaged over any
/// other is refused rather than scaled.
ParsedOutput parse_nec_output(std::string_view text, double expected_solid_angle_pi);

/// The last `count` non-blank lines of `text`, each trimmed, joined by newlines: what
/// an error quotes of a failed run.
std::string last_lines(std::string_view text, int count);
