#pragma once
// The user's own tuner judged as its parts are rated: each part of the designed network
// driven at the transmitter's power, checked against every rating the [tuner] table
// gives (and, for the screen's L, against the parts' ranges), the power at which the
// first part reaches a rating, and the coils that run hot.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/power.h"
#include "models/tuner.h"
#include "state/system_state.h"

/// One part of the designed network driven at the transmitter's power.
struct NetworkPartPower {
    PartRole role;
    PartSetting setting;  ///< coil in uH or capacitor in pF
    double x_ohm;
    double v_rms, a_rms, loss_w;
    std::string_view name;  ///< "shunt coil", "antenna-side series capacitor"...
    int capacitor = 0;      ///< a T's or pi's C1 (transmitter side) or C2 (antenna side); 0 for the others
};

/// The designed network's parts (s.network) driven with `transmitter_w` watts, from the
/// transmitter side; none without a match.
std::vector<NetworkPartPower> network_part_power(const SystemState& s, double transmitter_w);

/// What the ratings say at one point.
struct TunerRating {
    std::vector<std::string> breaches;  ///< every range and rating broken, naming part, value, limit and power
    std::vector<std::string> warnings;  ///< coils that lose more than their rating or a tenth of the power
    /// The transmitter power at which the first part reaches a rating (volts and amperes
    /// grow as its square root, losses with it); 0 where a part lies outside its range;
    /// NaN where no rating is given or there is no match.
    double power_limit_w;
    std::string power_limit_part;    ///< that part's name; "" with no limit
    std::string power_limit_rating;  ///< that rating, e.g. "1000 V peak"; "" with no limit
};

/// `parts` at `transmitter_w` against `tuner`; `ranges`: the parts' ranges are checked
/// too (the screen's L, which is designed without them).
TunerRating rate_tuner(std::span<const NetworkPartPower> parts, const TunerSpec& tuner,
                       double transmitter_w, bool ranges);

/// A tuner standing anywhere (`t`: its network designed on the load it sees, RIN3 and
/// XIN3) driven with `in_w` watts at its input, rated as the classic chain's tuner is:
/// the screen's L against its ranges and ratings, the user's own network against its
/// ratings. The power limit is in watts at the tuner's input.
TunerRating rate_tuner_at(const SystemState& t, const TunerSpec& tuner, double in_w);

/// True when no part exceeds a rating of the tuner (ranges aside): the scan's quick test.
bool within_ratings(const std::vector<NetworkPartPower>& parts, const TunerSpec& tuner);

/// True when the tuner gives a rating; `any_limit` also counts the parts' ranges.
bool any_rating(const TunerSpec& tuner);
bool any_limit(const TunerSpec& tuner);

/// The screen's L as parts: a series and a shunt part at most, held in place.
struct ScreenParts {
    std::array<NetworkPartPower, 2> part{};
    std::size_t count = 0;
    operator std::span<const NetworkPartPower>() const { return {part.data(), count}; }
};

/// The screen's L (SIDE, XS, XP) as parts, series then shunt, its volts and
/// amperes as `flow` works them (none without a flow), its coil losing X/Q.
ScreenParts screen_part_power(const SystemState& s, const std::optional<PowerFlow>& flow, double coil_q);

/// Every limit the screen's L design breaks at this point (its series and shunt parts as
/// `flow` works them), e.g. "series coil 12.4 uH above 10 uH"; empty when all is within,
/// or when the tuner has no match.
std::vector<std::string> tuner_limit_breaches(const SystemState& s,
                                              const std::optional<PowerFlow>& flow,
                                              const TunerSpec& tuner);
