#pragma once
// One evaluation of the whole chain for the command line: a copy of a station's
// inputs at one frequency, computed with the options that change how a part is
// modelled. show, bands, sweep, scan and nec all evaluate through here, so every
// command gives the same number for the same installation and frequency.

#include <array>
#include <limits>
#include <vector>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "models/datasheet_loss.h"
#include "models/parts.h"
#include "models/tuner.h"
#include "state/system_state.h"
#include <vector>

/// Where a line's matched attenuation comes from.
enum class LineLossSource {
    model,      ///< the conductor-only line model, as on the screen
    datasheet,  ///< the line type's published attenuation, interpolated at the frequency
};

/// The dipole's feed impedance and efficiency computed by another engine (NEC-2).
struct DipoleFeed {
    double r_in_ohm = 0;
    double x_in_ohm = 0;
    double eff_pct = 0;
    /// Why the engine cannot model this point (its figures are then NaN); "" when it can.
    std::string cannot_model = {};
    /// The far field, gains in dBi of the input power (so the antenna's own losses are in
    /// them): the strongest direction above the horizon, its elevation and azimuth (0:
    /// broadside to the wire), and the strongest gain at each whole degree of elevation
    /// from 0 to 90 broadside to the wire or along it (empty: no far field; NaN: none there).
    double max_gain_dbi = kNoFarField;
    double takeoff_deg = kNoFarField;
    double max_azimuth_deg = kNoFarField;
    std::vector<double> elevation_gain_dbi = {};

    static constexpr double kNoFarField = std::numeric_limits<double>::quiet_NaN();
};

/// Feeds computed beforehand, found again by the dipole's own inputs (length, height,
/// wire, soil) and the frequency: an engine run once per distinct point serves every
/// evaluation of a sweep or scan that needs it.
class DipoleFeedTable {
  public:
    void add(const SystemState& inputs, double mhz, const DipoleFeed& feed);
    /// The feed for these inputs at `mhz`, or nullptr.
    const DipoleFeed* find(const SystemState& inputs, double mhz) const;
    std::size_t size() const { return feeds_.size(); }

  private:
    using Key = std::array<double, 5>;
    static Key key(const SystemState& inputs, double mhz);
    std::map<Key, DipoleFeed> feeds_;
};

/// Which antenna model the chain stands on.
enum class AntennaModel { Model, Nec };

/// Which antenna a user asks for: NEC-2 where nec2c is installed and the quick model
/// where it is not (automatic), or one of the two whatever is installed.
enum class AntennaRequest { automatic, model, nec };

/// "auto", "model" or "nec": as a station file and --antenna write it.
std::string_view antenna_request_name(AntennaRequest request);

/// "model" or "nec": what every output names as the antenna model used.
std::string_view antenna_model_name(AntennaModel model);

/// The power at the transmitter when none is asked for, watts.
inline constexpr double kDefaultPowerW = 100;

/// The elevations of the system gain reported unless others are asked for, degrees.
inline const std::vector<double> kDefaultGainElevations = {10, 20, 30};

/// What a user chooses for an evaluation beside the station: the command-line options
/// that change how a part is modelled or driven.
/// Where the user asks the lines' loss to come from.
enum class LineLossChoice {
    automatic,  ///< a typed line's datasheet, the model for a line with no type
    model,      ///< the conductor-only model for every line
    datasheet,  ///< as automatic, and a station with no typed line is refused
};

struct EvaluationChoice {
    /// --antenna as given; nullopt: the station file's [antenna] model, else automatic
    /// (station/evaluation.h's station_antenna decides).
    std::optional<AntennaRequest> antenna;
    bool nec_cache = true;  ///< false for --no-cache: NEC-2 runs every deck again
    LineLossChoice line_loss = LineLossChoice::automatic;
    double power_w = kDefaultPowerW;  ///< at the transmitter
    double ref_ohm = 50;  ///< what the shack SWR is against: the rig's and the analyser's reference
    /// --elevation-deg: the elevations, whole degrees, of the system gain reported.
    std::vector<double> gain_elevations_deg = kDefaultGainElevations;
};

/// The complete settings of an evaluation, each command's station and choice made
/// into one record (station/evaluation.h builds it); the defaults are the interactive
/// screen's own models.
struct EvaluationSettings {
    LineLossSource line_loss = LineLossSource::model;
    /// The published attenuation of each line's type; empty when the line names no type,
    /// which keeps that line on the model whatever `line_loss` says.
    std::span<const LossPoint> coax_datasheet{};
    std::span<const LossPoint> twinline_datasheet{};
    TunerSpec tuner{};  ///< the user's tuner: its coils' Q and its limits
    /// The antenna under the chain. With Nec the dipole's feed impedance (the twin
    /// line's load) and efficiency come from `dipole_feed`, which the command fills
    /// before evaluating; the rest of the chain is computed on them as usual.
    AntennaModel antenna = AntennaModel::Model;
    /// NEC-2's dipole at every point to be evaluated; used whenever it is set.
    const DipoleFeedTable* dipole_feed = nullptr;
    double power_w = kDefaultPowerW;  ///< at the transmitter, for the power report
    double ref_ohm = 50;  ///< the reference of the shack SWR and return loss
    /// The listed chain, from the transmitter; empty for the classic one.
    std::span<const PartSpec> parts{};
    /// Each listed part's published attenuation (empty: the model), one per part.
    std::vector<std::span<const LossPoint>> part_datasheets{};
    std::vector<double> gain_elevations_deg = kDefaultGainElevations;  ///< of the system gain
};

/// True for the inputs the dipole's model reads (its length, height, wire and soil);
/// with the frequency, they are all its results depend on.
bool is_dipole_input(double SystemState::*member);

/// `computed`, a state evaluated at its FREQ whose inputs after the dipole (lines,
/// balun) have changed since, with the chain recomputed from the twin line on: the
/// same, bit for bit, as evaluating the changed inputs afresh.
SystemState evaluate_from_twin_line(SystemState computed, const EvaluationSettings& settings = {});

/// The chain from the antenna to the coax input and nothing after it: the dipole (or
/// NEC-2's), the twin line, the balun and the coax, with no tuner designed and no power
/// followed. What a measurement at the shack end sees costs only this; RIN3, XIN3 and the
/// lines' own results are evaluate()'s bit for bit. Throws as evaluate() does.
SystemState evaluate_to_coax_input(const SystemState& inputs, double mhz, const EvaluationSettings& settings = {});

/// `computed`, a state from evaluate_to_coax_input whose twin line, balun or coax inputs
/// have changed since, with the lines computed again on its dipole: the same, bit for
/// bit, as evaluate_to_coax_input on the changed inputs.
SystemState coax_input_from_twin_line(SystemState computed, const EvaluationSettings& settings = {});

/// The state after CALCULATEALL on `inputs` with FREQ set to `mhz`, as `settings` say. Throws
/// std::out_of_range when the feed table lacks the point, std::logic_error when the
/// antenna is Nec and no table was given.
SystemState evaluate(const SystemState& inputs, double mhz, const EvaluationSettings& settings = {});
