#pragma once
// Everything the command line tells about one computed point beyond the chain's own
// results: each line's datasheet attenuation beside the model's and which of the two
// the chain used, where the transmitter's power goes, the tuner parts' voltages and
// currents, and the user's tuner limits it breaks.

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/evaluate.h"
#include "analysis/power.h"
#include "analysis/tuner_limits.h"

/// What one line's loss figures are at this point.
struct LineLossReport {
    double model_db_per_30m;      ///< the conductor-only model's matched attenuation
    double datasheet_db_per_30m;  ///< NaN when the line names no type
    bool extrapolated;            ///< outside the datasheet's frequencies
    bool used;                    ///< the chain followed the datasheet, not the model
    /// The datasheet is below the loss of the line's own conductors, which cannot be:
    /// the chain used that floor, the model's figure.
    bool floored = false;
};

/// How loud the station is: NEC-2's gain of the antenna (its own losses in it) less the
/// feed system's loss (tuner, coax, balun, twin line). On our dipole model, which
/// computes no far field, every figure is NaN and `far_field` false.
struct SystemGain {
    bool nec = false;                      ///< the antenna is NEC-2's
    bool far_field = false;                ///< and it gives a far field at this point
    double nec_max_gain_dbi = kNoGain;     ///< the antenna's strongest gain above the horizon
    double takeoff_deg = kNoGain;          ///< its elevation
    double azimuth_deg = kNoGain;          ///< its azimuth from broadside (90: along the wire)
    double feed_loss_db = kNoGain;         ///< transmitter to antenna; NaN without a match
    double system_gain_dbi = kNoGain;      ///< nec_max_gain_dbi - feed_loss_db
    double eirp_w = kNoGain;               ///< the transmitter's power times the system gain
    std::vector<double> elevations_deg;    ///< the elevations asked, whole degrees
    std::vector<double> system_gain_dbi_at;  ///< at each of them, broadside or along the wire

    static constexpr double kNoGain = std::numeric_limits<double>::quiet_NaN();
};

/// The system gain of `s` (evaluated with `settings`) driven with `transmitter_w`.
SystemGain system_gain(const SystemState& s, const EvaluationSettings& settings, double transmitter_w);

struct PointReport {
    LineLossReport coax, twinline;
    /// At the coax input against the settings' reference: what the rig shows.
    double shack_swr, shack_return_loss_db, ref_ohm;
    double transmitter_w;
    double coil_q;
    std::optional<double> capacitor_q;  ///< none: lossless capacitors
    std::optional<PowerFlow> power;  ///< none when the tuner has no match
    bool limits_given;               ///< the station has a [tuner] limit to check
    bool ratings_given;              ///< ... a rating, or a range the screen's L is checked against
    TunerRating rating;              ///< the ratings at the transmitter's power, its limit, hot coils
    std::vector<std::string> breaches;  ///< the rating's breaches
    std::vector<NetworkPartPower> parts;  ///< from the transmitter side; none without a match
    SystemGain gain;
};

/// The report of `s`, computed by evaluate() with `settings`: its power and its tuner.
PointReport point_report(const SystemState& s, const EvaluationSettings& settings);

/// "model", "datasheet", "datasheet, extrapolated" or "conductor floor": where a line's
/// loss came from.
std::string_view loss_source(const LineLossReport& line);
