#pragma once
// The chain as a list of parts: each part a two-port of one kind with its own name and
// keys, from the transmitter to the antenna. Each kind answers from the load it sees:
// the impedance at its input and its efficiency (one step, `*_step`), then, driven with
// the watts reaching it, the largest voltage and current inside it and its core's
// watts and flux (`*_drive`). analysis/part_walk.h walks the list.

#include <complex>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "models/ferrite.h"
#include "models/lines.h"
#include "models/tuner.h"
#include "state/system_state.h"

enum class PartKind : unsigned char { tuner, coax, twinline, balun, choke };
/// ideal: a lossless transformer; voltage: a transmission-line transformer whose winding's
/// magnetising impedance stands across its input; current: transmission-line windings
/// with the choking impedance in the common-mode path.
enum class BalunModel : unsigned char { ideal, voltage, current };

std::string_view part_kind_name(PartKind kind);
std::optional<PartKind> part_kind_by_name(std::string_view name);
std::string_view balun_model_name(BalunModel model);
std::optional<BalunModel> balun_model_by_name(std::string_view name);

/// A feed line by its figures: the keys of [coax] or [twinline].
struct LineInputs {
    double length_m = 0;
    double zo_ohm = 0;
    double conductor_mm = 0;  ///< the coax's inner conductor, each twin-line wire
    double velocity = 0;
};

/// The core of a balun or a choke as a station file names it.
struct CoreInputs {
    std::string mix;   ///< "31", "43", "52", "61", "air"
    std::string size;  ///< "FT-140", "FT-240"...
    double stack = 1;  ///< cores stacked
    double turns = 0;
};

inline constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();

/// One part of the list, every key of its kind as set (a line's type already filled in).
struct PartSpec {
    PartKind kind = PartKind::coax;
    std::string name;
    LineInputs line{};                 ///< coax and twinline; a choke's coax
    std::string type;                  ///< the line's cable type, "" when none
    std::optional<double> spacing_mm;  ///< twinline: centre to centre, as given
    double ratio = 1;                  ///< balun impedance step-up, transmitter side to antenna side
    BalunModel balun = BalunModel::ideal;
    std::optional<CoreInputs> core;    ///< voltage and current baluns, chokes
    double winding_zo_ohm = kNotGiven;   ///< current balun: each winding line's Zo; NaN: 50 sqrt(ratio)
    double winding_velocity = 0.7;       ///< current balun: the winding line's velocity factor
    double winding_wire_mm = 1.63;       ///< current balun: the winding wire (14 AWG)
    double choke_length_m = kNotGiven;   ///< choke: the coax wound through it; NaN: its turns' length
    TunerSpec tuner{};
};

/// Where the list is evaluated: the frequency and the wavelength and angular frequency
/// the line model reads; `matched_db_per_100m` is the part's datasheet attenuation or NaN.
struct PartContext {
    double FREQ, LAMBDA, OMEGA;
    double matched_db_per_100m = kModelLineLoss;
};

/// What a part gives from its load.
struct PartStep {
    std::complex<double> z_in{};
    std::complex<double> load{};  ///< what it is loaded with
    double eff_pct = 0;  ///< watts out at its load end over watts in, percent
    double swr = kNotGiven;   ///< on its line (against the line's own Zo); NaN for other kinds
    LineZin line{};           ///< lines, a current balun's winding line, a choke's coax
    double line_length_m = 0;
    std::complex<double> line_load{};  ///< what that line is loaded with
    double lines = 1;                  ///< a current balun's windings, inputs in parallel
    std::complex<double> core_z{};     ///< magnetising (voltage) or choking (current, choke) impedance
    SystemState tuner{};               ///< the tuner's design on its load (SIDE, E4, network)
};

/// What a part gives driven with `in_w` watts at its input: the voltage and current at
/// its ports (the walk adds the standing wave along a part's line) and its core.
struct PartDrive {
    double v_max_v = kNotGiven, i_max_a = kNotGiven;  ///< RMS
    double core_w = kNotGiven, flux_mt = kNotGiven;   ///< baluns only
};

/// The wound core of a part with a core, or nullopt (an unknown mix or size never
/// reaches here: the station file refuses it).
std::optional<WoundCore> wound_core(const PartSpec& part);

PartStep line_part_step(const PartSpec& part, std::complex<double> load, const PartContext& at);

PartStep balun_step(const PartSpec& part, std::complex<double> load, const PartContext& at);
PartDrive balun_drive(const PartSpec& part, const PartStep& step, double in_w, const PartContext& at);

PartStep choke_step(const PartSpec& part, std::complex<double> load, const PartContext& at);

/// The tuner designs its network on the load; matched, its input is its 50-ohm reference.
PartStep tuner_step(const PartSpec& part, std::complex<double> load, const PartContext& at);
PartDrive tuner_drive(const PartSpec& part, const PartStep& step, double in_w);

/// The RMS voltage and current at a port taking `w` watts into impedance `z`.
struct PortWave {
    double v_rms, i_rms;
};
PortWave port_wave(std::complex<double> z, double w);
