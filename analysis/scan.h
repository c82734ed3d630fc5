#pragma once
// A scan over choices: every combination of the varied inputs (KEY=FROM:TO:STEP, any
// station key but the frequency), evaluated at each frequency, each point scored by a
// function of the computed state (the command line's: overall efficiency, no match as
// 0 %), and each combination by the mean or the worst of its points. Only the best N
// combinations are kept.

#include <cstddef>
#include <functional>
#include <queue>
#include <string_view>
#include <vector>

#include <optional>
#include <string>

#include "models/tuner.h"
#include "state/dipole_shape.h"
#include "state/inputs.h"

/// What one numeric station key changes in a combination: one of the fourteen inputs,
/// a figure of the user's tuner, or how the dipole hangs (exactly one member is set).
/// The station's table of keys (station/station.h) holds one for each numeric key.
struct VaryTarget {
    std::string key;                                     ///< the station file's key
    double SystemState::*input = nullptr;                ///< an input of the state
    std::optional<double> TunerSpec::*tuner = nullptr;   ///< a [tuner] figure
    double DipoleGeometry::*geometry = nullptr;          ///< [dipole] apex angle or feed offset
    /// "" when a value may be taken, else the range a value must lie in, as "at least 0".
    std::function<std::string(double)> refusal;
};

/// Finds the target of a key (nullptr for none); it may throw std::invalid_argument
/// for a key that is known but cannot be varied.
using VaryLookup = std::function<const VaryTarget*(std::string_view key)>;

/// One varied key: FROM, FROM + STEP, ... up to TO within rounding.
struct VaryAxis {
    const VaryTarget* target;
    double from, to, step;
    std::size_t count;
    double at(std::size_t i) const;
    std::string_view key() const { return target->key; }
};

/// Reads "coax.length_m=5:20:0.5", the key found by `lookup`; every value must lie
/// within the key's range. Throws std::invalid_argument naming the key, value and range
/// otherwise.
VaryAxis parse_vary(std::string_view text, const VaryLookup& lookup);

/// The combinations of several axes; the first axis varies slowest, as nested loops
/// written in the order the options were given.
class ScanGrid {
public:
    /// Throws std::invalid_argument when one key repeats, or when the combinations are
    /// more than a std::size_t can count (each is numbered by one).
    explicit ScanGrid(std::vector<VaryAxis> axes);
    const std::vector<VaryAxis>& axes() const { return axes_; }
    /// Number of combinations, counted exactly.
    std::size_t combinations() const { return combinations_; }
    /// The value of each axis in combination `index`.
    std::vector<double> values(std::size_t index) const;
    /// `inputs` with combination `index`'s inputs applied (the other axes left out).
    SystemState apply(const SystemState& inputs, std::size_t index) const;
    /// `tuner` and `geometry` with combination `index`'s values of those axes applied.
    void apply(std::size_t index, TunerSpec& tuner, DipoleGeometry& geometry) const;
    /// True when some axis is a figure of the tuner.
    bool varies_tuner() const;
    /// True when some axis is how the dipole hangs.
    bool varies_geometry() const;

private:
    std::vector<VaryAxis> axes_;
    std::size_t combinations_ = 1;
};

/// Mean and Worst rank by efficiency; ShackSwr by the mean shack SWR, lower better, its
/// point scores the SWRs negated so that a higher score is better for every objective.
enum class Objective { Mean, Worst, ShackSwr };

/// The score of one computed point, given the tuner it was designed with (a scan may
/// vary the tuner's figures); higher is better. A function object, so that a score may
/// carry what it is measured against (the shack SWR's reference).
using PointScore = std::function<double(const SystemState& computed, const TunerSpec& tuner)>;

/// The mean or the least of the per-frequency scores.
double objective_score(const std::vector<double>& efficiencies, Objective objective);

struct ScanResult {
    std::size_t index;                 ///< the combination
    double score;                      ///< by the objective, percent
    std::vector<double> efficiencies;  ///< the point scores, one per frequency
};

/// True when `a` ranks before `b`: higher score first, then the earlier combination,
/// so the ranking is the same however the work was divided.
bool ranks_before(const ScanResult& a, const ScanResult& b);

/// The best `limit` results seen so far, in a heap whose top is the weakest kept.
class TopResults {
public:
    explicit TopResults(std::size_t limit) : limit_(limit) {}
    void offer(ScanResult result);
    /// Best first; leaves the heap empty.
    std::vector<ScanResult> take_ranked();

private:
    std::size_t limit_;
    std::priority_queue<ScanResult, std::vector<ScanResult>, decltype(&ranks_before)> heap_{
        &ranks_before};
};
