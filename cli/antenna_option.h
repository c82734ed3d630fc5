#pragma once
// --antenna auto|model|nec for the commands that compute the chain (show, bands, sweep,
// scan, compare, deembed, fit): the chain on NEC-2's feed impedance and efficiency
// where nec2c is installed (auto, the default), on our dipole model, or on NEC-2
// whatever is installed. A station file's [antenna] model is the default; --antenna
// overrides it. NEC-2 runs
// once for every distinct dipole and frequency before anything is evaluated (and not
// at all for a deck in the cache), so a sweep or scan never starts nec2c per
// evaluation.

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "analysis/evaluate.h"
#include "cli/cli.h"
#include "state/soil.h"

/// Adds --antenna, filling `antenna`.
void add_antenna_option(CLI::App& sub, std::optional<AntennaRequest>& antenna);

/// Adds --no-cache (the commands without evaluation options: nec).
void add_no_cache_option(CLI::App& sub, bool& no_cache);

/// The antenna for `station`: --antenna when given, else the file's [antenna] model,
/// else automatic: NEC-2 when nec2c is on the PATH, else our model with kQuickModelNote
/// on `notes`. The quick model takes only the level, centre-fed wire: asking it for
/// another shape is a StationError (status 2) naming the station and the way out.
AntennaModel chosen_antenna(const std::optional<AntennaRequest>& option, const Station& station,
                            const std::string& label, std::ostream& notes);

/// What an automatic antenna says when it falls back on our model.
inline constexpr std::string_view kQuickModelNote =
    "note: nec2c not found: the quick model, about 1.5 dB optimistic; install nec2c or give "
    "--antenna model to silence this";

/// True when the NEC-2 engine (nec2c) is on the PATH.
bool nec_engine_found();

/// "LABEL is an inverted V: our dipole model computes only the flat, centre-fed dipole".
std::string shape_refusal(const std::string& label, const DipoleGeometry& geometry);

/// The one antenna for several stations compared: each's choice must agree (an
/// automatic one agrees with what it becomes).
AntennaModel chosen_antenna(const std::optional<AntennaRequest>& option,
                            std::span<const Station> stations, std::span<const std::string> labels,
                            std::ostream& notes);

/// How NEC-2 runs for the chain's antenna.
struct NecFeedRun {
    std::size_t jobs = 0;        ///< engines at once (0: one per core)
    bool use_cache = true;
    bool force = false;          ///< allow more than kMaxNecRuns runs
    bool progress = false;       ///< a progress bar on stderr
    std::ostream* notes = nullptr;  ///< where the count of unmodelled points goes
    double soil_eps = kDefaultSoilPermittivity;  ///< the soil's relative permittivity in every deck
};

/// The station's [ground] relative_permittivity, else average soil's.
double soil_eps_of(const Station& station);

/// For the NEC antenna, NEC-2's dipole for every station at every frequency, over the
/// station's soil of the run's permittivity, the wire hung as `geometry` says;
/// nullptr for the model. Stations that differ only outside the dipole share their
/// runs. A failing engine is a RuntimeFailure, too many runs without --force a
/// UsageError. Keep the table alive while evaluating with it.
std::shared_ptr<const DipoleFeedTable> antenna_feeds(AntennaModel antenna,
                                                     std::span<const SystemState> stations,
                                                     std::span<const double> mhz,
                                                     const DipoleGeometry& geometry = {},
                                                     const NecFeedRun& run = {});

/// One line for readable outputs: which antenna the chain was computed on (with NEC-2,
/// over a soil of relative permittivity `soil_eps`).
std::string antenna_model_line(AntennaModel antenna, double soil_eps = kDefaultSoilPermittivity);

/// What a station stating its soil's permittivity is told, once, on our dipole model.
inline constexpr std::string_view kPermittivityIgnoredNote =
    "note: ground.relative_permittivity is for NEC-2's ground: our dipole model does not use it";
