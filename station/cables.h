#pragma once
// The cable library: published figures of common feed lines, each with the documents
// it comes from. A station's `type = "RG-213"` fills that line's Zo, velocity factor
// and conductor diameter from here; `--line-loss datasheet` follows its attenuation.
// A figure no document gives is absent, never estimated: such a line's file must
// state that value itself; a line with no published attenuation keeps the model's.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "models/datasheet_loss.h"

/// Which line of the installation a cable can be: the coaxial line or the twin line.
enum class LineKind { coax, twinline };

struct Cable {
    std::string_view name;               ///< the type a station file names, e.g. "RG-213"
    LineKind kind;
    std::string_view description;        ///< one line: construction and maker
    double zo_ohm;                       ///< nominal characteristic impedance
    std::optional<double> velocity;      ///< velocity factor, when published
    std::optional<double> conductor_mm;  ///< coax inner conductor, or each twin-line wire
    std::span<const LossPoint> loss;     ///< matched attenuation, increasing frequency
    std::string_view source;             ///< which document gives which figure
    /// Centre-to-centre spacing of an air-spaced line defined by its geometry: its Zo is
    /// then 120 acosh(spacing / wire) ohm, `zo_ohm` the nominal figure it is known by.
    std::optional<double> spacing_mm = std::nullopt;
};

/// Zo of a two-wire line, ohm: 120 v acosh(D/d) for centre-to-centre spacing D and
/// wire diameter d (any one unit), v the line's velocity factor. The dielectric around
/// the wires (a window line's web, the spreaders) lowers Zo and velocity alike, since
/// Zo = 1/(v c C); v is 1 for a line in air.
double two_wire_zo_ohm(double spacing, double wire, double velocity = 1);

/// Every entry, coaxial cables first.
extern const std::array<Cable, 13> kCables;

/// The loss of the cable's own conductors at `mhz`, dB per 100 m, as the line model
/// computes it from its Zo and conductor (a twin line of unpublished velocity taken as
/// in air): the floor below which its published loss cannot be true. None when the
/// datasheet lacks the conductor (or, for a coax, the velocity its outer follows from).
std::optional<double> conductor_floor_db_per_100m(const Cable& cable, double mhz);

/// The entry named `name` (letter case ignored), or nullptr.
const Cable* find_cable(std::string_view name);

/// "RG-58, RG-8X, ..." of the given kind, for messages naming the known types.
std::string known_cable_names(LineKind kind);

/// "coax" or "twinline", as the station file's tables are named.
std::string_view line_kind_name(LineKind kind);
