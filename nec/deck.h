#pragma once
// NEC-2 input decks for the station's dipole: a straight level wire at the dipole's
// height or an inverted V from an apex at that height, fed at its centre or off it,
// with copper loss and the chosen ground. A deck is a pure function of the antenna,
// one frequency and the options, so identical decks can be run once (and cached) and
// decks can be compared as text. Every card stays within 80 columns, so other NEC-2
// programs read the decks too.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/dipole_shape.h"
#include "state/soil.h"
#include "state/system_state.h"

/// What lies under the wire: the station's soil (Sommerfeld/Norton), a perfectly
/// conducting ground, or none at all (free space).
enum class NecGround { Soil, Perfect, Free };

/// "soil", "perfect" or "free".
std::string_view ground_name(NecGround ground);

/// The dipole inputs a deck is built from; the name goes into a comment card only.
struct NecAntenna {
    std::string name;
    double length_m = 0;           ///< LX, end to end
    double height_m = 0;           ///< H1
    double wire_mm = 0;            ///< D1
    double resistivity_ohm_m = 0;  ///< GRND; the soil's conductivity is its inverse
    DipoleGeometry geometry{};     ///< the shape; height_m is the apex's for an inverted V
};

/// The dipole part of a station's inputs.
NecAntenna nec_antenna(const SystemState& inputs, std::string name = {},
                       const DipoleGeometry& geometry = {});

inline constexpr double kDefaultEps = kDefaultSoilPermittivity;  ///< average soil
inline constexpr double kCopperSiemensPerM = 5.8e7;

struct DeckOptions {
    NecGround ground = NecGround::Soil;
    double eps = kDefaultEps;  ///< relative permittivity of the soil
    bool lossless = false;     ///< a perfect conductor instead of copper (engine checks)
    /// Adds the azimuth pattern at this elevation, degrees, to the far field.
    std::optional<double> azimuth_elevation_deg{};
};

/// Why NEC-2 cannot be given this wire over this ground (its lowest point within its
/// own radius of the ground), or "" when it can.
std::string geometry_problem(const NecAntenna& antenna, const DeckOptions& options);

/// One straight wire of the deck, in the y-z plane, in order from the -y end.
struct DeckWire {
    int tag = 0;
    int segments = 0;
    double y1 = 0, z1 = 0, y2 = 0, z2 = 0;
};

/// The wires of the antenna and the segment that carries the source.
struct WirePlan {
    std::vector<DeckWire> wires;
    int feed_tag = 1;
    int feed_segment = 1;
    double feed_along_m = 0;  ///< the source segment's centre, along the wire from the -y end
};

/// The wire in straight pieces of about equal segments. A centre feed is the middle
/// segment; an off-centre feed is a one-segment piece of its own centred exactly where
/// the station says, whatever the frequency (on an inverted V, a feed within a tenth of
/// a segment of the apex is fed at the apex).
WirePlan wire_plan(const NecAntenna& antenna, double mhz);

/// The segments of all the plan's wires.
int plan_segments(const WirePlan& plan);

/// The feed's distance from the nearer end of the wire, metres, as the station says.
double feed_place_m(const NecAntenna& antenna);

/// Segments of the wire: odd, so one segment sits at the centre for the source; at
/// least 20 per half wavelength; bounded so a very long wire still runs in seconds.
struct Segmentation {
    int segments = 0;
    bool bounded = false;  ///< fewer than 20 per half wavelength because of the bound
};

inline constexpr int kMinSegments = 21;
/// Matrix fill and factorisation grow with the cube of the segment count; 1001
/// segments take about a second over Sommerfeld ground.
inline constexpr int kMaxSegments = 1001;

Segmentation segmentation(double length_m, double mhz);

/// `text` as one comment line: printable ASCII only (every other byte a space), at
/// most `max_chars` long, so no text can end a card or start another.
std::string comment_text(std::string_view text, std::size_t max_chars);

/// The cards that define the problem: geometry, loading, ground, source, frequency
/// and pattern, without the comment cards. Two runs with the same body give the same
/// answer, whatever the station is called.
std::string deck_body(const NecAntenna& antenna, double mhz, const DeckOptions& options);

/// A complete deck for one frequency: comment cards, then deck_body, ending in EN.
std::string write_deck(const NecAntenna& antenna, double mhz, const DeckOptions& options);

/// Decks for several frequencies in one file, each problem after the first started by
/// NX, so a user's own NEC tools run exactly the problems this program ran.
std::string write_decks(const NecAntenna& antenna, std::span<const double> mhz,
                        const DeckOptions& options);
