#pragma once
// Reading nec2c's output file. Nothing in it is trusted: every figure is looked for
// under its own heading, read as a number, checked to be finite and sensible, and a
// file that lacks one says which.

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One direction of a radiation pattern: theta from the zenith, phi from +x (the
/// broadside of a wire along y), the total power gain in dBi (-999.99 for none).
struct PatternPoint {
    double theta_deg = 0;
    double phi_deg = 0;
    double gain_dbi = 0;
};

/// The elevations at which the broadside gain is reported, degrees.
inline constexpr std::array<int, 8> kReportedElevations = {5, 10, 15, 20, 30, 45, 60, 90};

inline constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();

/// The dipole as NEC-2 sees it at one frequency. Losses are percent of input power.
/// A point NEC-2 cannot model has every figure NaN and says why in `cannot_model`.
struct NecResult {
    double r_in_ohm = 0;
    double x_in_ohm = 0;
    double eff_pct = 0;                ///< radiated over input power, from the average gain
    double conductor_loss_pct = 0;     ///< the structure loss (the wire's copper)
    double ground_loss_pct = 0;        ///< the rest: power the soil takes
    double average_gain = 0;           ///< as printed, over the solid angle below
    double solid_angle_pi = 0;         ///< steradians over pi: 2 for the upper half-space
    double max_gain_dbi = kNoFigure;   ///< the strongest direction of the upper half-space
    double takeoff_deg = kNoFigure;    ///< its elevation
    double max_azimuth_deg = kNoFigure;  ///< its phi
    /// The elevation cuts (phi -90, 0, 90, theta 0 to 90 by 1 degree) and, when the deck
    /// asked for it, the azimuth ring; not the coarse averaging grid.
    std::vector<PatternPoint> pattern;
    std::string cannot_model;  ///< why NEC-2's answer is outside physics; "" when it is not
};

/// The gain in dBi toward elevation `elevation_deg` and azimuth `phi_deg` among the
/// pattern's points, or NaN when the pattern holds no such direction.
double pattern_gain(const NecResult& result, double elevation_deg, double phi_deg);

/// A point NEC-2 cannot model: every figure NaN, with the reason.
NecResult unmodelled(std::string reason);

/// The words every output uses for such a point, before its reason.
inline constexpr std::string_view kCannotModel = "NEC-2 cannot model this point";

struct ParsedOutput {
    std::optional<NecResult> result;
    std::string error;  ///< why there is no result; empty when there is
};

/// Reads one run's output. `expected_solid_angle_pi` is the space the deck's pattern
/// was asked to cover (2 over ground, 4 in free space); a file that averaged over any
/// other is refused rather than scaled. A complete answer outside physics (no input
/// power, an efficiency above 100 %, a loss below zero) is a result that cannot be
/// modelled, not an error: the run goes on without that point.
ParsedOutput parse_nec_output(std::string_view text, double expected_solid_angle_pi);

/// Why `result` is not an answer a run of nec2c could have given once read as
/// parse_nec_output reads it (a figure not finite, an efficiency outside 0-100 %, losses
/// that do not add up, a point that cannot be modelled yet has figures), or "" when it
/// could. For results that come back from elsewhere than the engine: the cache.
std::string implausible_result(const NecResult& result);

/// The last `count` non-blank lines of `text`, each trimmed, joined by newlines: what
/// an error quotes of a failed run.
std::string last_lines(std::string_view text, int count);
