#pragma once
// The named results of one computed installation: the one list that every output
// format (text, CSV, JSON, TOML comments, Markdown) and every command reads, so a
// result has the same name and the same value wherever it appears. Names are
// snake_case with their unit, following the station-file keys.

#include <array>
#include <string_view>

#include "state/system_state.h"

struct ResultField {
    std::string_view name;  ///< e.g. "coax_r_in_ohm"
    std::string_view unit;  ///< "ohm", "pct", "dB", "" ...
    /// The value; NaN or infinity where it cannot be computed or does not apply (a
    /// tuner part that is not a coil has no uH value). Null for the text field.
    double (*number)(const SystemState&) = nullptr;
    /// The one text result (tuner_shunt_at); null for numbers.
    std::string_view (*text)(const SystemState&) = nullptr;
};

/// Every result after CALCULATEALL, in output order.
extern const std::array<ResultField, 31> kResultFields;

/// Where the tuner's shunt element stands: "antenna", "transmitter" or "none".
std::string_view tuner_shunt_at(const SystemState& s);

/// The field called `name`, or nullptr.
const ResultField* find_result(std::string_view name);
