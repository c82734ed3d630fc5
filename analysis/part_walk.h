#pragma once
// The walk of a list of parts: from the antenna to the transmitter for the impedance
// each part presents, then from the transmitter to the antenna for the watts each part
// takes and loses and its largest voltage and current. Every command and view of a
// listed station reads this one walk.

#include <complex>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "analysis/evaluate.h"
#include "models/datasheet_loss.h"
#include "models/parts.h"
#include "state/system_state.h"

/// One part's figures: NaN where its kind has no such figure (or the chain has no match).
struct PartFigures {
    std::string name;
    PartKind kind;
    std::complex<double> z_in;  ///< at its input, ohms
    double swr;                 ///< on its line; a tuner: at its input against 50 ohms
    double eff_pct, loss_db;
    double in_w, lost_w;
    double v_max_v, i_max_a;    ///< RMS, the largest at its ports and along its line
    double core_w, flux_mt;     ///< baluns only
    double flux_limit_mt;       ///< the mix's usual limit; NaN without one
    std::complex<double> core_z;  ///< magnetising or choking impedance; NaN without a core
    PartStep step;              ///< the kind's own step, for a view that wants more
};

struct ChainWalk {
    std::vector<PartFigures> parts;      ///< in chain order, from the transmitter
    std::complex<double> z_in;           ///< what the transmitter sees
    bool has_tuner = false;
    bool matched = true;                 ///< false when the list's tuner finds no match
    std::size_t tuner_index = 0;         ///< the tuner's place, when has_tuner
    double transmitter_w = 0;
    double dipole_in_w = 0, dipole_lost_w = 0, radiated_w = 0;
    double eff_pct = 0, loss_db = 0;     ///< the whole installation, the dipole included
    std::vector<std::string> warnings;   ///< a core past its flux limit, a tuner part past its rating, a hot coil
    /// The tuner's ratings, as the classic chain's: whether any is given, and the
    /// transmitter power at which its first part reaches one (0 where a part of the
    /// screen's L lies outside its range, NaN with no rating or no match), that part and
    /// that rating ("" with no limit).
    bool tuner_rated = false;
    double tuner_power_limit_w = std::numeric_limits<double>::quiet_NaN();
    std::string tuner_power_limit_part, tuner_power_limit_rating;
};

/// The list on the computed dipole of `s` (its RIN1, XIN1 and E1 at FREQ), each line's
/// matched attenuation from `datasheets` (one per part, empty for the model), driven with
/// `transmitter_w` watts into its input.
ChainWalk walk_parts(const SystemState& s, std::span<const PartSpec> parts,
                     std::span<const std::span<const LossPoint>> datasheets, double transmitter_w);

/// The walk of the settings' list on `s`, computed by evaluate() with the same settings.
ChainWalk settings_walk(const SystemState& s, const EvaluationSettings& settings);

/// What an analyser at the transmitter's end sees: the list's input, a tuner standing
/// first left out (the analyser takes its place).
std::complex<double> analyser_impedance(const ChainWalk& walk);

/// The impedance `z_in` at the input of part `k` of a walk, seen at its far (antenna)
/// end: the part's step run backwards on its figures at the walk's frequency. NaN for a
/// tuner, which matches whatever stands behind it.
std::complex<double> through_part(const PartSpec& part, const PartFigures& walked, std::complex<double> z_in);
